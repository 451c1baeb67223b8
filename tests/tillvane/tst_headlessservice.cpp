// The program in service mode, started with no display and no Qt platform set:
// it serves a V2 sign-on against terminal-sim and ends cleanly on SIGTERM;
// without saved settings, or with arguments it does not know, it says why on
// stderr and exits 2. --help and --version need no display either.
#include "dialogfixture.h"
#include "loopbackclient.h"
#include "loopbackhttp.h"
#include "programprocess.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <csignal>

namespace {

// Each test gets its own ProgramProcess; SetUp stops the test at once if that process cannot be
// used.
class HeadlessService : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program.isValid()); }

    // Both INI files and the library's settings file beside the program, for
    // terminal-sim on simPort over TCP and the service on a free port.
    quint16 writeSettings(int simPort)
    {
        const quint16 port = DialogFixture::freePort();
        const QString dir = program.programDir();
        program.writeFile(dir + "/server.ini", QStringLiteral("[HTTP_INFO]\nPort=%1\nStartWithOS=false\n").arg(port).toUtf8());
        program.writeFile(dir + "/CommunicationConfig.ini",
            QStringLiteral("[POS_INFO]\nCommunityType=1\nIp=127.0.0.1\nPort=%1\nTransTimeout=5\n").arg(simPort).toUtf8());
        program.writeFile(dir + "/zelkamissetting.json",
            QStringLiteral(R"({"mode":"ETH","hostip":"127.0.0.1","port":%1,"timeout":5})").arg(simPort).toUtf8());
        return port;
    }

    static QJsonObject signOn(quint16 port)
    {
        // The body is 34 bytes, so the request carries "Content-Length: 34".
        const QByteArray body = R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})";
        LoopbackClient client(port);
        client.send("POST /kovra/v2/sign/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const QByteArray response = client.readResponse(15000);
        // The JSON starts 4 bytes past the first blank line. If no blank line arrives, indexOf
        // gives -1 and mid starts at byte 3, which leaves text that does not parse; the result is
        // an empty object, so the code check fails.
        return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object();
    }

    ProgramProcess program;
};

TEST_F(HeadlessService, SignsOnAgainstTheTerminalAndEndsCleanlyOnSigterm)
{
    SimProcess sim(TERMINAL_SIM_EXECUTABLE, {});
    const quint16 port = writeSettings(sim.port());
    // Keeps the INI file as it was written so the end of the test can show that the service left
    // it unchanged.
    const QByteArray serverIni = ProgramProcess::readAll(program.programDir(), "server.ini");

    ASSERT_TRUE(program.start({ "--headless" }));
    // Polls the home page for up to 10 s until it answers "hello world.", which shows the service
    // is listening; if it never does, stderr is printed.
    ASSERT_TRUE(QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000))
        << program.standardError().toStdString();

    const QJsonObject answer = signOn(port);
    EXPECT_EQ(answer.value("code").toString().toStdString(), "00");
    EXPECT_TRUE(answer.value("rspData").toString().contains("LOGON"));

    // The process must end normally with status 0 rather than be killed by the signal.
    ASSERT_TRUE(program.signal(SIGTERM));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_TRUE(program.endedNormally());
    EXPECT_EQ(program.exitCode(), 0) << program.standardError().toStdString();
    EXPECT_EQ(ProgramProcess::readAll(program.programDir(), "server.ini"), serverIni) << "service mode only reads";
    EXPECT_FALSE(QFile::exists(program.configDir() + "/autostart/tillvane.desktop"));
    EXPECT_TRUE(ProgramProcess::readAll(program.programDir() + "/logs", "log_*.log").contains("listen on "));
}

TEST_F(HeadlessService, WithoutSettingsExitsTwoAndSaysWhichFiles)
{
    ASSERT_TRUE(program.start({ "--headless" }));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_TRUE(program.endedNormally());
    EXPECT_EQ(program.exitCode(), 2);
    const QString message = QString::fromLocal8Bit(program.standardError());
    EXPECT_TRUE(message.contains("no saved settings")) << message.toStdString();
    EXPECT_TRUE(message.contains(program.programDir() + "/server.ini")) << message.toStdString();
    EXPECT_TRUE(message.contains(program.programDir() + "/CommunicationConfig.ini")) << message.toStdString();
    EXPECT_FALSE(QFile::exists(program.programDir() + "/server.ini")) << "no first run in service mode";
    EXPECT_FALSE(QFile::exists(program.configDir() + "/autostart/tillvane.desktop"));
}

TEST_F(HeadlessService, PortInUseExitsOneAndSaysSo)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost));
    // Terminal port 1 only fills the other files; server.ini is then overwritten so that the
    // service's port is the occupied one.
    writeSettings(1);
    program.writeFile(program.programDir() + "/server.ini",
        QStringLiteral("[HTTP_INFO]\nPort=%1\n").arg(occupant.serverPort()).toUtf8());

    ASSERT_TRUE(program.start({ "--headless" }));
    ASSERT_TRUE(program.waitForEnd());
    // A taken port gives exit status 1, unlike the status 2 for missing settings or unknown
    // arguments.
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.standardError().contains(
        QStringLiteral("cannot listen on 127.0.0.1:%1").arg(occupant.serverPort()).toUtf8()))
        << program.standardError().toStdString();
}

// One row of the argument table: the program's arguments, its expected exit status and a fragment
// its output must contain.
struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* output; // on stdout for status 0, on stderr otherwise
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramArguments : public ::testing::TestWithParam<ArgumentsCase> {
};

TEST_P(ProgramArguments, AnsweredWithoutADisplay)
{
    // No settings are written here, so the absent server.ini at the end shows that no argument
    // leads to first-run setup.
    ProgramProcess program;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(program.start(GetParam().arguments));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_TRUE(program.endedNormally()) << "no abort for want of a display";
    EXPECT_EQ(program.exitCode(), GetParam().exitCode);
    const QByteArray output = GetParam().exitCode == 0 ? program.standardOutput() : program.standardError();
    EXPECT_TRUE(output.contains(GetParam().output)) << output.toStdString();
    EXPECT_FALSE(QDir(program.programDir()).exists("server.ini"));
}

// The last lambda turns each name into the test's suffix, as in
// Cases/ProgramArguments.AnsweredWithoutADisplay/Version. With no arguments the program wants a
// window, and without a display it exits 2 and points to "tillvane --headless".
INSTANTIATE_TEST_SUITE_P(Cases, ProgramArguments,
    ::testing::Values(ArgumentsCase { "Version", { "--version" }, 0, "tillvane " TILLVANE_VERSION "\n" },
        ArgumentsCase { "Help", { "--help" }, 0, "--headless" },
        ArgumentsCase { "UnknownOption", { "--headles" }, 2, "unknown option '--headles'" },
        ArgumentsCase { "UnknownOptionInServiceMode", { "--headless", "--port=1" }, 2, "unknown option '--port=1'" },
        ArgumentsCase { "WindowWithoutDisplay", {}, 2, "tillvane --headless" }),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

} // namespace
