/*
 * Tests the settings file zelkamissetting.json and the exported functions around it. Setters only
 * update an existing, loadable file: they keep its other keys and rewrite it as compact JSON with
 * sorted keys and a line feed. A file that is missing, unreadable, not an object, over the size
 * limit or nested too deeply counts as missing, and doTransaction then reports not configured.
 * Further tests cover writing through links, the settings folder taking precedence over the
 * current one, the log file name, the version string and the checks of initialization. Each test
 * starts from a cleared log.
 */
#include "libraryfixture.h"
#include "settingsfile.h"
#include "utils.h"
#include "zelkamisdll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

namespace
{

namespace fs = std::filesystem;

class ZelkamisSettingsTest : public LibraryFixture
{
};

TEST_F(ZelkamisSettingsTest, SettersNeverCreateTheFile)
{
    // Every setter, each with a valid argument, so only the missing file can make it fail.
    const std::vector<std::pair<const char*, std::function<int()>>> setters = {
        { "setCOM", [] { return setCOM("COM3"); } },
        { "setEthernet", [] { return setEthernet("127.0.0.1", 8000); } },
        { "setBluetooth", [] { return setBluetooth("00:11:22:33:44:55"); } },
        { "setCharset", [] { return setCharset("gbk"); } },
        { "setTimeout", [] { return setTimeout(30); } },
        { "setOther", [] { return setOther("shop", "1"); } },
    };
    for (const auto& [name, call] : setters) {
        SCOPED_TRACE(name);
        // Each setter fails with -1 and creates the file neither in the settings folder nor in the
        // current one.
        EXPECT_EQ(call(), -1);
        EXPECT_FALSE(fs::exists(settingsPath()));
        EXPECT_FALSE(fs::exists(workDir.file("zelkamissetting.json")));
    }
    EXPECT_NE(logs().find("打开配置文件(zelkamissetting.json)失败!"), std::string::npos);
}

// A rejected name leaves the file byte for byte as it was, while an accepted one rewrites it in
// compact form.
TEST_F(ZelkamisSettingsTest, SetComAcceptsOnlyComNames)
{
    writeSettings(R"({"mode":"ETH"})");
    EXPECT_EQ(setCOM("LPT1"), -1);
    EXPECT_NE(logs().find("[zelkamisdll:"), std::string::npos);
    EXPECT_NE(logs().find("入参comName格式错误!"), std::string::npos);
    EXPECT_EQ(readFile(settingsPath()), R"({"mode":"ETH"})");

    EXPECT_EQ(setCOM("COM12"), 0);
    EXPECT_EQ(readFile(settingsPath()), "{\"mode\":\"COM12\"}\n");
}

// The port is saved as a JSON number and keys come out sorted; the folder scan then checks that no
// temporary file is left beside the settings, apart from log files.
TEST_F(ZelkamisSettingsTest, SetEthernetKeepsOtherKeysAndStoresThePortAsNumber)
{
    writeSettings(R"({"mode":"COM3","charset":"gbk","timeout":30})");
    EXPECT_EQ(setEthernet("10.0.0.5", 8000), 0);
    EXPECT_EQ(readFile(settingsPath()),
        "{\"charset\":\"gbk\",\"hostip\":\"10.0.0.5\",\"mode\":\"ETH\",\"port\":8000,\"timeout\":30}\n");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().filename() == "zelkamissetting.json"
            || entry.path().filename().string().rfind("dllLog", 0) == 0)
            << "left behind: " << entry.path();
}

// setBluetooth also sets mode to BT. setOther stores its value as a string, overwriting the
// numeric timeout, and getJsonInt still reads "30" as 30.
TEST_F(ZelkamisSettingsTest, OtherSettersStoreTheirKeys)
{
    writeSettings("{}");
    EXPECT_EQ(setBluetooth("00:11:22:33:44:55"), 0);
    EXPECT_EQ(setCharset("utf-8"), 0);
    EXPECT_EQ(setTimeout(-4), 0);
    EXPECT_EQ(setOther("timeout", "30"), 0);
    EXPECT_EQ(readFile(settingsPath()),
        "{\"charset\":\"utf-8\",\"mac\":\"00:11:22:33:44:55\",\"mode\":\"BT\",\"timeout\":\"30\"}\n");
    const std::optional<Json::Value> settings = loadSetting();
    ASSERT_TRUE(settings);
    EXPECT_EQ(getJsonInt(*settings, "timeout"), 30);
}

