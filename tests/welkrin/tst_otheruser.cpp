// The key file and data files written by an unprivileged user, the way a till runs the
// library: a file the user may write is written even where its folder is not
// writable, and keeps its mode and owner; a file the user may not write is refused
// and left alone.
#include "helperprocess.h"
#include "support/fileformat.h"

#include "welkrin/welkrin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using welkrintest::decipherFromHex;
using welkrintest::untilFirstZero;

// The JSON in the formatted, tab-indented form the library writes; it is enciphered as the old key
// file.
constexpr char kOldKeyFileJson[] = "{\n\t\"tusn\":\t\"OLD\"\n}";

std::string readWhole(const fs::path& path)
{
    // Binary mode keeps every byte as stored.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FileState {
    std::string content;
    mode_t mode = 0;
    uid_t uid = 0;
    bool operator==(const FileState& other) const
    {
        return content == other.content && mode == other.mode && uid == other.uid;
    }
};

FileState stateOf(const fs::path& path)
{
    struct stat info {
    };
    // A missing file gives an empty state with mode 0 and uid 0.
    if (stat(path.c_str(), &info) != 0)
        return {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type.
    return { readWhole(path), info.st_mode & 07777, info.st_uid };
}

class WelkrinOtherUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // chown and switching to another user both need root, so the test is skipped otherwise.
        if (!runsAsRoot())
            GTEST_SKIP() << "switching to another user needs root";
        std::string pattern = (fs::temp_directory_path() / "welkrin-user-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern becomes the created path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_base = pattern;
        m_folder = m_base / "store";
        // mkdtemp creates the directory with mode 0700; 0755 lets nobody reach the store folder
        // inside it.
        ASSERT_EQ(chmod(m_base.c_str(), 0755), 0);
        fs::create_directory(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }

    // Owner and mode of the folder and of a file written with content; root is uid 0.
    void prepare(uid_t folderOwner, const fs::path& file, uid_t fileOwner, mode_t fileMode,
        const std::string& content) const
    {
        // The folder is owned by folderOwner with mode 0755, so only that owner may create files
        // in it.
        ASSERT_EQ(chown(m_folder.c_str(), folderOwner, folderOwner), 0);
        ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
        // The temporary stream is closed at the end of this statement, before chown and chmod act
        // on the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        ASSERT_EQ(chown(file.c_str(), fileOwner, fileOwner), 0);
        ASSERT_EQ(chmod(file.c_str(), fileMode), 0);
    }

    HelperRun runAsNobody(const std::vector<std::string>& commands) const
    {
        std::vector<std::string> args = { m_folder.string() };
        args.insert(args.end(), commands.begin(), commands.end());
        // The folder comes first in the helper's arguments, then the commands; the child becomes
        // nobody before it runs WELKRIN_CALLER.
        return runHelper(WELKRIN_CALLER, args, [] { return becomeUser(kNobodyUid, kNobodyGid); });
    }

    fs::path keyFile() const { return m_folder / "security.dll"; }
    fs::path dataFile() const { return m_folder / "note.dat"; }

    fs::path m_base;
    fs::path m_folder;
};

TEST_F(WelkrinOtherUser, WritableFilesInAFolderOfAnotherUser)
{
    const struct {
        const char* name;
        uid_t folderOwner;
        uid_t fileOwner;
        mode_t fileMode;
    } cases[] = {
        { "files of another user, writable by all", 0, 0, 0666 },
        { "own files in a folder of another user", 0, kNobodyUid, 0640 },
        { "files of another user in an own folder", kNobodyUid, 0, 0666 },
    };
    // In the first two cases nobody cannot create files in the root-owned folder, so the writes
    // must go into the existing files. In the third, nobody owns the folder but not the files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(
            c.folderOwner, keyFile(), c.fileOwner, c.fileMode, welkrintest::encipherToHex(kOldKeyFileJson));
        prepare(c.folderOwner, dataFile(), c.fileOwner, c.fileMode, "0000");

        const HelperRun run
            = runAsNobody({ "setTusn", "T1000-0042", "saveEncrpyData", dataFile().string(), "hello" });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(helperValue(run.output, "setTusn"), "0");
        EXPECT_EQ(helperValue(run.output, "saveEncrpyData"), "0");

        // The new key file holds only the new TUSN, printed in the same formatted form.
        EXPECT_EQ(untilFirstZero(decipherFromHex(readWhole(keyFile()))), "{\n\t\"tusn\":\t\"T1000-0042\"\n}");
        // Only the first four characters are compared: they change from "0000" to "0005" for the
        // five-character "hello".
        EXPECT_EQ(readWhole(dataFile()).substr(0, 4), "0005");
        for (const fs::path& file : { keyFile(), dataFile() }) {
            const FileState after = stateOf(file);
            // Mode and owner are the ones prepared; a file newly created by nobody would carry
            // nobody's uid.
            EXPECT_EQ(after.mode, c.fileMode) << file;
            EXPECT_EQ(after.uid, c.fileOwner) << file;
        }
        // Exactly the two files remain, so no extra file was left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);
    }
}

TEST_F(WelkrinOtherUser, FilesTheUserMayNotWriteAreLeftAlone)
{
    const struct {
        const char* name;
        uid_t folderOwner;
        uid_t fileOwner;
        mode_t fileMode;
    } cases[] = {
        { "read-only files in an own folder", kNobodyUid, kNobodyUid, 0444 },
        { "files and folder of another user", 0, 0, 0644 },
    };
    // In the first case nobody owns the folder and could put a new file in place of the read-only
    // one. The library must still refuse, because the file itself is not writable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(
            c.folderOwner, keyFile(), c.fileOwner, c.fileMode, welkrintest::encipherToHex(kOldKeyFileJson));
        prepare(c.folderOwner, dataFile(), c.fileOwner, c.fileMode, "0000");
        const FileState keyBefore = stateOf(keyFile());
        const FileState dataBefore = stateOf(dataFile());

        const HelperRun run
            = runAsNobody({ "setTusn", "T1000-0042", "saveEncrpyData", dataFile().string(), "hello" });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Both calls are refused with FILE_NOT_OPENED.
        EXPECT_EQ(helperValue(run.output, "setTusn"), std::to_string(WELKRIN_FILE_NOT_OPENED));
        EXPECT_EQ(helperValue(run.output, "saveEncrpyData"), std::to_string(WELKRIN_FILE_NOT_OPENED));
        // Content, mode and owner are unchanged, so the file was neither rewritten nor replaced.
        EXPECT_TRUE(stateOf(keyFile()) == keyBefore);
        EXPECT_TRUE(stateOf(dataFile()) == dataBefore);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);
    }
}

} // namespace
