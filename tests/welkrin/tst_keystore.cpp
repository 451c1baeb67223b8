// The TUSN and the security keys in the enciphered key file.
#include "support/fileformat.h"
#include "support/securitydirfixture.h"

#include "welkrin/welkrin.h"

#include <cjson/cJSON.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using welkrintest::encipherToHex;
using welkrintest::SecurityDirFixture;

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Frees the parsed tree with cJSON_Delete when the pointer goes. The pointer is null when the text
// does not parse.
JsonPtr parse(const std::string& json)
{
    return JsonPtr(cJSON_Parse(json.c_str()), &cJSON_Delete);
}

using Members = std::vector<std::pair<std::string, std::string>>;

// Name and value of every member, in file order, names as stored.
Members membersOf(const std::string& json)
{
    const JsonPtr object = parse(json);
    EXPECT_TRUE(cJSON_IsObject(object.get())) << json;
    Members members;
    const cJSON* member = nullptr;
    // cJSON_ArrayForEach walks an object's members in stored order, which lets the tests check
    // order. A non-string value becomes a marker text so it still holds its place.
    cJSON_ArrayForEach(member, object.get())
        members.emplace_back(member->string, cJSON_IsString(member) ? member->valuestring : "<not a string>");
    return members;
}

class WelkrinKeyStore : public SecurityDirFixture
{
protected:
    std::string tusn()
    {
        // The buffer starts zeroed, so a failed call returns an empty string rather than stack
        // contents; the EXPECT reports the failure.
        char out[WELKRIN_TUSN_BUFFER_SIZE] = {};
        EXPECT_EQ(getTusn(out), WELKRIN_OK);
        return out;
    }

    std::string key(const char* index)
    {
        // Same pattern as tusn(), with the larger key buffer.
        char out[WELKRIN_KEY_BUFFER_SIZE] = {};
        EXPECT_EQ(getSecurityKey(index, out), WELKRIN_OK) << index;
        return out;
    }
};

TEST_F(WelkrinKeyStore, TusnSetWithoutKeyFileIsWrittenEncipheredAndReadBack)
{
    // No key file exists yet, so this first set has to create it.
    ASSERT_EQ(setTusn("T1000-0042"), WELKRIN_OK);
    EXPECT_EQ(tusn(), "T1000-0042");

    const std::string content = keyFileContent();
    // The file is upper-case hex only, and its length is a multiple of 16 characters, that is
    // whole 8-byte DES blocks.
    EXPECT_EQ(content.find_first_not_of("0123456789ABCDEF"), std::string::npos) << content;
    EXPECT_EQ(content.size() % 16, 0u);
    const std::string plain = welkrintest::decipherFromHex(content);
    const std::string json = welkrintest::untilFirstZero(plain);
    // The deciphered text is the JSON followed only by zero bytes, fewer than 8 of them. That is
    // zero padding up to the next block, and none at all when the JSON already ends on a block
    // boundary.
    EXPECT_EQ(plain.find_first_not_of('\0', json.size()), std::string::npos) << "padding is zero bytes";
    EXPECT_LT(plain.size() - json.size(), 8u);
    // A newline in the JSON shows it was printed formatted rather than minified.
    EXPECT_NE(json.find('\n'), std::string::npos) << "printed formatted: " << json;
    EXPECT_EQ(membersOf(json), (Members { { "tusn", "T1000-0042" } }));
}

TEST_F(WelkrinKeyStore, SettingTusnTwiceKeepsOneMemberWithTheSecondValue)
{
    ASSERT_EQ(setTusn("first"), WELKRIN_OK);
    ASSERT_EQ(setTusn("second"), WELKRIN_OK);
    EXPECT_EQ(tusn(), "second");
    // The second set replaces the member instead of adding a second "tusn".
    EXPECT_EQ(membersOf(keyFileJson()), (Members { { "tusn", "second" } }));
}

