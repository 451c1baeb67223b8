// Saving the settings as an unprivileged user, the way a till runs the library: a
// save that cannot happen is reported and leaves every file as it was, a settings file
// that cannot be read is never stood in for by the working directory's, and a save
// that can happen keeps the file's mode and owner.
#include "helperprocess.h"
#include "tempdir.h"
#include "zelkamisdll.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Written as the settings file before each case. A failed save must leave exactly these bytes, and
// the successful saves below keep its charset while replacing its mode.
constexpr char kOriginal[] = "{\"charset\":\"gbk\",\"mode\":\"COM3\"}\n";
// What the caller's working directory holds; the library may never use it in place of
// a settings file that exists.
constexpr char kWorkDirSettings[] = R"({"mode":"COM1","device":"/dev/no-such-tty"})";

enum class Owner { Root, Nobody };

// Snapshot of the settings file, compared before and after a run. A missing file yields empty
// content, mode 0 and uid 0, so a file that is absent both times compares equal.
struct FileState {
    std::string content;
    mode_t mode = 0;
    uid_t uid = 0;
};

void setOwnerAndMode(const std::string& path, Owner owner, mode_t mode)
{
    const uid_t uid = owner == Owner::Nobody ? kNobodyUid : 0;
    const gid_t gid = owner == Owner::Nobody ? kNobodyGid : 0;
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

FileState stateOf(const std::string& path)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // The 07777 mask drops the file type bits and keeps the permissions plus the setuid, setgid
    // and sticky bits, so a 0444 file compares equal to 0444.
    return { readFile(path), info.st_mode & 07777, info.st_uid };
}

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

class ZelkamisSettingsSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!runsAsRoot())
            GTEST_SKIP() << "switching to another user needs root";
        // The base stays root's with 0755, so the helper running as nobody can reach the
        // subdirectories but cannot create anything beside them.
        setOwnerAndMode(base.path(), Owner::Root, 0755);
        for (const std::string& dir : { settingsDir, logDir, workDir }) {
            fs::create_directory(dir);
            setOwnerAndMode(dir, Owner::Nobody, 0755);
        }
    }

    // Runs the caller program as nobody, in its own empty working directory.
    HelperRun runAsNobody(const std::vector<std::string>& commands)
    {
        std::vector<std::string> args = { settingsDir, logDir };
        args.insert(args.end(), commands.begin(), commands.end());
        const std::string cwd = workDir;
        // The working directory is entered first, while still root. The switch to nobody runs only
        // if chdir succeeded.
        return runHelper(ZELKAMISDLL_CALLER, args,
            [&cwd] { return ::chdir(cwd.c_str()) == 0 && becomeUser(kNobodyUid, kNobodyGid); });
    }

    std::string settingsFile() const { return settingsDir + "/zelkamissetting.json"; }

    // base is declared before the three paths so that it is constructed first: member initialisers
    // run in declaration order, and the paths are derived from it.
    TempDir base;
    const std::string settingsDir = base.file("settings");
    const std::string logDir = base.file("logs");
    const std::string workDir = base.file("work");
};

