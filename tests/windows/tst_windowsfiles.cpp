// The settings file and the daily log of the DLL on Windows: the folder rules with
// either separator, the setters, saving over files in each state, the local date in
// the log's name and lines.
#include "support/savesituation.h"
#include "support/windowslibraryfixture.h"

#include "zelkamisdll.h"

#include <regex>
#include <string>

namespace
{

class WindowsFiles : public WindowsLibraryFixture
{
};

TEST_F(WindowsFiles, SettersChangeAnExistingFileOnly)
{
    EXPECT_EQ(setCharset("utf-8"), ZELKAMIS_ERR_SETTINGS);
    EXPECT_EQ(readFile(settingsPath()), "");

    ASSERT_EQ(initialization(R"({"mode":"COM3","charset":"gbk","timeout":30})"), ZELKAMIS_OK);
    ASSERT_EQ(setEthernet("10.0.0.5", 8000), ZELKAMIS_OK);
    EXPECT_EQ(readFile(settingsPath()),
        "{\"charset\":\"gbk\",\"hostip\":\"10.0.0.5\",\"mode\":\"ETH\",\"port\":8000,\"timeout\":30}\n");
    EXPECT_EQ(setCOM("LPT1"), ZELKAMIS_ERR_SETTINGS);
    EXPECT_TRUE(logged("入参comName格式错误!"));
    EXPECT_EQ(setCOM("COM12"), ZELKAMIS_OK);
    EXPECT_NE(readFile(settingsPath()).find("\"mode\":\"COM12\""), std::string::npos);
}

TEST_F(WindowsFiles, LogLinesCarryTheLocalTimeAndTheUnit)
{
    getVersion();
    const std::string log = logs();
    ASSERT_FALSE(log.empty()) << "no dllLog" << today() << ".txt in " << dir();
    // [yyyy-mm-dd hh:mm:ss][unit:line] text, a text file's line
    const std::regex line(
        R"(\[(\d{4})-(\d{2})-(\d{2}) \d{2}:\d{2}:\d{2}\]\[zelkamisdll:\d+\] 2\.1\.0\.0\r?\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, line)) << log;
    EXPECT_EQ(match[1].str() + match[2].str() + match[3].str(), today());
}

TEST_F(WindowsFiles, LogFolderWithOrWithoutSeparatorIsTheSame)
{
    for (const std::string& folder : { dir() + "\\", dir() + "/", dir() }) {
        SCOPED_TRACE(folder);
        setLogPath(folder.c_str());
        const std::size_t before = logs().size();
        getVersion();
        EXPECT_GT(logs().size(), before);
    }
    setLogPath("");
    const std::size_t before = logs().size();
    getVersion();
    EXPECT_EQ(logs().size(), before) << "logging is off";
}

TEST_F(WindowsFiles, SettingsFolderWithATrailingBackslash)
{
    const std::string folder = dir() + "\\";
    setPath(folder.c_str());
    ASSERT_EQ(initialization(R"({"mode":"ETH","hostip":"127.0.0.1","port":9})"), ZELKAMIS_OK);
    ASSERT_EQ(setTimeout(5), ZELKAMIS_OK);
    EXPECT_NE(readFile(settingsPath()).find("\"timeout\":5"), std::string::npos);
    // The path the library logs has one separator before the name.
    EXPECT_TRUE(logged("] " + dir() + "\\zelkamissetting.json")) << logs();
}

struct SaveCase {
    SaveSituation situation;
    int result;
};

class WindowsSettingsSave : public WindowsLibraryFixture, public ::testing::WithParamInterface<SaveCase>
{
};

// A setter saves the whole document or, refused, leaves the file as it was; either
// way nothing is left beside it.
TEST_P(WindowsSettingsSave, SavesTheWholeDocumentOrNothing)
{
    setLogPath("");
    ASSERT_EQ(initialization(R"({"mode":"ETH","hostip":"10.0.0.5","port":8000})"), ZELKAMIS_OK);
    const std::string before = readFile(settingsPath());
    ArrangedSave arranged(GetParam().situation, dir(), "zelkamissetting.json");
    if (!arranged.skipReason().empty())
        GTEST_SKIP() << arranged.skipReason();

    const std::string shopName(60000, 'n');
    EXPECT_EQ(setOther("shopName", shopName.c_str()), GetParam().result);
    const std::string saved
        = R"({"hostip":"10.0.0.5","mode":"ETH","port":8000,"shopName":")" + shopName + "\"}\n";
    EXPECT_EQ(readFile(arranged.contentPath()), GetParam().result == ZELKAMIS_OK ? saved : before);
    arranged.expectFolderKept();
}

INSTANTIATE_TEST_SUITE_P(Situations, WindowsSettingsSave,
    ::testing::Values(SaveCase { SaveSituation::Plain, ZELKAMIS_OK },
        SaveCase { SaveSituation::ReadOnlyFile, ZELKAMIS_ERR_NOT_SAVED },
        SaveCase { SaveSituation::FolderTakesNoNewFiles, ZELKAMIS_OK },
        SaveCase { SaveSituation::ThroughSymbolicLink, ZELKAMIS_OK }),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return nameOf(info.param.situation); });

} // namespace
