/*
 * Opens the BlueZ library with dlopen and looks up each needed function by name into one static
 * table. The table is handed out only once every lookup has succeeded.
 */
#include "bluezlibrary.h"

#include <dlfcn.h>

namespace
{

// Looks name up into function; false with reason set when it is missing.
template <typename Function>
bool resolve(void* library, const char* name, Function& function, std::string& reason)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    // The reason names the first missing function, because the && chain in resolveAll stops there.
    if (function == nullptr)
        reason = std::string(name) + " not found in " + kBluezLibraryFile;
    return function != nullptr;
}

bool resolveAll(void* library, BluezFunctions& f, std::string& reason)
{
    return resolve(library, "bachk", f.bachk, reason) && resolve(library, "str2ba", f.str2ba, reason)
        && resolve(library, "sdp_connect", f.sdpConnect, reason)
        && resolve(library, "sdp_close", f.sdpClose, reason)
        && resolve(library, "sdp_uuid128_create", f.sdpUuid128Create, reason)
        && resolve(library, "sdp_list_append", f.sdpListAppend, reason)
        && resolve(library, "sdp_list_free", f.sdpListFree, reason)
        && resolve(library, "sdp_service_search_attr_req", f.sdpServiceSearchAttrReq, reason)
        && resolve(library, "sdp_get_access_protos", f.sdpGetAccessProtos, reason)
        && resolve(library, "sdp_get_proto_port", f.sdpGetProtoPort, reason)
        && resolve(library, "sdp_record_free", f.sdpRecordFree, reason);
}

} // namespace

const BluezFunctions* loadBluezLibrary(std::string& reason)
{
    // Calls into this library do not overlap, so the table is not locked.
    static BluezFunctions functions {};
    static bool loaded = false;
    // After one success, later calls reuse the table. A failure is not remembered, so the next
    // call tries again.
    if (loaded)
        return &functions;
    // RTLD_NOW resolves the library's own symbols at once, so a broken library fails here rather
    // than in a later call.
    void* library = ::dlopen(kBluezLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = ::dlerror();
        reason = error != nullptr ? error : kBluezLibraryFile;
        return nullptr;
    }
    // A partial table is not handed out, and the library is closed again.
    if (!resolveAll(library, functions, reason)) {
        ::dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &functions;
}
