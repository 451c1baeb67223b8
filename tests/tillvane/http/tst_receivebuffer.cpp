/*
 * Checks ReceiveBuffer, a ring buffer of fixed capacity for received bytes. mark() sets a
 * tentative read index from the committed one, and readLine, readBytes and hasEmptyLineAhead all
 * work from that tentative index. commit() makes what was read final, while a mark() without a
 * commit rewinds to the last committed position. One byte of storage always stays unused, so a
 * buffer of capacity N holds N − 1 bytes and throws on more.
 */
#include "receivebuffer.h"

#include <gtest/gtest.h>

#include <exception>

namespace
{

// Passes the array's data pointer and length to the buffer's raw append.
void append(ReceiveBuffer& buffer, const QByteArray& bytes)
{
    buffer.append(bytes.constData(), bytes.size());
}

// Reserves n bytes, then shrinks to the count readBytes reports, so fewer bytes on hand give a
// shorter array.
QByteArray readAll(ReceiveBuffer& buffer, qint64 n)
{
    QByteArray out(static_cast<int>(n), '\0');
    out.resize(static_cast<int>(buffer.readBytes(out.data(), n)));
    return out;
}

// Moves the committed indices of a small buffer so that the next bytes wrap.
void consume(ReceiveBuffer& buffer, const QByteArray& bytes)
{
    append(buffer, bytes);
    // After mark, read and commit, both indices stand ten bytes in, so the next append to a
    // 16-byte buffer starts near the end of the storage.
    buffer.mark();
    ASSERT_EQ(readAll(buffer, bytes.size()), bytes);
    buffer.commit();
}

} // namespace

TEST(ReceiveBuffer, ReadsAreTentativeUntilCommit)
{
    ReceiveBuffer buffer(64);
    append(buffer, "line one\nline two\n");
    buffer.mark();
    EXPECT_EQ(buffer.readLine(), QByteArray("line one\n"));
    // Without a commit the second mark starts again at the committed position, so the same line
    // comes back.
    buffer.mark();
    EXPECT_EQ(buffer.readLine(), QByteArray("line one\n"));
    buffer.commit();
    // After the commit the tentative index starts past "line one\n".
    buffer.mark();
    EXPECT_EQ(buffer.readLine(), QByteArray("line two\n"));
    // An empty array means no complete line is left.
    EXPECT_EQ(buffer.readLine(), QByteArray());
}

TEST(ReceiveBuffer, LineWithoutLfIsNotReturned)
{
    ReceiveBuffer buffer(64);
    append(buffer, "GET / HTTP/1.1\r");
    buffer.mark();
    // A CR alone does not end a line; only an LF does.
    EXPECT_EQ(buffer.readLine(), QByteArray());
    append(buffer, "\n");
    buffer.mark();
    EXPECT_EQ(buffer.readLine(), QByteArray("GET / HTTP/1.1\r\n"));
}

TEST(ReceiveBuffer, LineAndBytesWrapAroundTheEndOfTheStorageInOrder)
{
    ReceiveBuffer buffer(16);
    consume(buffer, "0123456789");
    // 5 bytes fit before the unused last byte, the rest goes to the start.
    append(buffer, "abcdefg\nXYZ");
    buffer.mark();
    EXPECT_EQ(buffer.readLine(), QByteArray("abcdefg\n"));
    // Asking for 10 bytes returns the 3 that are there.
    EXPECT_EQ(readAll(buffer, 10), QByteArray("XYZ"));
    buffer.commit();
    // The commit freed the bytes read, so this append has room again.
    append(buffer, "more\n");
    buffer.mark();
    EXPECT_EQ(buffer.readLine(), QByteArray("more\n"));
}

TEST(ReceiveBuffer, ReadBytesAcrossTheWrapReturnsWhatIsThere)
{
    ReceiveBuffer buffer(16);
    consume(buffer, "0123456789");
    append(buffer, "abcdefgh");
    buffer.mark();
    EXPECT_EQ(readAll(buffer, 3), QByteArray("abc"));
    // Asking for 20 bytes across the wrap returns the 5 left, and after that nothing is left.
    EXPECT_EQ(readAll(buffer, 20), QByteArray("defgh"));
    EXPECT_EQ(readAll(buffer, 1), QByteArray());
}