TEST_F(WelkrinKeyStore, KeysAreKeptByIndexBesideTheTusn)
{
    // Keys are stored as "idx" followed by the index text. New members are appended, which gives
    // the order idx1, tusn, idxmain checked below.
    ASSERT_EQ(setSecurityKey("1", "0123456789ABCDEF0123456789ABCDEF"), WELKRIN_OK);
    ASSERT_EQ(setTusn("T1"), WELKRIN_OK);
    ASSERT_EQ(setSecurityKey("main", "other key"), WELKRIN_OK);

    EXPECT_EQ(key("1"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(key("main"), "other key");
    EXPECT_EQ(tusn(), "T1");
    // A missing key leaves the output buffer exactly as it was.
    char out[WELKRIN_KEY_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(getSecurityKey("2", out), WELKRIN_MEMBER_NOT_FOUND);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(membersOf(keyFileJson()),
        (Members {
            { "idx1", "0123456789ABCDEF0123456789ABCDEF" }, { "tusn", "T1" }, { "idxmain", "other key" } }));
}

TEST_F(WelkrinKeyStore, ForeignMembersAreKeptAndNamesIgnoreLetterCase)
{
    // Lower-case hexadecimal, upper-case names, a member nobody here uses.
    std::string hex = encipherToHex(R"({"TUSN":"old","merchant":"M-7","IDX7":"k7","count":3})");
    // Lower-casing the hex checks that the reader accepts either case, while the writer uses upper
    // case.
    for (char& c : hex)
        c = static_cast<char>(tolower(c));
    writeKeyFile(hex);

    // Lookups ignore letter case: "TUSN" answers getTusn and "IDX7" answers key "7".
    EXPECT_EQ(tusn(), "old");
    EXPECT_EQ(key("7"), "k7");

    ASSERT_EQ(setSecurityKey("1", "k1"), WELKRIN_OK);
    ASSERT_EQ(setTusn("new"), WELKRIN_OK);
    const std::string json = keyFileJson();
    // Untouched foreign members keep their place and spelling, and "count" keeps its non-string
    // value. The new idx1 is appended. The old "TUSN" is removed and "tusn" is appended at the end
    // rather than replaced in place.
    EXPECT_EQ(membersOf(json),
        (Members { { "merchant", "M-7" }, { "IDX7", "k7" }, { "count", "<not a string>" }, { "idx1", "k1" },
            { "tusn", "new" } }));
    // The number survives the rewrite as a number, not as text.
    EXPECT_EQ(cJSON_GetObjectItem(parse(json).get(), "count")->valueint, 3);
}

TEST_F(WelkrinKeyStore, SetReplacesEverySpellingOfTheName)
{
    // Three members that differ only in case. One set must drop all of them and leave a single
    // lower-case member.
    writeKeyFile(encipherToHex(R"({"tusn":"a","Tusn":"b","TUSN":"c"})"));
    ASSERT_EQ(setTusn("d"), WELKRIN_OK);
    EXPECT_EQ(tusn(), "d");
    EXPECT_EQ(membersOf(keyFileJson()), (Members { { "tusn", "d" } }));
}

TEST_F(WelkrinKeyStore, MemberThatIsNotAStringIsNotFound)
{
    // A number and a null under the expected names count as absent, and neither getter writes to
    // out.
    writeKeyFile(encipherToHex(R"({"tusn":12345,"idx1":null})"));
    char out[WELKRIN_KEY_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(getTusn(out), WELKRIN_MEMBER_NOT_FOUND);
    EXPECT_EQ(getSecurityKey("1", out), WELKRIN_MEMBER_NOT_FOUND);
    EXPECT_STREQ(out, "untouched");
}

TEST_F(WelkrinKeyStore, SetLeavesOnlyTheKeyFileBehind)
{
    ASSERT_EQ(setTusn("T1"), WELKRIN_OK);
    ASSERT_EQ(setSecurityKey("1", "k1"), WELKRIN_OK);
    std::set<std::string> names;
    // After two sets the directory holds only security.dll, so no extra file, such as a temporary
    // copy, is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string> { "security.dll" });
}

TEST_F(WelkrinKeyStore, MissingKeyFile)
{
    char out[WELKRIN_KEY_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(getTusn(out), WELKRIN_FILE_NOT_OPENED);
    EXPECT_EQ(getSecurityKey("1", out), WELKRIN_FILE_NOT_OPENED);
    EXPECT_STREQ(out, "untouched");
}

TEST_F(WelkrinKeyStore, KeyFileInADirectoryThatDoesNotExist)
{
    // A path to a missing directory is accepted. The failure only appears when a file is opened,
    // and the setters do not create the directory.
    ASSERT_EQ(setSecurityPath((m_dir / "missing").string().c_str()), WELKRIN_OK);
    EXPECT_EQ(setTusn("T1"), WELKRIN_FILE_NOT_OPENED);
    EXPECT_EQ(setSecurityKey("1", "k1"), WELKRIN_FILE_NOT_OPENED);
    char out[WELKRIN_TUSN_BUFFER_SIZE];
    EXPECT_EQ(getTusn(out), WELKRIN_FILE_NOT_OPENED);
}

TEST_F(WelkrinKeyStore, EmptyKeyFileIsRefusedAndKept)
{
    // A zero-length file is kept apart from a missing one. It has its own code, and the setters
    // refuse to overwrite it.
    writeKeyFile("");
    char out[WELKRIN_KEY_BUFFER_SIZE];
    EXPECT_EQ(getTusn(out), WELKRIN_KEY_FILE_EMPTY);
    EXPECT_EQ(getSecurityKey("1", out), WELKRIN_KEY_FILE_EMPTY);
    EXPECT_EQ(setTusn("T1"), WELKRIN_KEY_FILE_EMPTY);
    EXPECT_EQ(setSecurityKey("1", "k1"), WELKRIN_KEY_FILE_EMPTY);
    EXPECT_EQ(keyFileContent(), "");
}

TEST_F(WelkrinKeyStore, KeyFileThatCannotBeOpenedIsNotReplaced)
{
    // A link to itself exists but never opens, whoever runs the test.
    std::error_code error;
    // The error_code overload does not throw, so platforms without symbolic links skip the test
    // instead.
    std::filesystem::create_symlink("security.dll", keyFilePath(), error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();

    EXPECT_EQ(setTusn("T1"), WELKRIN_FILE_NOT_OPENED);
    EXPECT_EQ(setSecurityKey("1", "k1"), WELKRIN_FILE_NOT_OPENED);
    char out[WELKRIN_TUSN_BUFFER_SIZE];
    EXPECT_EQ(getTusn(out), WELKRIN_FILE_NOT_OPENED);
    // The link is still there, so the failed setters did not replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(keyFilePath()));
}

// Contents that do not decipher into a JSON object: getters find nothing,
// setters refuse to touch the file.
struct KeyFileContent {
    const char* name;
    std::string content;
};

void PrintTo(const KeyFileContent& file, std::ostream* out)
{
    *out << file.name;
}

// Runs the getter and setter checks once for each bad content listed in the instantiation below.
class WelkrinUndecipherableKeyFile : public WelkrinKeyStore,
                                     public ::testing::WithParamInterface<KeyFileContent>
{
};

TEST_P(WelkrinUndecipherableKeyFile, GettersFindNothingAndSettersKeepTheFile)
{
    writeKeyFile(GetParam().content);
    char out[WELKRIN_KEY_BUFFER_SIZE] = "untouched";
    // Getters report unreadable content as MEMBER_NOT_FOUND, setters as KEY_FILE_NOT_JSON, and the
    // file's bytes stay unchanged.
    EXPECT_EQ(getTusn(out), WELKRIN_MEMBER_NOT_FOUND);
    EXPECT_EQ(getSecurityKey("1", out), WELKRIN_MEMBER_NOT_FOUND);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(setTusn("T1"), WELKRIN_KEY_FILE_NOT_JSON);
    EXPECT_EQ(setSecurityKey("1", "k1"), WELKRIN_KEY_FILE_NOT_JSON);
    EXPECT_EQ(keyFileContent(), GetParam().content);
}

// Cases: unenciphered JSON; a line end after valid hex; two hex digits cut, leaving the content
// one byte short of whole blocks; a 'G' at position 5; an array; text after the object; an
// unclosed object; sixteen bytes that do not decipher into JSON; valid hex followed by 6144 more
// '0' digits, that is 384 more blocks.
INSTANTIATE_TEST_SUITE_P(Contents, WelkrinUndecipherableKeyFile,
    ::testing::Values(KeyFileContent { "plainJson", R"({"tusn":"plain","idx1":"k1"})" },
        KeyFileContent { "lineEndAfterHex", encipherToHex(R"({"tusn":"x"})") + "\n" },
        KeyFileContent { "notWholeBlocks", encipherToHex(R"({"tusn":"x"})").substr(2) },
        KeyFileContent { "notHexadecimal", encipherToHex(R"({"tusn":"x"})").replace(5, 1, "G") },
        KeyFileContent { "jsonArray", encipherToHex(R"(["tusn","x"])") },
        KeyFileContent { "objectThenText", encipherToHex(R"({"tusn":"x"} trailing)") },
        KeyFileContent { "cutShort", encipherToHex(R"({"tusn":"x")") },
        KeyFileContent { "otherKey", "0123456789ABCDEF0123456789ABCDEF" },
        KeyFileContent { "longerThanAnyKeyFile", encipherToHex(R"({"tusn":"x"})") + std::string(6144, '0') }),
    [](const ::testing::TestParamInfo<KeyFileContent>& info) { return std::string(info.param.name); });

} // namespace
