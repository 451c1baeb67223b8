/*
 * Runs parameterized checks of CommandLine::parse. Each ArgumentsCase holds the arguments after
 * the program path, plus the expected help, version and headless flags and the error text.
 */
#include "commandline.h"

#include <gtest/gtest.h>

namespace
{

struct ArgumentsCase {
    const char* name;
    QStringList arguments; // after the program's own name
    bool help;
    bool version;
    bool headless;
    const char* error;
};

// Lets gtest name a failing case by its name rather than by a dump of its bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineParse : public ::testing::TestWithParam<ArgumentsCase>
{
};

TEST_P(CommandLineParse, ReadsTheArguments)
{
    const ArgumentsCase& c = GetParam();
    // A program path is put first, so parse must skip it; the "None" case shows that it raises no
    // error.
    const CommandLine line = CommandLine::parse(QStringList { "/usr/bin/tillvane" } + c.arguments);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.headless, c.headless);
    EXPECT_EQ(line.error.toStdString(), c.error);
}

// The last case shows that only the first unknown option is named in the error, while a later
// --headless still sets headless.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParse,
    ::testing::Values(ArgumentsCase { "None", {}, false, false, false, "" },
        ArgumentsCase { "Headless", { "--headless" }, false, false, true, "" },
        ArgumentsCase { "HelpLongAndShort", { "--help", "-h" }, true, false, false, "" },
        ArgumentsCase { "VersionLongAndShort", { "-v", "--version" }, false, true, false, "" },
        ArgumentsCase {
            "UnknownOptionIsNamed", { "--headles" }, false, false, false, "unknown option '--headles'" },
        ArgumentsCase {
            "StrayArgument", { "server.ini" }, false, false, false, "unexpected argument 'server.ini'" },
        ArgumentsCase { "FirstErrorKeptOthersStillRead", { "-x", "--headless", "-y" }, false, false, true,
            "unknown option '-x'" }),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

} // namespace