TEST_F(ZelkamisSettingsSaveTest, SavesThatCannotHappenAreReportedAndChangeNothing)
{
    // Each case sets up a folder and file through which nobody cannot save. Mode 0200 is writable
    // but unreadable: setters then report ZELKAMIS_ERR_SETTINGS and a transaction reports
    // ZELKAMIS_ERR_NOT_CONFIGURED.
    const struct {
        const char* name;
        Owner folderOwner;
        bool fileExists;
        Owner fileOwner;
        mode_t fileMode;
        std::vector<std::string> call;
        int expected;
    } cases[] = {
        { "folder and file of another user", Owner::Root, true, Owner::Root, 0644,
            { "setEthernet", "10.0.0.5", "8000" }, ZELKAMIS_ERR_NOT_SAVED },
        { "read-only file in a writable folder", Owner::Nobody, true, Owner::Nobody, 0444,
            { "setEthernet", "10.0.0.5", "8000" }, ZELKAMIS_ERR_NOT_SAVED },
        { "new file in a folder of another user", Owner::Root, false, Owner::Root, 0,
            { "initialization", R"({"mode":"COM3"})" }, ZELKAMIS_ERR_NOT_SAVED },
        { "initialization over a read-only file", Owner::Nobody, true, Owner::Nobody, 0444,
            { "initialization", R"({"mode":"COM3"})" }, ZELKAMIS_ERR_NOT_SAVED },
        // Writable but not readable: the working directory's file must not stand in.
        { "setter on a file that cannot be read", Owner::Nobody, true, Owner::Nobody, 0200,
            { "setOther", "k", "v" }, ZELKAMIS_ERR_SETTINGS },
        { "transaction on a file that cannot be read", Owner::Nobody, true, Owner::Nobody, 0200,
            { "doTransaction", "{}" }, ZELKAMIS_ERR_NOT_CONFIGURED },
    };
    // Written once, before any case, and checked unchanged after each one, so a case that read or
    // rewrote it is caught.
    writeFile(workDir + "/zelkamissetting.json", kWorkDirSettings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs and any earlier settings file are removed so that the log check and the file state
        // belong to this case alone.
        removeLogs(logDir);
        fs::remove(settingsFile());
        setOwnerAndMode(settingsDir, c.folderOwner, 0755);
        if (c.fileExists) {
            writeFile(settingsFile(), kOriginal);
            setOwnerAndMode(settingsFile(), c.fileOwner, c.fileMode);
        }
        const FileState before = stateOf(settingsFile());

        const HelperRun run = runAsNobody(c.call);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(helperValue(run.output, c.call[0]), std::to_string(c.expected));

        const FileState after = stateOf(settingsFile());
        EXPECT_EQ(after.content, before.content);
        EXPECT_EQ(after.mode, before.mode);
        // Only the settings file itself may remain in the folder, or nothing when the case started
        // without one; no temporary or backup file may be left behind.
        EXPECT_EQ(namesIn(settingsDir).size(), c.fileExists ? 1u : 0u) << "nothing left beside it";
        EXPECT_EQ(namesIn(workDir), std::vector<std::string> { "zelkamissetting.json" });
        EXPECT_EQ(readFile(workDir + "/zelkamissetting.json"), kWorkDirSettings)
            << "nothing written into the working directory";
        // Every refused save must also leave the library's message about failing to open the
        // settings file in the log.
        EXPECT_NE(readLogs(logDir).find("打开配置文件(zelkamissetting.json)失败!"), std::string::npos);
    }
}

TEST_F(ZelkamisSettingsSaveTest, SavesKeepTheModeAndTheOwnerOfTheFile)
{
    // In the first case nobody cannot create files in the folder, so the save must write through
    // the existing file. In the second it could create one, yet the uid check requires the file to
    // stay root's.
    const struct {
        const char* name;
        Owner folderOwner;
        mode_t folderMode;
        Owner fileOwner;
        mode_t fileMode;
    } cases[] = {
        { "writable file in a folder of another user", Owner::Root, 0755, Owner::Root, 0666 },
        { "file of another user in a writable folder", Owner::Root, 0777, Owner::Root, 0666 },
        { "own file with a narrow mode", Owner::Nobody, 0755, Owner::Nobody, 0600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setOwnerAndMode(settingsDir, c.folderOwner, c.folderMode);
        writeFile(settingsFile(), kOriginal);
        setOwnerAndMode(settingsFile(), c.fileOwner, c.fileMode);

        // Two saves in one process: setEthernet switches the mode to ETH and stores the address,
        // then setOther adds a key to what the first save left.
        const HelperRun run = runAsNobody({ "setEthernet", "10.0.0.5", "8000", "setOther", "shop", "7" });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(helperValue(run.output, "setEthernet"), "0");
        EXPECT_EQ(helperValue(run.output, "setOther"), "0") << "the second save reads what the first wrote";

        const FileState after = stateOf(settingsFile());
        // The saved JSON has its keys in sorted order, the port as a number and the setOther value
        // as a string.
        EXPECT_EQ(after.content,
            "{\"charset\":\"gbk\",\"hostip\":\"10.0.0.5\",\"mode\":\"ETH\",\"port\":8000,\"shop\":\"7\"}\n");
        EXPECT_EQ(after.mode, c.fileMode);
        EXPECT_EQ(after.uid, c.fileOwner == Owner::Nobody ? kNobodyUid : 0u);
        EXPECT_EQ(namesIn(settingsDir).size(), 1u);
        EXPECT_TRUE(namesIn(workDir).empty());
    }
}

TEST_F(ZelkamisSettingsSaveTest, ANewFileIsCreatedWhereTheFolderAllows)
{
    // The settings folder belongs to nobody with mode 0755 from SetUp and holds no file, so this
    // initialization has to create one, which ends up 0644 and owned by nobody.
    const HelperRun run
        = runAsNobody({ "initialization", R"({"mode":"ETH","hostip":"10.0.0.5","port":8000})" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(helperValue(run.output, "initialization"), "0");
    const FileState created = stateOf(settingsFile());
    EXPECT_EQ(created.content, "{\"hostip\":\"10.0.0.5\",\"mode\":\"ETH\",\"port\":8000}\n");
    EXPECT_EQ(created.mode, 0644u);
    EXPECT_EQ(created.uid, kNobodyUid);
}

} // namespace