// Each unusable file stays unchanged after a failed setter, and a transaction then finds no
// settings.
TEST_F(ZelkamisSettingsTest, UnusableFilesCountAsMissing)
{
    const struct {
        const char* name;
        std::string content;
        const char* logged;
    } cases[] = {
        { "empty file", "", "读取配置文件(zelkamissetting.json" },
        { "not JSON", "mode=ETH", "配置文件入参转换json格式失败!" },
        { "bare zero", "0", "配置文件入参转换json格式后数据为空" },
        { "over the size limit",
            R"({"mode":"ETH","shop":")" + std::string(ZELKAMIS_MAX_SETTINGS_BYTES, 'x') + "\"}",
            "settings file larger than 65536 bytes" },
        { "nested too deep", std::string(1023, '['), "json nested deeper than 64 levels" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLogs();
        writeSettings(c.content);
        EXPECT_EQ(setCharset("gbk"), -1);
        EXPECT_EQ(readFile(settingsPath()), c.content);
        EXPECT_NE(logs().find(c.logged), std::string::npos) << logs();
        std::vector<char> result(ZELKAMIS_RESULT_CAPACITY);
        EXPECT_EQ(doTransaction("{}", result.data()), ZELKAMIS_ERR_NOT_CONFIGURED);
    }
}

// A document of the given size in compact form: {"mode":"ETH","shop":"xx..."} and a line feed.
std::string compactDocumentOfSize(std::size_t size)
{
    // The frame is 25 bytes. Dropping its last three and appending the x's, then the quote, brace
    // and line feed, gives exactly size bytes, so size must be at least 25.
    const std::string frame = "{\"mode\":\"ETH\",\"shop\":\"\"}\n";
    return frame.substr(0, frame.size() - 3) + std::string(size - frame.size(), 'x') + "\"}\n";
}

TEST_F(ZelkamisSettingsTest, FilesAreReadWholeUpToTheLimitAndNeverWrittenPastIt)
{
    const std::size_t limit = ZELKAMIS_MAX_SETTINGS_BYTES;
    // Pads the document to exactly the limit; one more space puts it over.
    const std::string padding(limit - std::string(R"({"mode":"ETH"})").size(), ' ');
    const struct {
        const char* name;
        std::string before;
        std::function<int()> call;
        int expected;
        bool changed;
    } cases[] = {
        { "file of the limit", R"({"mode":"ETH"})" + padding, [] { return setCharset("gbk"); }, 0, true },
        { "file over the limit", R"({"mode":"ETH"})" + padding + " ", [] { return setCharset("gbk"); }, -1,
            false },
        { "setter reaching the limit", R"({"mode":"ETH"})",
            [&] { return setOther("shop", std::string(limit - 25, 'x').c_str()); }, 0, true },
        { "setter passing the limit", R"({"mode":"ETH"})",
            [&] { return setOther("shop", std::string(limit - 24, 'x').c_str()); },
            ZELKAMIS_ERR_SETTINGS_TOO_LARGE, false },
        { "initialization passing the limit", R"({"mode":"ETH"})",
            [&] { return initialization(compactDocumentOfSize(limit + 1).c_str()); },
            ZELKAMIS_ERR_SETTINGS_TOO_LARGE, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.before);
        EXPECT_EQ(c.call(), c.expected);
        // The file counts as changed only where the call succeeded.
        EXPECT_EQ(readFile(settingsPath()) != c.before, c.changed);
        // Whatever was saved can be read again.
        EXPECT_EQ(loadSetting().has_value(), c.expected != -1);
    }
    // Checks the arithmetic behind the limit - 25 used above.
    EXPECT_EQ(compactDocumentOfSize(limit).size(), limit);
    writeSettings(R"({"mode":"ETH"})");
    ASSERT_EQ(setOther("shop", std::string(limit - 25, 'x').c_str()), 0);
    EXPECT_EQ(readFile(settingsPath()), compactDocumentOfSize(limit));
    // The refusal was logged by the "setter passing the limit" case, because logs are not cleared
    // between cases.
    EXPECT_TRUE(logged("settings larger than 65536 bytes, not saved"));
}