TEST(ReceiveBuffer, HoldsCapacityLessOneBytesAndRefusesMore)
{
    ReceiveBuffer linear(16);
    append(linear, QByteArray(15, 'x'));
    // 15 bytes fill a 16-byte buffer, so one more byte throws.
    EXPECT_THROW(append(linear, "y"), std::exception);

    ReceiveBuffer wrapped(16);
    consume(wrapped, "0123456789");
    // Once the indices have moved, the 15 bytes straddle the end of the storage and the limit is
    // still 15.
    append(wrapped, QByteArray(15, 'x'));
    EXPECT_THROW(append(wrapped, "y"), std::exception);
    wrapped.mark();
    // The 15 bytes come back in the order they were appended.
    EXPECT_EQ(readAll(wrapped, 20), QByteArray(15, 'x'));
}

TEST(ReceiveBuffer, DefaultStorageHolds10485759Bytes)
{
    ReceiveBuffer buffer;
    // 10485760 = 10 × 1024 × 1024. Nine 1 MiB blocks plus 1 MiB less one byte reach capacity − 1.
    EXPECT_EQ(buffer.capacity(), 10485760);
    const QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < 9; ++i)
        append(buffer, block);
    append(buffer, QByteArray(1024 * 1024 - 1, 'x'));
    EXPECT_THROW(append(buffer, "y"), std::exception);
}

TEST(ReceiveBuffer, FindsAnEmptyLineAheadOnlyWhereALineIsEmpty)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool expected;
    };
    // An empty line is an LF at the start of a line, with at most one CR before it. CR CR LF, a
    // space before the line end, or a final CR without LF do not count.
    const Case cases[] = {
        { "nothing", "", false },
        { "header lines only", "Host: a\r\nX: y\r\n", false },
        { "LF at the start", "\n", true },
        { "CR LF at the start", "\r\n", true },
        { "CR CR LF is no empty line", "A: b\r\n\r\r\n", false },
        { "CR LF line after a header", "A: b\r\n\r\n", true },
        { "bare LF line after a header", "A: b\n\n", true },
        { "CR alone after a header", "A: b\r\n\r", false },
        { "space before the line end", "A: b\r\n \r\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiveBuffer buffer(64);
        append(buffer, c.bytes);
        // The search starts at the tentative index set here.
        buffer.mark();
        EXPECT_EQ(buffer.hasEmptyLineAhead(), c.expected);
    }
}

TEST(ReceiveBuffer, FindsAnEmptyLineSplitByTheWrapAndOnlyAheadOfTheTentativeIndex)
{
    ReceiveBuffer buffer(16);
    consume(buffer, "0123456789");
    // "A: b\r" lies before the unused last byte, "\n\r\n" at the start.
    append(buffer, "A: b\r\n\r\nZ");
    buffer.mark();
    EXPECT_TRUE(buffer.hasEmptyLineAhead());
    EXPECT_EQ(buffer.readLine(), QByteArray("A: b\r\n"));
    // After the header line is read, the empty line is still ahead of the tentative index.
    EXPECT_TRUE(buffer.hasEmptyLineAhead());
    EXPECT_EQ(buffer.readLine(), QByteArray("\r\n"));
    // Only "Z" remains past the read empty line.
    EXPECT_FALSE(buffer.hasEmptyLineAhead());
}

TEST(ReceiveBuffer, ANewBufferReadsOnlyItsOwnBytesWhenItGetsAnEarlierOnesStorage)
{
    {
        // The earlier buffer is destroyed at the end of this block while its storage holds a full
        // request. The later buffer of the same capacity may get that storage, but it must see
        // only the three bytes appended to it.
        ReceiveBuffer earlier(128);
        append(earlier, "GET /earlier HTTP/1.1\r\nHost: a\r\n\r\n");
    }
    ReceiveBuffer later(128);
    append(later, "GET");
    later.mark();
    EXPECT_EQ(later.readLine(), QByteArray());
    EXPECT_FALSE(later.hasEmptyLineAhead());
    EXPECT_EQ(readAll(later, 64), QByteArray("GET"));
}
