/*
 * Implements the two transaction entry points. initialization checks a JSON settings text and
 * saves it. doTransaction loads the saved settings, converts the request to UTF-8 when the charset
 * is gbk, runs the handshake and packs the request into a frame. It then exchanges the frame over
 * the link the settings name, parses the answer into result and converts it back to GB18030 for
 * gbk callers. Each failing step returns its own error code and skips the steps after it.
 */
#include "trans.h"

#include "deadline.h"
#include "dlllog.h"
#include "handshake.h"
#include "misframe.h"
#include "settingsfile.h"
#include "terminallink.h"
#include "textcodec.h"
#include "utils.h"
#include "zelkamisdll.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace
{

constexpr char kLogUnit[] = "trans";
constexpr int kDefaultTimeoutSeconds = 60;
constexpr char kSectionEnd[] = "<<<<<<<<<<<<<<<<<<<<<<<<";

bool isGbk(const std::string& charset)
{
    return charset == "gbk";
}

bool isKnownMode(const std::string& mode)
{
    // Only the leading letters are compared, so any mode starting with COM, ETH or BT passes this
    // check.
    return mode.compare(0, 3, "COM") == 0 || mode.compare(0, 3, "ETH") == 0 || mode.compare(0, 2, "BT") == 0;
}

int transactionTimeout(const Json::Value& settings)
{
    // A number too large for an int still asks for the longest wait.
    const Json::Value& timeout = settings["timeout"];
    // A timeout of 1e10 gives kLongestWaitSeconds here without going through getJsonInt.
    if (timeout.isNumeric() && timeout.asDouble() > INT_MAX)
        return kLongestWaitSeconds;
    const int seconds = getJsonInt(settings, "timeout");
    // Zero or negative values fall back to 60 seconds; positive ones are capped at
    // kLongestWaitSeconds.
    return seconds > 0 ? std::min(seconds, kLongestWaitSeconds) : kDefaultTimeoutSeconds;
}

void logTextAndHex(const std::string& text)
{
    ZLOG_TEXT(text);
    ZLOG_TEXT("HEX:");
    ZLOG_TEXT(hexText(text.data(), text.size()));
}

// Logs the request as the caller gave it and as it goes to the terminal.
void logRequest(const char* request, const std::string& charset, const std::string& wireRequest)
{
    // With logging off, the conversion for display below is skipped as well.
    if (!loggingIsOn())
        return;
    ZLOG_TEXT("【doTransaction...】");
    ZLOG_TEXT(charset);
    ZLOG(">>>>>request(%s)>>>>>>>", charset.c_str());
    logTextAndHex(request);
    ZLOG_TEXT(kSectionEnd);
    if (isGbk(charset)) {
        ZLOG_TEXT(">>>>>convert to utf-8>>>>>>>");
        ZLOG_TEXT(wireRequest);
        ZLOG_TEXT(hexText(wireRequest.data(), wireRequest.size()));
    } else {
        ZLOG_TEXT(">>>>>gbk output for display only>>>>>>>");
        ZLOG_TEXT(utf8ToGbk(request));
    }
    ZLOG_TEXT(kSectionEnd);
}

// Hands the answer in result to the caller in its character set.
void deliverAnswer(const std::string& charset, char* result)
{
    ZLOG_TEXT(">>>>>recv from pos>>>>>>>");
    ZLOG_TEXT(result);
    ZLOG_TEXT(hexText(result, std::strlen(result)));
    ZLOG_TEXT(kSectionEnd);
    if (isGbk(charset)) {
        ZLOG_TEXT(">>>>>convert to gbk>>>>>>>");
        const std::string converted = utf8ToGbk(result);
        // GB18030 takes at most twice the UTF-8 bytes, which the result capacity allows for.
        const std::size_t length
            = std::min(converted.size(), static_cast<std::size_t>(ZELKAMIS_RESULT_CAPACITY - 1));
        // Only the old text's bytes are cleared; the copy and its terminator then overwrite them,
        // whether the converted text is longer or shorter.
        std::memset(result, 0, std::strlen(result));
        std::memcpy(result, converted.data(), length);
        result[length] = '\0';
        ZLOG_TEXT(result);
        ZLOG_TEXT(kSectionEnd);
    }
    ZLOG_TEXT(">>>>>result HEX>>>>>>>");
    ZLOG_TEXT(hexText(result, std::strlen(result)));
    ZLOG_TEXT(kSectionEnd);
    ZLOG_TEXT("\r\n");
}

} // namespace