TEST_F(ZelkamisSettingsTest, ModeratelyNestedSettingsStillLoad)
{
    // 60 nested arrays inside the top object stay below the 64-level limit.
    writeSettings(R"({"mode":"ETH","extra":)" + std::string(60, '[') + std::string(60, ']') + "}");
    EXPECT_EQ(setCharset("gbk"), 0);
    EXPECT_FALSE(logged("json nested deeper"));
}

// Saving rewrites the link's target in place: the link stays a link, the target keeps mode 0640,
// and nothing else is left in the target's folder.
TEST_F(ZelkamisSettingsTest, SavingKeepsALinkAndTheFileMode)
{
    TempDir elsewhere;
    const std::string target = elsewhere.file("shared-settings.json");
    writeFile(target, R"({"mode":"COM3"})");
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink(target, settingsPath());

    EXPECT_EQ(setCharset("gbk"), 0);
    EXPECT_TRUE(fs::is_symlink(settingsPath()));
    EXPECT_EQ(readFile(target), "{\"charset\":\"gbk\",\"mode\":\"COM3\"}\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1)
        << "no temporary file left beside the target";
}

TEST_F(ZelkamisSettingsTest, SettingsDirectoryFirstThenTheCurrentDirectory)
{
    // Only the current folder has a file, so it is the one read.
    writeFile(workDir.file("zelkamissetting.json"), R"({"mode":"COM1"})");
    EXPECT_EQ(setCharset("gbk"), 0); // found in the current directory ...
    EXPECT_EQ(
        readFile(settingsPath()), "{\"charset\":\"gbk\",\"mode\":\"COM1\"}\n"); // ... saved where it belongs

    // Now both folders hold a file, and only the settings folder's copy is read and changed.
    EXPECT_EQ(setTimeout(5), 0); // the settings directory now wins
    EXPECT_EQ(readFile(settingsPath()), "{\"charset\":\"gbk\",\"mode\":\"COM1\",\"timeout\":5}\n");
    EXPECT_EQ(readFile(workDir.file("zelkamissetting.json")), R"({"mode":"COM1"})");

    // setPath logs the new folder.
    setPath(dir.path().c_str());
    EXPECT_NE(logs().find("set dll path:" + dir.path()), std::string::npos);
}

// Settings files that exist but cannot be opened, whoever runs the test: the current
// directory's file stands in only for a missing one.
TEST_F(ZelkamisSettingsTest, OnlyAMissingFileLetsTheCurrentDirectoryIn)
{
    const std::string workDirSettings = R"({"mode":"COM1","device":"/dev/no-such-tty"})";
    writeFile(workDir.file("zelkamissetting.json"), workDirSettings);
    // A link pointing to itself exists but cannot be opened.
    fs::create_symlink(settingsPath(), settingsPath());
    const std::string plainFile = dir.file("plain");
    writeFile(plainFile, "");
    const struct {
        const char* name;
        std::string settingsDir;
    } cases[] = {
        { "a link to itself", dir.path() },
        { "a settings directory that is a file", plainFile },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPath(c.settingsDir.c_str());
        clearLogs();
        // These are open errors, not a missing file, so the setter fails with
        // ZELKAMIS_ERR_SETTINGS instead of falling back to the current folder.
        EXPECT_EQ(setCharset("gbk"), ZELKAMIS_ERR_SETTINGS);
        std::vector<char> result(ZELKAMIS_RESULT_CAPACITY);
        EXPECT_EQ(doTransaction("{}", result.data()), ZELKAMIS_ERR_NOT_CONFIGURED);
        // The log names the path that failed, followed by the reason.
        EXPECT_TRUE(logged("cannot open " + c.settingsDir + "/zelkamissetting.json: ")) << logs();
    }
    EXPECT_TRUE(fs::is_symlink(settingsPath()));
    EXPECT_EQ(readFile(workDir.file("zelkamissetting.json")), workDirSettings);
}

TEST_F(ZelkamisSettingsTest, LogFileNameAndLinePrefix)
{
    // Today's local date, in the form used in log file names.
    const std::string date = [] {
        char text[16];
        const std::time_t now = std::time(nullptr);
        std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
        return std::string(text);
    }();
    // Both with and without a trailing slash, the log lands in the same file.
    for (const std::string& logDir : { dir.path(), dir.path() + "/" }) {
        SCOPED_TRACE(logDir);
        clearLogs();
        setLogPath(logDir.c_str());
        getVersion();
        const std::string content = readFile(dir.file("dllLog" + date + ".txt"));
        // The log must hold just this one line, ending in the version.
        EXPECT_TRUE(std::regex_search(
            content, std::regex(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]\[zelkamisdll:\d+\] 2\.1\.0\.0\n$)")))
            << content;
    }
}

TEST_F(ZelkamisSettingsTest, EmptyLogPathSwitchesLoggingOff)
{
    setLogPath("");
    writeSettings("{}");
    EXPECT_EQ(setCharset("gbk"), 0);
    getVersion();
    EXPECT_EQ(logs(), "");
}

// A nested folder that does not exist cannot be opened, so the entry goes to TMPDIR.
TEST_F(ZelkamisSettingsTest, UnwritableLogDirectoryFallsBackToTheTemporaryDirectory)
{
    TempDir temp;
    ASSERT_EQ(::setenv("TMPDIR", temp.path().c_str(), 1), 0);
    setLogPath((dir.path() + "/missing/sub").c_str());
    getVersion();
    ::unsetenv("TMPDIR");
    EXPECT_NE(readLogs(temp.path()).find("2.1.0.0"), std::string::npos);
}

TEST_F(ZelkamisSettingsTest, VersionComesFromTheBuildAndKeepsItsPointer)
{
    const char* first = getVersion();
    EXPECT_STREQ(first, "2.1.0.0");
    // Repeated calls return the same pointer.
    EXPECT_EQ(getVersion(), first);
}

TEST_F(ZelkamisSettingsTest, InitializationChecksAndStoresTheWholeDocument)
{
    const struct {
        const char* name;
        const char* json;
        int expected;
        const char* logged;
    } cases[] = {
        { "null", nullptr, -2, "init入参为空!" },
        { "not JSON", "mode:ETH", -2, "入参转换json格式失败!" },
        { "bare zero", "0", -2, "入参转换json格式后数据为空" },
        { "array", "[1]", -2, "入参转换json格式后数据为空" },
        { "no mode", "{}", -2, "入参通信方式错误" },
        { "unknown mode", R"({"mode":"USB"})", -2, "入参通信方式错误" },
        { "number mode", R"({"mode":3})", -2, "入参通信方式错误" },
        { "BT without mac", R"({"mode":"BT"})", -2, "蓝牙通信方式mac不能为空!" },
        { "mode too long", nullptr, -2, "入参通信方式错误" },
        { "COM", R"({"mode":"COM3","extra":{"a":1}})", 0, "【setCommuParameter...】" },
        { "ETHX", R"({"mode":"ETHX"})", 0, "【setCommuParameter...】" },
        { "BT", R"({"mode":"BT","mac":"00:11:22:33:44:55"})", 0, "【setCommuParameter...】" },
        { "comments", "// terminal\n{\"mode\":\"ETH\",\"hostip\":\"127.0.0.1\",\"port\":1}", 0,
            "// terminal" },
    };
    // "COM" followed by 123 digits is refused, while 122 digits at the end of this test are
    // accepted, which marks the length limit of the mode.
    const std::string longMode = R"({"mode":"COM)" + std::string(123, '1') + "\"}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLogs();
        // Removing the file before each case lets the existence check show that only a successful
        // call saved the document.
        fs::remove(settingsPath());
        const char* json = std::string(c.name) == "mode too long" ? longMode.c_str() : c.json;
        EXPECT_EQ(initialization(json), c.expected);
        EXPECT_NE(logs().find(c.logged), std::string::npos) << logs();
        EXPECT_EQ(fs::exists(settingsPath()), c.expected == 0);
    }
    const std::string justFits = R"({"mode":"COM)" + std::string(122, '1') + "\"}";
    EXPECT_EQ(initialization(justFits.c_str()), 0);
}

} // namespace
