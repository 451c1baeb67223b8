/*
 * Checks that the terminal answers before a request is sent. A frame carrying "{99}" goes out
 * through exchangeMisData, and the answer's payload must begin with "{00}"; any text after that is
 * logged as the terminal's identity. runHandshake makes up to three such exchanges, each with a
 * 2-second time-out, and returns the code of the last one.
 */
#include "handshake.h"

#include "dlllog.h"
#include "misframe.h"
#include "terminallink.h"
#include "utils.h"
#include "zelkamisdll.h"

#include <cstring>
#include <string>

namespace
{

constexpr char kLogUnit[] = "trans";
constexpr int kHandshakeAttempts = 3;
constexpr int kHandshakeTimeoutSeconds = 2;
constexpr char kHandshakeRequest[] = "{99}";
constexpr char kHandshakeAccepted[] = "{00}";
constexpr std::size_t kHandshakeAcceptedLength = sizeof kHandshakeAccepted - 1;

// Logs the identity a terminal may send after "{00}"; text that is not JSON is ignored.
void logTerminalIdentity(const char* identityText)
{
    // Returns before parsing, so nothing is done for a log that is off.
    if (!loggingIsOn())
        return;
    Json::Value identity;
    if (!parseJsonDocument(identityText, identity))
        return;
    ZLOG_TEXT(json2String(identity));
    ZLOG("model=%s,cid=%s,tid=%s", getJsonString(identity, "model").c_str(),
        getJsonString(identity, "cid").c_str(), getJsonString(identity, "tid").c_str());
}

int attemptHandshake(const Json::Value& settings)
{
    unsigned char frame[kFrameCapacity] = {};
    unsigned char received[kReceiveCapacity] = {};
    packMisData(kHandshakeRequest, frame);
    // In and out: the room in received on the way in, the bytes that arrived on return.
    int receivedCount = static_cast<int>(kReceiveCapacity);
    // The four request characters plus the framing bytes packMisData adds.
    const int frameLength = static_cast<int>(std::strlen(kHandshakeRequest) + kFrameOverheadBytes);

    const int result
        = exchangeMisData(settings, frame, frameLength, received, &receivedCount, kHandshakeTimeoutSeconds);
    if (result != ZELKAMIS_OK) {
        ZLOG("握手收数据交互失败,ret=%d", result);
        return result;
    }
    // A reply no longer than the framing carries no payload.
    if (receivedCount <= static_cast<int>(kFrameOverheadBytes)) {
        ZLOG_TEXT("握手接收数据失败");
        return ZELKAMIS_ERR_HANDSHAKE;
    }
    // The answer is unpacked into the frame buffer, so a longer payload cannot be taken.
    char answer[kFrameCapacity];
    // A declared payload of kFrameCapacity bytes or more is refused before parseMisData can unpack
    // it into answer.
    if (declaredPayloadLength(received) >= sizeof answer
        || parseMisData(received, receivedCount, answer) != 0) {
        ZLOG_TEXT("握手解析数据合法性失败");
        return ZELKAMIS_ERR_HANDSHAKE;
    }
    // Only the first four characters are compared, so "{00}" followed by identity JSON still
    // passes.
    if (std::strncmp(answer, kHandshakeAccepted, kHandshakeAcceptedLength) != 0) {
        ZLOG("握手失败,ret=%d", 0);
        return ZELKAMIS_ERR_HANDSHAKE;
    }
    if (std::strlen(answer) > kHandshakeAcceptedLength)
        logTerminalIdentity(answer + kHandshakeAcceptedLength);
    ZLOG_TEXT("握手成功...");
    return ZELKAMIS_OK;
}

} // namespace

int runHandshake(const Json::Value& settings)
{
    // The loop always runs at least once, so this start value is always replaced.
    int result = ZELKAMIS_ERR_HANDSHAKE;
    for (int attempt = 0; attempt < kHandshakeAttempts; ++attempt) {
        ZLOG("握手开始%d...", attempt);
        result = attemptHandshake(settings);
        if (result == ZELKAMIS_OK)
            return ZELKAMIS_OK;
    }
    return result;
}