namespace trans
{

int initialization(const char* json)
{
    // A null text is rejected before anything is logged or parsed.
    if (json == nullptr) {
        ZLOG_TEXT("init入参为空!");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    ZLOG_TEXT("【setCommuParameter...】");
    ZLOG_TEXT(json);
    Json::Value document;
    if (!parseJsonDocument(json, document)) {
        ZLOG_TEXT("入参转换json格式失败!");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    if (isEmptyDocument(document)) {
        ZLOG_TEXT("入参转换json格式后数据为空");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    const std::string mode = getJsonString(document, "mode");
    // The mode must be non-empty, shorter than kModeCapacity and start like a known link.
    if (mode.empty() || mode.size() >= kModeCapacity || !isKnownMode(mode)) {
        ZLOG_TEXT("入参通信方式错误");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    // A Bluetooth link needs an address to connect to, so a BT mode without mac is not saved.
    if (mode.compare(0, 2, "BT") == 0 && getJsonString(document, "mac").empty()) {
        ZLOG_TEXT("蓝牙通信方式mac不能为空!");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    // The whole document is saved as given, including keys not checked here.
    return saveSetting(document);
}

int doTransaction(const char* request, char* result)
{
    // Settings are read from the file on each call. Missing or unreadable settings mean not
    // configured, and this is checked before the arguments.
    const std::optional<Json::Value> settings = loadSetting();
    if (!settings) {
        ZLOG_TEXT("doTransaction,请先初始化通信参数");
        return ZELKAMIS_ERR_NOT_CONFIGURED;
    }
    if (request == nullptr) {
        ZLOG_TEXT("doTransaction入参request为空!");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    if (result == nullptr) {
        ZLOG_TEXT("doTransaction入参result为空!");
        return ZELKAMIS_ERR_ARGUMENT;
    }
    const std::string charset = getJsonString(*settings, "charset");
    // The terminal gets UTF-8: a gbk caller's request is converted, and any other charset passes
    // through unchanged.
    const std::string wireRequest = isGbk(charset) ? gbkToUtf8(request) : std::string(request);
    // The limit applies to the converted length, since that is what goes into the frame.
    if (wireRequest.size() > ZELKAMIS_MAX_REQUEST_BYTES) {
        ZLOG("doTransaction入参request过长(%d)!", static_cast<int>(wireRequest.size()));
        return ZELKAMIS_ERR_ARGUMENT;
    }

    const int handshake = runHandshake(*settings);
    if (handshake != ZELKAMIS_OK)
        return handshake;

    logRequest(request, charset, wireRequest);
    unsigned char frame[kFrameCapacity] = {};
    packMisData(wireRequest.c_str(), frame);
    // The frame is the wire request plus the fixed overhead; a 100-byte request makes a frame of
    // 100 + kFrameOverheadBytes bytes.
    const int frameLength = static_cast<int>(wireRequest.size() + kFrameOverheadBytes);
    const int timeoutSeconds = transactionTimeout(*settings);

    unsigned char received[kReceiveCapacity] = {};
    // Enters as the buffer capacity and comes back as the bytes stored.
    int receivedCount = static_cast<int>(kReceiveCapacity);
    const int exchange
        = exchangeMisData(*settings, frame, frameLength, received, &receivedCount, timeoutSeconds);
    if (exchange != ZELKAMIS_OK) {
        ZLOG("doBusiness收数据交互失败,ret=%d", exchange);
        return exchange;
    }
    // A reply no longer than the frame overhead carries no payload and is treated as a receive
    // failure.
    if (receivedCount <= static_cast<int>(kFrameOverheadBytes)) {
        ZLOG_TEXT("交易接收数据失败");
        return ZELKAMIS_ERR_RECEIVE;
    }
    if (parseMisData(received, receivedCount, result) != 0) {
        ZLOG_TEXT("解析数据合法性失败");
        return ZELKAMIS_ERR_FRAME;
    }
    // parseMisData's UTF-8 text in result is converted in place for gbk callers.
    deliverAnswer(charset, result);
    return ZELKAMIS_OK;
}

} // namespace trans
