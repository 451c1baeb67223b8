// The key file and a data file saved over an existing file in each state it can be
// in on Windows: saved whole or, refused, left as it was, with nothing beside it.
#include "support/savesituation.h"
#include "support/securitydirfixture.h"

#include "welkrin/welkrin.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace
{

using welkrintest::SecurityDirFixture;

struct SaveCase {
    SaveSituation situation;
    int result;
};

class WelkrinFileSave : public SecurityDirFixture, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(WelkrinFileSave, KeyFileIsSavedWholeOrKept)
{
    ASSERT_EQ(setTusn("T0"), WELKRIN_OK);
    const std::string before = keyFileContent();
    ArrangedSave arranged(GetParam().situation, m_dir.string(), keyFilePath().filename().string());
    if (!arranged.skipReason().empty())
        GTEST_SKIP() << arranged.skipReason();

    const std::string tusn(WELKRIN_TUSN_BUFFER_SIZE - 1, 't');
    EXPECT_EQ(setTusn(tusn.c_str()), GetParam().result);
    char out[WELKRIN_TUSN_BUFFER_SIZE] = {};
    ASSERT_EQ(getTusn(out), WELKRIN_OK);
    if (GetParam().result == WELKRIN_OK) {
        EXPECT_EQ(out, tusn);
    } else {
        EXPECT_STREQ(out, "T0");
        EXPECT_EQ(readFile(arranged.contentPath()), before);
    }
    arranged.expectFolderKept();
}

TEST_P(WelkrinFileSave, DataFileIsSavedWholeOrKept)
{
    const std::string path = (m_dir / "data.bin").string();
    ASSERT_EQ(saveEncrpyData(path.c_str(), "first"), WELKRIN_OK);
    const std::string before = readFile(path);
    ArrangedSave arranged(GetParam().situation, m_dir.string(), "data.bin");
    if (!arranged.skipReason().empty())
        GTEST_SKIP() << arranged.skipReason();

    const std::string text(WELKRIN_DATA_TEXT_MAX, 'd');
    EXPECT_EQ(saveEncrpyData(path.c_str(), text.c_str()), GetParam().result);
    std::string out(WELKRIN_DATA_TEXT_MAX, '\0');
    if (GetParam().result == WELKRIN_OK) {
        ASSERT_EQ(getEncrpyData(path.c_str(), out.data()), WELKRIN_DATA_TEXT_MAX);
        EXPECT_EQ(out, text);
    } else {
        EXPECT_EQ(readFile(arranged.contentPath()), before);
    }
    arranged.expectFolderKept();
}

INSTANTIATE_TEST_SUITE_P(Situations, WelkrinFileSave,
    ::testing::Values(SaveCase { SaveSituation::Plain, WELKRIN_OK },
        SaveCase { SaveSituation::ReadOnlyFile, WELKRIN_FILE_NOT_OPENED },
        SaveCase { SaveSituation::FolderTakesNoNewFiles, WELKRIN_OK },
        SaveCase { SaveSituation::ThroughSymbolicLink, WELKRIN_OK }),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return nameOf(info.param.situation); });

class WelkrinLongestFileName : public SecurityDirFixture
{
};

// A file whose path is as long as narrow-character paths may be leaves no room for
// a temporary name beside it: a new one cannot be made, an existing one is rewritten
// in place, growing and shrinking, and nothing is left beside it.
TEST_F(WelkrinLongestFileName, IsRewrittenInPlace)
{
    const std::string folder = m_dir.string() + "\\";
    const std::string path = folder + std::string(MAX_PATH - 1 - folder.size(), 'd');
    EXPECT_EQ(saveEncrpyData(path.c_str(), "first"), WELKRIN_FILE_NOT_OPENED);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));

    writeFile(path, "old");
    for (const std::string& text : { std::string(WELKRIN_DATA_TEXT_MAX, 'd'), std::string("short") }) {
        SCOPED_TRACE(text.size());
        ASSERT_EQ(saveEncrpyData(path.c_str(), text.c_str()), WELKRIN_OK);
        std::string out(text.size(), '\0');
        EXPECT_EQ(getEncrpyData(path.c_str(), out.data()), static_cast<int>(text.size()));
        EXPECT_EQ(out, text);
    }
    // The length field and one block of eight bytes, as hexadecimal text.
    EXPECT_EQ(std::filesystem::file_size(path), 4u + 2 * 8);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
}

} // namespace
