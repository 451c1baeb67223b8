/*
 * Builds and checks terminal frames: packMisData writes STX, a two-byte length, the text, ETX and
 * an XOR check byte, and parseMisData verifies those parts in the same order before copying the
 * payload out. Both compute calcLrc over the payload alone, so header and trailer bytes never
 * enter the check.
 */
#include "misframe.h"

#include "dlllog.h"

#include <cstring>

namespace
{
constexpr char kLogUnit[] = "trans";
constexpr unsigned char kLrcSeed = 0x44;
} // namespace

unsigned char calcLrc(const unsigned char* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return 0x00;
    unsigned char lrc = 0;
    for (int i = 0; i < count; ++i)
        lrc ^= bytes[i];
    // Example: payload 0x31 0x32 gives 0x31 XOR 0x32 = 0x03, then 0x03 XOR 0x44 = 0x47.
    return lrc ^ kLrcSeed;
}

std::size_t declaredPayloadLength(const unsigned char* data)
{
    // High byte first: 0x01 0x2C gives 1 * 256 + 44 = 300.
    return static_cast<std::size_t>(data[1]) * 256 + data[2];
}

int packMisData(const char* text, unsigned char* frame)
{
    const std::size_t length = std::strlen(text);
    frame[0] = kFrameStx;
    frame[1] = static_cast<unsigned char>((length / 256) & 0xFF);
    frame[2] = static_cast<unsigned char>(length % 256);
    std::memcpy(frame + kFrameHeaderBytes, text, length);
    frame[kFrameHeaderBytes + length] = kFrameEtx;
    frame[kFrameHeaderBytes + length + 1]
        = calcLrc(reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
    return 0;
}

int parseMisData(const unsigned char* data, int count, char* text)
{
    if (count < 1 || data[0] != kFrameStx) {
        ZLOG_TEXT("parseMisData, STR(02) is invalid");
        return ZELKAMIS_ERR_FRAME;
    }
    // Bytes left for the payload once STX, length, ETX and check byte are taken off; a 10-byte
    // frame leaves 5.
    const int available = count - static_cast<int>(kFrameOverheadBytes);
    const int length
        = count < static_cast<int>(kFrameHeaderBytes) ? 0 : static_cast<int>(declaredPayloadLength(data));
    if (count < static_cast<int>(kFrameHeaderBytes) || length > available) {
        ZLOG("parseMisData, context length(%d) > recvLength(%d) is invalid", length, available);
        return ZELKAMIS_ERR_FRAME;
    }
    const unsigned char* payload = data + kFrameHeaderBytes;
    // The length check above ensures count covers payload, ETX and check byte, so these reads stay
    // inside data.
    if (payload[length] != kFrameEtx) {
        ZLOG_TEXT("parseMisData, ETX(03) is invalid");
        return ZELKAMIS_ERR_FRAME;
    }
    const unsigned char expected = calcLrc(payload, length);
    if (payload[length + 1] != expected) {
        ZLOG("parseMisData, lrc(%02X) != lrc(%02X), is invalid", payload[length + 1], expected);
        return ZELKAMIS_ERR_FRAME;
    }
    std::memcpy(text, payload, static_cast<std::size_t>(length));
    text[length] = '\0';
    return 0;
}
