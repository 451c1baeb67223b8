/*
 * Wraps the JSON library for the settings code. parseJsonDocument builds a Value with one shared
 * set of reader settings. The getters read a single member of an object and turn absent or
 * unusable members into "" or -1 instead of throwing.
 */
#include "utils.h"

#include "dlllog.h"
#include "leadingnumber.h"

#include <climits>
#include <memory>

namespace
{

constexpr char kLogUnit[] = "utils";
// Deeper documents are refused: settings and identities are flat, and the parser
// recurses once per level.
constexpr int kMaxJsonNesting = 64;

// Comments allowed, anything after the document ignored.
const Json::CharReaderBuilder& readerSettings()
{
    // Built once on first use and shared by every parse.
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder settings;
        settings["collectComments"] = false;
        settings["stackLimit"] = kMaxJsonNesting;
        return settings;
    }();
    return builder;
}

// find is only reached for objects, so an array, scalar or null document reads as having no
// members at all.
const Json::Value* findMember(const Json::Value& document, const char* key)
{
    return document.isObject() ? document.find(key, key + std::char_traits<char>::length(key)) : nullptr;
}

} // namespace

bool parseJsonDocument(const std::string& text, Json::Value& document)
{
    const std::unique_ptr<Json::CharReader> reader(readerSettings().newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &document, nullptr);
    } catch (const Json::Exception&) {
        // The parser's only exception: the nesting limit was reached.
        ZLOG("json nested deeper than %d levels", kMaxJsonNesting);
        // Reset so a failed parse leaves a null value, which isEmptyDocument reports as empty.
        document = Json::Value();
        return false;
    }
}

bool isEmptyDocument(const Json::Value& document)
{
    return !document.isObject();
}

std::string getJsonString(const Json::Value& document, const char* key)
{
    const Json::Value* member = findMember(document, key);
    if (member == nullptr)
        return {};
    if (member->isInt())
        return std::to_string(member->asInt());
    if (member->isString() || member->isNull() || member->isBool() || member->isNumeric())
        return member->asString();
    // Arrays and objects land here.
    ZLOG("json get key(%s) string value exception", key);
    return {};
}

int getJsonInt(const Json::Value& document, const char* key)
{
    const Json::Value* member = findMember(document, key);
    if (member == nullptr)
        return -1;
    if (member->isString())
        return leadingNumber(member->asCString());
    if (member->isInt())
        return member->asInt();
    if (member->isBool())
        return member->asBool() ? 1 : 0;
    if (member->isNull())
        return 0;
    // Doubles inside the int range are truncated toward zero, so 3.9 gives 3 and -3.9 gives -3;
    // 3e9 lies outside the range and falls through to -1.
    if (member->isDouble() && member->asDouble() > INT_MIN - 1.0 && member->asDouble() < INT_MAX + 1.0)
        return static_cast<int>(member->asDouble());
    ZLOG("json get key(%s) int value exception", key);
    return -1;
}

std::string json2String(const Json::Value& document)
{
    // A std::exception from the writer is logged and gives "" rather than reaching the caller.
    try {
        Json::StyledWriter writer;
        return writer.write(document);
    } catch (const std::exception&) {
        ZLOG("json2String exception");
        return {};
    }
}
