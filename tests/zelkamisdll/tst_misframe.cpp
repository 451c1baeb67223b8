/*
 * Tests the frame codec: packMisData builds STX 0x02, a two-byte big-endian payload length, the
 * payload, ETX 0x03 and a check byte. calcLrc computes that check byte over the payload alone.
 * parseMisData checks a received frame field by field and either copies out the payload or logs
 * the reason for refusing it and leaves the output untouched. The expected values below are traced
 * through these three functions.
 */
#include "libraryfixture.h"
#include "misframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Sizes the buffer as payload plus overhead and requires packing to succeed.
Bytes packed(const std::string& text)
{
    Bytes frame(text.size() + kFrameOverheadBytes);
    EXPECT_EQ(packMisData(text.c_str(), frame.data()), 0);
    return frame;
}

class ZelkamisMisFrameTest : public LibraryFixture
{
};

TEST_F(ZelkamisMisFrameTest, PacksHandshakeEmptyAndLongPayloads)
{
    // The length 4 gives bytes 0x00 0x04; the check byte is 0x7B^0x39^0x39^0x7D = 0x06, then XOR
    // 0x44, giving 0x42.
    EXPECT_EQ(packed("{99}"), (Bytes { 0x02, 0x00, 0x04, 0x7B, 0x39, 0x39, 0x7D, 0x03, 0x42 }));
    EXPECT_EQ(packed(""), (Bytes { 0x02, 0x00, 0x00, 0x03, 0x00 }));

    // 300 is 0x012C, which gives the two length bytes 0x01 and 0x2C; with 5 bytes of overhead the
    // frame is 305 bytes.
    const Bytes frame = packed(std::string(300, 'a'));
    ASSERT_EQ(frame.size(), 305u);
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(frame[2], 0x2C);
    EXPECT_EQ(frame[303], 0x03);
    EXPECT_EQ(frame[304], 0x44); // an even number of equal bytes cancels out
}

TEST_F(ZelkamisMisFrameTest, CheckByteCoversThePayloadOnly)
{
    // An empty payload gives 0 whether the pointer is null or not; otherwise the result is the XOR
    // of the bytes and 0x44, e.g. 0x10^0x44 = 0x54.
    EXPECT_EQ(calcLrc(nullptr, 3), 0x00);
    const unsigned char one[] = { 0x10 };
    EXPECT_EQ(calcLrc(one, 0), 0x00);
    EXPECT_EQ(calcLrc(one, 1), 0x54);
    const unsigned char many[] = { 0x01, 0x02, 0x04, 0x80 };
    EXPECT_EQ(calcLrc(many, 4), 0x44 ^ 0x87);
}

struct ParseCase {
    const char* name;
    Bytes data;
    int expectedResult;
    std::string expectedText; // payload on success, the logged reason on failure
};

// Bytes after a complete frame, even ones that look like the start of another frame, are ignored.
Bytes withTrailingBytes()
{
    Bytes frame = packed("{\"a\":1}");
    frame.insert(frame.end(), { 0x02, 0x00, 0xFF });
    return frame;
}

Bytes lengthOneOver()
{
    Bytes frame = packed("abc");
    frame[2] = 4; // declares four payload bytes where three arrived
    return frame;
}

// For a three-byte payload, index 6 is ETX and 7 the check byte; breaking both shows that ETX is
// checked first.
Bytes badEtxAndLrc()
{
    Bytes frame = packed("abc");
    frame[6] = 0x04;
    frame[7] ^= 0xFF;
    return frame;
}

// The correct check byte 0x42 is replaced by 0x43, and the message lists the received value first.
Bytes lrcOffByOne()
{
    Bytes frame = packed("{99}");
    frame[8] = 0x43;
    return frame;
}

// recvLength in the messages is the data size minus five: the eight-byte "abc" frame gives 3, four
// bytes give -1, two bytes give -3.
const std::vector<ParseCase> kParseCases = {
    { "handshake", packed("{99}"), 0, "{99}" },
    { "empty payload", { 0x02, 0x00, 0x00, 0x03, 0x00 }, 0, "" },
    { "trailing bytes ignored", withTrailingBytes(), 0, "{\"a\":1}" },
    { "format characters kept", packed("%d%s%n%%"), 0, "%d%s%n%%" },
    { "wrong start byte", { 0x03, 0x00, 0x00, 0x03, 0x00 }, ZELKAMIS_ERR_FRAME,
        "parseMisData, STR(02) is invalid" },
    { "length one over", lengthOneOver(), ZELKAMIS_ERR_FRAME,
        "parseMisData, context length(4) > recvLength(3) is invalid" },
    { "ETX checked before LRC", badEtxAndLrc(), ZELKAMIS_ERR_FRAME, "parseMisData, ETX(03) is invalid" },
    { "LRC off by one, received first", lrcOffByOne(), ZELKAMIS_ERR_FRAME,
        "parseMisData, lrc(43) != lrc(42), is invalid" },
    { "four bytes", { 0x02, 0x00, 0x00, 0x03 }, ZELKAMIS_ERR_FRAME,
        "parseMisData, context length(0) > recvLength(-1) is invalid" },
    { "one byte, not STX", { 0x7B }, ZELKAMIS_ERR_FRAME, "parseMisData, STR(02) is invalid" },
    { "two bytes", { 0x02, 0x00 }, ZELKAMIS_ERR_FRAME, "recvLength(-3) is invalid" },
};

// The output is prefilled with '#', one byte longer than the data, so a failure that wrote
// anything shows up in text[0].
TEST_F(ZelkamisMisFrameTest, ParsesOrRefusesWithTheReason)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        clearLogs();
        std::vector<char> text(c.data.size() + 1, '#');
        const int result = parseMisData(c.data.data(), static_cast<int>(c.data.size()), text.data());
        EXPECT_EQ(result, c.expectedResult);
        if (result == 0) {
            EXPECT_EQ(std::string(text.data()), c.expectedText);
        } else {
            EXPECT_EQ(text[0], '#') << "text must stay as it was";
            EXPECT_NE(logs().find("[trans:"), std::string::npos);
            EXPECT_NE(logs().find(c.expectedText), std::string::npos) << logs();
        }
    }
}

} // namespace
