/*
 * Gives each test a fresh directory under the system temp folder, registered with setSecurityPath
 * in SetUp and removed with its contents in TearDown. The key-file helpers work on "security.dll"
 * in that directory, and keyFileJson chains readFile, decipherFromHex and untilFirstZero.
 */
#include "securitydirfixture.h"

#include "fileformat.h"

#include "welkrin/welkrin.h"

#include <fstream>
#include <iterator>
#include <random>

namespace welkrintest
{

void SecurityDirFixture::SetUp()
{
    std::random_device random;
    std::error_code error;
    // Tries up to 100 random names; create_directory returns false for a name that already exists,
    // so a collision just tries another, and error keeps the last failure for the message.
    for (int attempt = 0; attempt < 100 && m_dir.empty(); ++attempt) {
        const std::filesystem::path candidate
            = std::filesystem::temp_directory_path() / ("welkrin-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, error))
            m_dir = candidate;
    }
    ASSERT_FALSE(m_dir.empty()) << error.message();
    // If the library refuses the path, the test stops before its body runs.
    ASSERT_EQ(setSecurityPath(m_dir.string().c_str()), WELKRIN_OK);
}

void SecurityDirFixture::TearDown()
{
    std::error_code ignored;
    // Owner permissions come back first so that remove_all can enter and empty the directory even
    // if a test narrowed them; errors are ignored.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_dir, ignored);
}

std::filesystem::path SecurityDirFixture::keyFilePath() const
{
    return m_dir / "security.dll";
}

std::string SecurityDirFixture::keyFileContent() const
{
    return readFile(keyFilePath());
}

void SecurityDirFixture::writeKeyFile(const std::string& content) const
{
    writeFile(keyFilePath(), content);
}

std::string SecurityDirFixture::keyFileJson() const
{
    return untilFirstZero(decipherFromHex(keyFileContent()));
}

std::string SecurityDirFixture::readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // EXPECT rather than ASSERT: a missing file records a failure and returns an empty string.
    EXPECT_TRUE(in.is_open()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SecurityDirFixture::writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // ASSERT here only leaves this void helper early; the calling test continues.
    ASSERT_TRUE(out.is_open()) << path;
    out << content;
}

} // namespace welkrintest
