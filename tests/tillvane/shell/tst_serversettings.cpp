/*
 * Tests ServerSettings, which loads the HTTP_INFO section of an ini file into a port, a
 * startWithOS flag, a timeout, a host address and two allow lists. save writes back only some of
 * those values. Each test writes its file into a ProgramFolder beside the test program and passes
 * the relative name, so ServerSettings resolves it against the program folder. load returns
 * whether the file existed and leaves defaults for anything absent. save goes through QSettings,
 * so other keys and sections survive, keys come out in alphabetical order, and an unwritable file
 * produces one warning naming its full path.
 */
#include "logcapture.h"
#include "programfolder.h"
#include "serversettings.h"

#include <gtest/gtest.h>

namespace
{

const QString kIniName = QStringLiteral("server.ini");

struct LoadCase {
    const char* name;
    const char* iniContent; // nullptr: no file
    bool loaded;
    int port; // as the file has it: out of range too, never wrapped
    bool startWithOS;
    int timeOut;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerSettingsLoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(ServerSettingsLoadTest, ReadsTheFileIntoValues)
{
    const ProgramFolder folder { ProgramFolder::Place::BesideTestProgram };
    ASSERT_TRUE(folder.isValid());
    if (GetParam().iniContent)
        folder.writeFile(kIniName, GetParam().iniContent);
    ServerSettings settings;

    EXPECT_EQ(settings.load(folder.relativeName(kIniName)), GetParam().loaded);

    EXPECT_EQ(settings.isLoaded(), GetParam().loaded);
    EXPECT_EQ(settings.port(), GetParam().port);
    EXPECT_EQ(settings.startWithOS(), GetParam().startWithOS);
    EXPECT_EQ(settings.timeOut(), GetParam().timeOut);
    // The host address stays local host in every case, even when the file names another address.
    EXPECT_EQ(settings.hostAddress(), QHostAddress(QHostAddress::LocalHost));
}

// The defaults are 8888, start with OS on, and 180. Letters give 0, as a failed number conversion
// does, and out-of-range ports are kept as read. A file holding only another section still counts
// as loaded.
INSTANTIATE_TEST_SUITE_P(IniContents, ServerSettingsLoadTest,
    ::testing::Values(LoadCase { "NoFile", nullptr, false, 8888, true, 180 },
        LoadCase { "SectionOnly", "[HTTP_INFO]\n", true, 8888, true, 180 },
        LoadCase { "EveryKey", "[HTTP_INFO]\nStartWithOS=false\nPort=9100\nTimeOut=30\nHostIp=127.0.0.1\n",
            true, 9100, false, 30 },
        LoadCase { "LettersForNumbers", "[HTTP_INFO]\nPort=abc\nTimeOut=x1\n", true, 0, true, 0 },
        LoadCase { "PortAbove16Bits", "[HTTP_INFO]\nPort=70000\n", true, 70000, true, 180 },
        LoadCase { "NegativePort", "[HTTP_INFO]\nPort=-1\n", true, -1, true, 180 },
        LoadCase { "ForeignHostIp", "[HTTP_INFO]\nHostIp=192.168.1.5\nPort=9200\n", true, 9200, true, 180 },
        LoadCase { "OtherSectionOnly", "[SYS]\nPort=9300\n", true, 8888, true, 180 }),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

class ServerSettingsSaveTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    const ProgramFolder m_folder { ProgramFolder::Place::BesideTestProgram };
    ServerSettings m_settings;
};

TEST_F(ServerSettingsSaveTest, CreatesTheFileThatLoadDidNotFind)
{
    // load returns false for a missing file but keeps the path, so save can create the file there.
    ASSERT_FALSE(m_settings.load(m_folder.relativeName(kIniName)));
    m_settings.setPort(9000);
    m_settings.setStartWithOS(false);

    m_settings.save();

    // Only the two values that were set are written, and the timeout and host address are left
    // out.
    EXPECT_EQ(m_folder.readFile(kIniName).toStdString(), "[HTTP_INFO]\nPort=9000\nStartWithOS=false\n");
}

TEST_F(ServerSettingsSaveTest, ChangesOnlyPortAndStartWithOS)
{
    m_folder.writeFile(kIniName,
        "[HTTP_INFO]\nStartWithOS=true\nTimeOut=30\nHostIp=10.0.0.1\nPort=8888\n\n[SYS]\nsavelog=false\n");
    ASSERT_TRUE(m_settings.load(m_folder.relativeName(kIniName)));
    m_settings.setPort(9001);
    m_settings.setStartWithOS(false);

    m_settings.save();

    // The keys are rewritten in sorted order and the SYS section is kept.
    EXPECT_EQ(m_folder.readFile(kIniName).toStdString(),
        "[HTTP_INFO]\nHostIp=10.0.0.1\nPort=9001\nStartWithOS=false\nTimeOut=30\n\n[SYS]\nsavelog=false\n");
}

TEST_F(ServerSettingsSaveTest, WarnsNamingAFileThatCannotBeWritten)
{
    // A plain file named blocker sits where the ini file's parent folder should be, so the write
    // must fail.
    m_folder.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    m_settings.load(m_folder.relativeName(QStringLiteral("blocker/server.ini")));
    const LogCapture messages;

    m_settings.save();

    const QStringList warnings = messages.linesOf(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 1);
    // The warning holds the full path resolved beside the program, not the relative name given to
    // load.
    EXPECT_TRUE(warnings.first().contains(m_folder.filePath(QStringLiteral("blocker/server.ini"))))
        << warnings.first().toStdString();
}

TEST(ServerSettingsAllowLists, ReadCommaSeparatedWithOrWithoutQuotes)
{
    struct Case {
        const char* name;
        const char* iniContent;
        QStringList hosts;
        QStringList origins;
    };
    // Unquoted, QSettings splits a value at commas into a list. Quoted, it reads one string. In
    // both cases the entries end up trimmed and empty ones are dropped.
    const Case cases[] = {
        { "absent", "[HTTP_INFO]\nPort=9100\n", {}, {} },
        { "empty", "[HTTP_INFO]\nAllowedHosts=\nAllowedOrigins=\n", {}, {} },
        { "one each", "[HTTP_INFO]\nAllowedHosts=till.local\nAllowedOrigins=https://pos.shop.test\n",
            { "till.local" }, { "https://pos.shop.test" } },
        { "unquoted lists",
            "[HTTP_INFO]\nAllowedHosts=a.local, b.local\nAllowedOrigins=https://a.test,http://b.test:81\n",
            { "a.local", "b.local" }, { "https://a.test", "http://b.test:81" } },
        { "quoted lists with gaps", "[HTTP_INFO]\nAllowedOrigins=\" https://a.test , ,*,\"\n", {},
            { "https://a.test", "*" } },
        { "other section", "[SYS]\nAllowedOrigins=https://a.test\n", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramFolder folder { ProgramFolder::Place::BesideTestProgram };
        ASSERT_TRUE(folder.isValid());
        folder.writeFile(kIniName, c.iniContent);
        ServerSettings settings;
        ASSERT_TRUE(settings.load(folder.relativeName(kIniName)));
        EXPECT_EQ(settings.allowedHosts(), c.hosts);
        EXPECT_EQ(settings.allowedOrigins(), c.origins);
    }
}

TEST_F(ServerSettingsSaveTest, WritesAllowedOriginsAndDropsTheKeyWhenTheyAreCleared)
{
    m_folder.writeFile(kIniName, "[HTTP_INFO]\nAllowedHosts=till.local\nPort=8888\nStartWithOS=true\n");
    ASSERT_TRUE(m_settings.load(m_folder.relativeName(kIniName)));

    m_settings.setAllowedOrigins({ "https://a.test", "http://b.test:81" });
    m_settings.save();
    ServerSettings reread;
    ASSERT_TRUE(reread.load(m_folder.relativeName(kIniName)));
    EXPECT_EQ(reread.allowedOrigins(), QStringList({ "https://a.test", "http://b.test:81" }));
    EXPECT_EQ(reread.allowedHosts(), QStringList { "till.local" });

    // Clearing the list removes the key instead of writing an empty value, so the file returns to
    // its starting text.
    m_settings.setAllowedOrigins({});
    m_settings.save();
    EXPECT_EQ(m_folder.readFile(kIniName).toStdString(),
        "[HTTP_INFO]\nAllowedHosts=till.local\nPort=8888\nStartWithOS=true\n");
}

} // namespace
