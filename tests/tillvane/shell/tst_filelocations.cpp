// Where the program's files go: beside a writable program folder, otherwise in
// the user's XDG folders.
#include "filelocations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace
{

QProcessEnvironment environment(const QMap<QString, QString>& variables)
{
    // The environment holds only the given variables, so the rule never sees the real HOME or XDG
    // values of the machine running the test.
    QProcessEnvironment env;
    for (auto v = variables.cbegin(); v != variables.cend(); ++v)
        env.insert(v.key(), v.value());
    return env;
}

struct RuleCase {
    const char* name;
    bool writable;
    QMap<QString, QString> variables;
    QString settings;
    QString logs;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileLocationRule : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(FileLocationRule, ChoosesTheFolders)
{
    const RuleCase& c = GetParam();
    // The writable flag is passed in directly, so these cases choose folders without looking at
    // the disk.
    const FileLocations locations
        = FileLocations::choose(QStringLiteral("/opt/till"), c.writable, environment(c.variables));
    EXPECT_EQ(locations.settingsDirectory().toStdString(), c.settings.toStdString());
    EXPECT_EQ(locations.logDirectory().toStdString(), c.logs.toStdString());
    EXPECT_EQ(locations.programDirectory().toStdString(), "/opt/till") << "libraries stay beside the program";
    EXPECT_EQ(locations.isBesideProgram(), c.writable);
    EXPECT_EQ(locations.settingsFile("server.ini").toStdString(), (c.settings + "/server.ini").toStdString());
}

// XDG_STATE_HOME ends in a slash, but the expected log folder is "/state/tillvane/logs" with no
// doubled slash.
const QMap<QString, QString> xdg { { "HOME", "/home/ann" }, { "XDG_CONFIG_HOME", "/cfg" },
    { "XDG_STATE_HOME", "/state/" } };

// The last case shows that relative values such as "cfg" or "./state" fall back to the HOME
// defaults, just as unset ones do.
INSTANTIATE_TEST_SUITE_P(Cases, FileLocationRule,
    ::testing::Values(RuleCase { "WritableStaysBesideTheProgram", true, xdg, "/opt/till", "/opt/till/logs" },
        RuleCase { "ReadOnlyUsesTheXdgVariables", false, xdg, "/cfg/tillvane", "/state/tillvane/logs" },
        RuleCase { "ReadOnlyWithoutVariablesUsesHome", false, { { "HOME", "/home/ann" } },
            "/home/ann/.config/tillvane", "/home/ann/.local/state/tillvane/logs" },
        RuleCase { "RelativeVariablesAreIgnored", false,
            { { "HOME", "/home/ann" }, { "XDG_CONFIG_HOME", "cfg" }, { "XDG_STATE_HOME", "./state" } },
            "/home/ann/.config/tillvane", "/home/ann/.local/state/tillvane/logs" }),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(ProgramFolderWritable, ExistingWritableFolderOutsideUsr)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(FileLocations::isWritableProgramFolder(dir.path()));
    // A folder that does not exist does not count as writable.
    EXPECT_FALSE(FileLocations::isWritableProgramFolder(dir.filePath("missing")));
}

TEST(ProgramFolderWritable, UsrIsNeverWrittenEvenByRoot)
{
    EXPECT_FALSE(FileLocations::isWritableProgramFolder("/usr/lib"));
    EXPECT_FALSE(FileLocations::isWritableProgramFolder("/usr"));
    // "/usr/local/../lib" resolves to /usr/lib, so the path is resolved before the /usr check is
    // made.
    EXPECT_FALSE(FileLocations::isWritableProgramFolder("/usr/local/../lib"));
}

TEST(UserFolders, CreatedForTheOwnerOnly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // XDG_CONFIG_HOME is left unset, so settings go to HOME/.config/tillvane inside the temporary
    // home, while state goes under the given XDG_STATE_HOME.
    const FileLocations locations = FileLocations::userFolders(QStringLiteral("/usr/lib/tillvane"),
        environment({ { "HOME", home.path() }, { "XDG_STATE_HOME", home.filePath("state") } }));
    ASSERT_TRUE(locations.createUserFolders());

    const QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The intermediate state/tillvane folder is checked as well as the log folder below it.
    for (const QString& dir :
        { locations.settingsDirectory(), locations.logDirectory(), home.filePath("state/tillvane") }) {
        const QFileInfo info(dir);
        EXPECT_TRUE(info.isDir()) << dir.toStdString();
        // permissions() reports the current user's bits beside the owner bits. Masking off the
        // User bits leaves owner, group and other, which must be rwx for the owner alone.
        EXPECT_EQ(
            info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            ownerOnly)
            << dir.toStdString();
    }
}

TEST(UserFolders, NothingIsCreatedBesideTheProgram)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    // For the program folder, the call must succeed while creating nothing.
    EXPECT_TRUE(FileLocations::besideProgram(program.path()).createUserFolders());
    EXPECT_FALSE(QFileInfo::exists(program.filePath("logs"))) << "the log writer creates its folder itself";
}

} // namespace
