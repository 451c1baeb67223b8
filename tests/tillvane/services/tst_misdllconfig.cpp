/*
 * Tests MisDllConfig against CommunicationConfig.ini files written into a ProgramFolder beside the
 * test program. It covers loading POS_INFO keys into the public members, the defaults for a
 * missing file versus missing keys, the log lines of a load, save and reload between two copies,
 * the warning for an unwritable path, toString, missingLinkKeys and communicationMode. Fields
 * gathers the ten loaded members so that one comparison checks them all, and gtest prints them
 * through PrintTo on failure.
 */
#include "logcapture.h"
#include "misdllconfig.h"
#include "programfolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <tuple>

namespace
{

const QString kIniName = QStringLiteral("CommunicationConfig.ini");

// The fields that the file holds, in a form that prints readably.
struct Fields {
    bool useDllV2;
    int commuMode;
    int timeout;
    int hostPort;
    QString hostIP;
    int comPort;
    int comBaud;
    QString dllFile;
    QString dllFile2;
    QString btMac;

    // std::tie gives a tuple of references, so == compares member by member.
    // ReloadSeesWhatAnotherCopySaved also assigns through it.
    auto tied() const
    {
        return std::tie(
            useDllV2, commuMode, timeout, hostPort, hostIP, comPort, comBaud, dllFile, dllFile2, btMac);
    }
    bool operator==(const Fields& other) const { return tied() == other.tied(); }
};

void PrintTo(const Fields& f, std::ostream* os)
{
    *os << "useDllV2=" << f.useDllV2 << " commuMode=" << f.commuMode << " timeout=" << f.timeout
        << " hostPort=" << f.hostPort << " hostIP=" << f.hostIP.toStdString() << " comPort=" << f.comPort
        << " comBaud=" << f.comBaud << " dllFile=" << f.dllFile.toStdString()
        << " dllFile2=" << f.dllFile2.toStdString() << " btMac=" << f.btMac.toStdString();
}

Fields fieldsOf(const MisDllConfig& c)
{
    return { c.m_useDllV2, c.m_commuMode, c.m_timout, c.m_hostPort, c.m_hostIP, c.m_comPort, c.m_comBaud,
        c.m_dllFile, c.m_dllFile2, c.m_btMac };
}

// This differs from kMissingKeyDefaults only in dllFile: "libkovramis.so" when no file was read,
// "./libkovramis.so" when the file exists but lacks the key.
const Fields kConstructorDefaults { true, 1, 180, 20499, "", 1, 9600, "libkovramis.so", "./libzelkamisdll.so",
    "" };
const Fields kMissingKeyDefaults { true, 1, 180, 20499, "", 1, 9600, "./libkovramis.so",
    "./libzelkamisdll.so", "" };

struct LoadCase {
    const char* name;
    const char* iniContent; // nullptr: no file
    bool loaded;
    Fields expected;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class MisDllConfigLoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(MisDllConfigLoadTest, ReadsTheFileIntoTheFields)
{
    const ProgramFolder folder { ProgramFolder::Place::BesideTestProgram };
    ASSERT_TRUE(folder.isValid());
    if (GetParam().iniContent)
        folder.writeFile(kIniName, GetParam().iniContent);

    const MisDllConfig config(folder.relativeName(kIniName));

    EXPECT_EQ(config.m_loaded, GetParam().loaded);
    EXPECT_EQ(fieldsOf(config), GetParam().expected);
    // The relative name given to the constructor comes back as the folder's full file path.
    EXPECT_EQ(config.m_filePath, folder.filePath(kIniName));
}

// LettersForNumbers shows that non-numeric values load as 0 rather than the defaults. UnknownMode
// keeps 5 as written. PortAbove32767 keeps 40000 unchanged.
INSTANTIATE_TEST_SUITE_P(IniContents, MisDllConfigLoadTest,
    ::testing::Values(LoadCase { "NoFile", nullptr, false, kConstructorDefaults },
        LoadCase { "SectionOnly", "[POS_INFO]\n", true, kMissingKeyDefaults },
        LoadCase { "EveryKey",
            "[POS_INFO]\nCommunityType=0\nTransTimeout=60\nIp=10.0.0.5\nPort=8000\nComNo=3\nBaudRate=115200\n"
            "btMac=00:11:22:33:44:55\nDllName=./v1.so\nDllNameV2=./v2.so\nUse_dll_v2=false\n",
            true, { false, 0, 60, 8000, "10.0.0.5", 3, 115200, "./v1.so", "./v2.so", "00:11:22:33:44:55" } },
        LoadCase { "LettersForNumbers",
            "[POS_INFO]\nCommunityType=tcp\nTransTimeout=abc\nPort=x8000\nComNo=COM3\nBaudRate=fast\n", true,
            { true, 0, 0, 0, "", 0, 0, "./libkovramis.so", "./libzelkamisdll.so", "" } },
        LoadCase { "UnknownMode", "[POS_INFO]\nCommunityType=5\n", true,
            { true, 5, 180, 20499, "", 1, 9600, "./libkovramis.so", "./libzelkamisdll.so", "" } },
        LoadCase { "PortAbove32767", "[POS_INFO]\nPort=40000\n", true,
            { true, 1, 180, 40000, "", 1, 9600, "./libkovramis.so", "./libzelkamisdll.so", "" } }),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

class MisDllConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString iniName() const { return m_folder.relativeName(kIniName); }

    const ProgramFolder m_folder { ProgramFolder::Place::BesideTestProgram };
};

TEST_F(MisDllConfigTest, LogsThePathAndTheV2LibraryOfALoad)
{
    m_folder.writeFile(kIniName, "[POS_INFO]\nDllNameV2=./v2.so\n");
    // The capture starts after the file is written and before the load, so exactly the load's two
    // lines are seen.
    const LogCapture messages;

    const MisDllConfig config(iniName());

    EXPECT_EQ(messages.lines(),
        QStringList({ QStringLiteral("MisDllConfig file path: \"%1\"").arg(m_folder.filePath(kIniName)),
            QStringLiteral("m_dllFile2= \"./v2.so\"") }));
}

TEST_F(MisDllConfigTest, FromPathLoadsThatFileAsItStandsAndLogsOnlyIt)
{
    m_folder.writeFile(kIniName, "[POS_INFO]\nDllNameV2=./v2.so\nPort=40000\n");
    const LogCapture messages;

    MisDllConfig config = MisDllConfig::fromPath(m_folder.filePath(kIniName));

    EXPECT_TRUE(config.m_loaded);
    EXPECT_EQ(config.m_hostPort, 40000);
    EXPECT_EQ(messages.lines(),
        QStringList({ QStringLiteral("MisDllConfig file path: \"%1\"").arg(m_folder.filePath(kIniName)),
            QStringLiteral("m_dllFile2= \"./v2.so\"") }));
    // Rewriting the file and reloading the same object moves the port from 40000 to 40001.
    m_folder.writeFile(kIniName, "[POS_INFO]\nPort=40001\n");
    EXPECT_TRUE(config.reload());
    EXPECT_EQ(config.m_hostPort, 40001);
}

TEST_F(MisDllConfigTest, SavesEveryKeyOfTheConstructorDefaults)
{
    const MisDllConfig config(iniName());

    config.save();

    // Every key is written, including ComDevice, which Fields does not hold. Keys come in byte
    // order, so "btMac" follows all the upper-case keys.
    EXPECT_EQ(m_folder.readFile(kIniName).toStdString(),
        "[POS_INFO]\nBaudRate=9600\nComDevice=\nComNo=1\nCommunityType=1\nDllName=libkovramis.so\n"
        "DllNameV2=./libzelkamisdll.so\nIp=\nPort=20499\nTransTimeout=180\nUse_dll_v2=true\nbtMac=\n");
}

TEST_F(MisDllConfigTest, ReloadSeesWhatAnotherCopySaved)
{
    MisDllConfig dialogCopy(iniName());
    MisDllConfig serviceCopy(iniName());
    const Fields edited { true, 0, 45, 40000, "192.168.1.20", 4, 19200, "./v1.so", "./v2.so",
        "AA:BB:CC:DD:EE:FF" };
    std::tie(dialogCopy.m_useDllV2, dialogCopy.m_commuMode, dialogCopy.m_timout, dialogCopy.m_hostPort,
        dialogCopy.m_hostIP, dialogCopy.m_comPort, dialogCopy.m_comBaud, dialogCopy.m_dllFile,
        dialogCopy.m_dllFile2, dialogCopy.m_btMac)
        = edited.tied();

    // Only dialogCopy is edited and saved. serviceCopy must pick up all ten fields through reload
    // alone.
    dialogCopy.save();

    EXPECT_TRUE(serviceCopy.reload());
    EXPECT_TRUE(serviceCopy.m_loaded);
    EXPECT_EQ(fieldsOf(serviceCopy), edited);
}

TEST_F(MisDllConfigTest, WarnsNamingAFileThatCannotBeWritten)
{
    // A plain file named "blocker" stands where a folder is needed, so the ini path below it
    // cannot be created.
    m_folder.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    const MisDllConfig config(m_folder.relativeName(QStringLiteral("blocker/") + kIniName));
    // The capture starts after construction, so only save's output is counted: exactly one warning
    // naming the full path.
    const LogCapture messages;

    config.save();

    const QStringList warnings = messages.linesOf(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(m_folder.filePath(QStringLiteral("blocker/") + kIniName)))
        << warnings.first().toStdString();
}

struct ToStringCase {
    const char* name;
    QString hostIP;
    int hostPort;
    const char* expected;
};

void PrintTo(const ToStringCase& c, std::ostream* os)
{
    *os << c.name;
}

class MisDllConfigToStringTest : public ::testing::TestWithParam<ToStringCase>
{
};

TEST_P(MisDllConfigToStringTest, ListsTheCommunicationFields)
{
    // No file exists at this path, so the constructor defaults apply apart from the two fields set
    // below.
    MisDllConfig config(QStringLiteral("./no-such-folder/") + kIniName);
    config.m_hostIP = GetParam().hostIP;
    config.m_hostPort = GetParam().hostPort;

    EXPECT_EQ(config.toString().toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, MisDllConfigToStringTest,
    ::testing::Values(
        ToStringCase { "ConstructorDefaults", QString(), 20499,
            "m_commuMode:1,m_timout:180,m_hostPort:20499,m_hostIP:,m_comPort:1,m_comBaud:9600" },
        ToStringCase { "PlaceholderInAddress", QStringLiteral("10.0.0.%5"), 40000,
            "m_commuMode:1,m_timout:180,m_hostPort:40000,m_hostIP:10.0.0.%5,m_comPort:1,m_comBaud:9600" }),
    [](const ::testing::TestParamInfo<ToStringCase>& info) { return std::string(info.param.name); });

TEST(MisDllConfigLink, NamesTheKeysThatTheModeNeedsAndLacks)
{
    const struct {
        const char* iniContent;
        QStringList missing;
    } cases[] = {
        { "[POS_INFO]\nCommunityType=0\n", {} },
        { "[POS_INFO]\nCommunityType=1\nIp=10.0.0.5\n", {} },
        { "[POS_INFO]\nCommunityType=1\nIp=10.0.0.5\nPort=65535\n", {} },
        { "[POS_INFO]\nCommunityType=1\nPort=20499\n", { "Ip" } },
        { "[POS_INFO]\nCommunityType=1\nIp=\" \"\nPort=\n", { "Ip", "Port" } },
        { "[POS_INFO]\nCommunityType=1\nIp=10.0.0.5\nPort=65536\n", { "Port" } },
        { "[POS_INFO]\nCommunityType=2\nIp=10.0.0.5\n", { "btMac" } },
        { "[POS_INFO]\nCommunityType=2\nbtMac=00:11:22:33:44:55\nIp=\n", {} },
        { "[POS_INFO]\nCommunityType=5\nIp=10.0.0.5\nbtMac=00:11:22:33:44:55\n", { "CommunityType" } },
    };
    const ProgramFolder folder { ProgramFolder::Place::BesideTestProgram };
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        folder.writeFile(kIniName, c.iniContent);
        const MisDllConfig config(folder.relativeName(kIniName));
        EXPECT_EQ(config.missingLinkKeys(), c.missing) << c.iniContent;
    }
}

TEST(MisDllConfigLink, CommunityTypeNamesTheLinkOfItsValue)
{
    const struct {
        const char* iniContent;
        std::optional<CommunicationMode> mode;
    } cases[] = {
        { "[POS_INFO]\nCommunityType=0\n", CommunicationMode::Serial },
        { "[POS_INFO]\nCommunityType=1\n", CommunicationMode::Tcp },
        { "[POS_INFO]\nCommunityType=2\n", CommunicationMode::Bluetooth },
        { "[POS_INFO]\nTransTimeout=60\n", kDefaultCommunicationMode },
        { "[POS_INFO]\nCommunityType=3\n", std::nullopt },
        { "[POS_INFO]\nCommunityType=-1\n", std::nullopt },
    };
    const ProgramFolder folder { ProgramFolder::Place::BesideTestProgram };
    ASSERT_TRUE(folder.isValid());
    // A file of its own for each case: files of one size written within the
    // same second would read as the first.
    int index = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("mode%1.ini").arg(++index);
        folder.writeFile(name, c.iniContent);
        const MisDllConfig config(folder.relativeName(name));
        EXPECT_EQ(config.communicationMode(), c.mode) << c.iniContent;
    }
    // Every mode survives the round trip through iniValue and communicationModeFromIni.
    for (const CommunicationMode mode : kCommunicationModes)
        EXPECT_EQ(communicationModeFromIni(iniValue(mode)), mode) << iniValue(mode);
}

} // namespace
