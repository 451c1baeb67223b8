/*
 * Tests the library's log writer: each entry goes to a dllLog file named after the date of the
 * entry, under a [date time][unit:line] prefix. Changing the log folder takes effect on the next
 * entry. A temporary folder taken from TMPDIR serves while the log folder cannot be opened. It
 * also checks long entries, hex rendering, and that the logging macros format nothing while
 * logging is off.
 */
#include "dlllog.h"
#include "libraryfixture.h"
#include "zelkamisdll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

constexpr char kLogUnit[] = "trans";

// One second apart across midnight, so the two entries fall on different days.
const LocalTime kLastSecond { 2020, 7, 28, 23, 59, 59 };
const LocalTime kMidnight { 2020, 7, 29, 0, 0, 0 };

class DllLogTest : public LibraryFixture
{
};

TEST_F(DllLogTest, EntriesGoToTheFileOfTheirOwnDay)
{
    writeLogAt(kLastSecond, "trans", 53, "first");
    writeLogAt(kLastSecond, "utils", 7, "second");
    writeLogAt(kMidnight, "socketclient", 140, "third");

    EXPECT_EQ(readFile(dir.file("dllLog20200728.txt")),
        "[2020-07-28 23:59:59][trans:53] first\n[2020-07-28 23:59:59][utils:7] second\n");
    EXPECT_EQ(readFile(dir.file("dllLog20200729.txt")), "[2020-07-29 00:00:00][socketclient:140] third\n");
}

// The open file is not kept for the rest of the day once the folder changes.
TEST_F(DllLogTest, ANewLogFolderTakesTheNextEntryTheSameDay)
{
    TempDir other;
    writeLogAt(kLastSecond, "trans", 1, "before");
    setLogPath((other.path() + "/").c_str());
    writeLogAt(kLastSecond, "trans", 2, "after");

    EXPECT_EQ(readFile(dir.file("dllLog20200728.txt")), "[2020-07-28 23:59:59][trans:1] before\n");
    EXPECT_EQ(readFile(other.file("dllLog20200728.txt")), "[2020-07-28 23:59:59][trans:2] after\n");
}

// The fallback is chosen again for each entry: once the folder exists, the next entry goes there.
TEST_F(DllLogTest, TheTemporaryFolderServesOnlyWhileTheLogFolderCannotBeOpened)
{
    TempDir temp;
    ASSERT_EQ(::setenv("TMPDIR", temp.path().c_str(), 1), 0);
    const std::string folder = dir.file("logs");
    setLogPath(folder.c_str());
    writeLogAt(kLastSecond, "trans", 1, "while missing");
    std::filesystem::create_directory(folder);
    writeLogAt(kLastSecond, "trans", 2, "once there");
    ::unsetenv("TMPDIR");

    EXPECT_EQ(readFile(temp.file("dllLog20200728.txt")), "[2020-07-28 23:59:59][trans:1] while missing\n");
    EXPECT_EQ(readFile(folder + "/dllLog20200728.txt"), "[2020-07-28 23:59:59][trans:2] once there\n");
}

TEST_F(DllLogTest, LongEntriesAreWrittenWhole)
{
    // Hex of a full frame is far longer than the buffer of a formatted message.
    const std::string text(20000, 'A');
    writeLogAt(kLastSecond, "socketclient", 166, text.c_str());

    EXPECT_EQ(
        readFile(dir.file("dllLog20200728.txt")), "[2020-07-28 23:59:59][socketclient:166] " + text + "\n");
}

TEST_F(DllLogTest, RendersUpperCaseHexWithoutSeparators)
{
    const unsigned char bytes[] = { 0x02, 0x00, 0x04, 0xAB, 0xF0 };
    // Five bytes need ten hex digits and a terminator.
    char out[11] = {};
    EXPECT_EQ(toHexText(bytes, 5, out), out);
    EXPECT_STREQ(out, "020004ABF0");
}

// An empty log path switches logging off, and the macros then skip evaluating their arguments.
TEST_F(DllLogTest, NothingIsFormattedForALogThatIsOff)
{
    int formatted = 0;
    const auto text = [&formatted] {
        ++formatted;
        return std::string("formatted");
    };
    setLogPath("");
    ZLOG_TEXT(text());
    ZLOG("%s", text().c_str());
    EXPECT_EQ(formatted, 0);

    setLogPath(dir.path().c_str());
    ZLOG_TEXT(text());
    ZLOG("%s", text().c_str());
    EXPECT_EQ(formatted, 2);
    EXPECT_EQ(countLogged("] formatted\n"), 2);
}

} // namespace
