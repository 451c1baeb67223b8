// The exported entry points. Each one runs behind guardExport.
#include "zelkamisdll.h"

#include "dlllog.h"
#include "exportguard.h"
#include "libstate.h"
#include "settingsfile.h"
#include "trans.h"

#include <cstdio>
#include <functional>

namespace
{

constexpr char kLogUnit[] = "zelkamisdll";
// Each version part is reduced modulo 256, so no part is longer than "-255" and the whole text
// stays within 19 characters plus the terminator.
constexpr std::size_t kVersionCapacity = 32;

// Lets a null argument be stored as an empty string rather than reaching std::string or
// Json::Value.
const char* textOrEmpty(const char* text)
{
    return text == nullptr ? "" : text;
}

// Loads the settings, applies change and saves them into the settings directory; the
// result of the save. Without a loadable document nothing is written.
int changeSettings(const std::function<void(Json::Value&)>& change)
{
    // The whole document is loaded and written back, so keys that the change does not touch keep
    // their values.
    std::optional<Json::Value> document = loadSetting();
    if (!document)
        return ZELKAMIS_ERR_SETTINGS;
    change(*document);
    return saveSetting(*document);
}

int setStringSetting(const char* key, const char* value)
{
    return changeSettings([&](Json::Value& document) { document[key] = textOrEmpty(value); });
}

// A null or empty directory turns logging off; any other text turns it on.
void storeLogDirectory(const char* dir)
{
    LibraryState& state = libraryState();
    state.logDirectory = textOrEmpty(dir);
    state.loggingOn = !state.logDirectory.empty();
}

} // namespace

extern "C" {

ZELKAMIS_API(const char*) getVersion(void)
{
    // Static so the returned pointer stays valid after the call; every call rewrites the same
    // text.
    static char version[kVersionCapacity];
    guardExport("getVersion", [] {
        std::snprintf(version, sizeof version, "%d.%d.%d.%d", ZELKAMIS_VERSION_MAJOR % 256,
            ZELKAMIS_VERSION_MINOR % 256, ZELKAMIS_VERSION_PATCH % 256, ZELKAMIS_VERSION_TWEAK % 256);
        ZLOG_TEXT(version);
    });
    return version;
}

ZELKAMIS_API(void) setDllPath(const char* dllDir, const char* logDir)
{
    guardExport("setDllPath", [&] {
        // A null or empty directory leaves the stored library directory as it was, while the log
        // directory is replaced on every call.
        if (dllDir != nullptr && *dllDir != '\0')
            libraryState().libraryDirectory = dllDir;
        storeLogDirectory(logDir);
    });
}

ZELKAMIS_API(void) setPath(const char* dir)
{
    guardExport("setPath", [&] { setSettingsDirectory(dir); });
}

ZELKAMIS_API(void) setLogPath(const char* dir)
{
    guardExport("setLogPath", [&] { storeLogDirectory(dir); });
}

ZELKAMIS_API(int) initialization(const char* json)
{
    // The middle argument is the code guardExport is given for this entry point; the checks on the
    // settings themselves are in trans::initialization.
    return guardExport("initialization", ZELKAMIS_ERR_ARGUMENT, [&] { return trans::initialization(json); });
}

ZELKAMIS_API(int) doTransaction(const char* request, char* result)
{
    return guardExport(
        "doTransaction", ZELKAMIS_ERR_OPEN, [&] { return trans::doTransaction(request, result); });
}

// The same entry point under a second name; like it, it never throws. The Windows
// build names it in its list of exports instead.
#ifndef _WIN32
ZELKAMIS_API(int)
doBusiness(const char* request, char* result) __attribute__((alias("doTransaction")));
#endif

ZELKAMIS_API(int) setCOM(const char* comName)
{
    return guardExport("setCOM", ZELKAMIS_ERR_SETTINGS, [&] {
        const std::string name = textOrEmpty(comName);
        // compare on a shorter name compares only what exists, so null, "" or "CO" are refused,
        // while "COM1" and "COMX" pass.
        if (name.compare(0, 3, "COM") != 0) {
            ZLOG_TEXT("入参comName格式错误!");
            return ZELKAMIS_ERR_SETTINGS;
        }
        return setStringSetting("mode", name.c_str());
    });
}

ZELKAMIS_API(int) setEthernet(const char* host, int port)
{
    return guardExport("setEthernet", ZELKAMIS_ERR_SETTINGS, [&] {
        return changeSettings([&](Json::Value& document) {
            // Switching to Ethernet sets only mode, hostip and port; a mac stored earlier stays in
            // the file.
            document["mode"] = "ETH";
            document["hostip"] = textOrEmpty(host);
            // Stored as a JSON number without a check, so 0 or a negative port is written as
            // given.
            document["port"] = port;
        });
    });
}

ZELKAMIS_API(int) setBluetooth(const char* mac)
{
    return guardExport("setBluetooth", ZELKAMIS_ERR_SETTINGS, [&] {
        return changeSettings([&](Json::Value& document) {
            document["mode"] = "BT";
            document["mac"] = textOrEmpty(mac);
        });
    });
}

ZELKAMIS_API(int) setCharset(const char* charset)
{
    return guardExport(
        "setCharset", ZELKAMIS_ERR_SETTINGS, [&] { return setStringSetting("charset", charset); });
}

ZELKAMIS_API(int) setTimeout(int seconds)
{
    return guardExport("setTimeout", ZELKAMIS_ERR_SETTINGS,
        [&] { return changeSettings([&](Json::Value& document) { document["timeout"] = seconds; }); });
}

ZELKAMIS_API(int) setOther(const char* key, const char* value)
{
    // A null key becomes the empty key, and any key, mode included, can be overwritten this way.
    return guardExport(
        "setOther", ZELKAMIS_ERR_SETTINGS, [&] { return setStringSetting(textOrEmpty(key), value); });
}

} // extern "C"
