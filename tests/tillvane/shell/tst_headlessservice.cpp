// The program in service mode, started with no display and no Qt platform set:
// it serves a V2 sign-on against terminal-sim (handing the library the link of
// CommunicationConfig.ini) and ends cleanly on SIGTERM, and it applies the
// saved allowed hosts and origins; with settings missing or unusable, or with
// arguments it does not know, it says why on stderr and exits 2. It shares its
// settings folder with no other start, in either mode. --help and --version
// need no display either.
#include "dialogfixture.h"
#include "loopbackclient.h"
#include "programprocess.h"
#include "responseparts.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace
{

// Both INI files in settingsDir, for terminal-sim on simPort over TCP and the
// service on a free port, with extra lines for section HTTP_INFO.
quint16 writeSettings(const ProgramProcess& program, const QString& settingsDir, int simPort,
    const QString& serviceLines = QString())
{
    // Returns the free port the service is given. StartWithOS=false goes into server.ini, and
    // serviceLines follow it, so they stay in HTTP_INFO.
    const quint16 port = DialogFixture::freePort();
    program.writeFile(settingsDir + "/server.ini",
        QStringLiteral("[HTTP_INFO]\nPort=%1\nStartWithOS=false\n%2").arg(port).arg(serviceLines).toUtf8());
    program.writeFile(settingsDir + "/CommunicationConfig.ini",
        QStringLiteral("[POS_INFO]\nCommunityType=1\nIp=127.0.0.1\nPort=%1\nTransTimeout=5\n")
            .arg(simPort)
            .toUtf8());
    return port;
}

bool servesAt(quint16 port)
{
    // Polls a GET on the port for up to 10 s until the body reads "hello world.", which covers the
    // program's start-up time.
    return QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000);
}

class HeadlessService : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(program.isValid()); }

    quint16 writeSettings(int simPort, const QString& serviceLines = QString())
    {
        // Both files go to the program folder, which these tests use as the settings folder.
        return ::writeSettings(program, program.programDir(), simPort, serviceLines);
    }

    static QJsonObject signOn(quint16 port)
    {
        const QByteArray body = R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})";
        LoopbackClient client(port);
        // No Content-Type header is sent with this request.
        client.send("POST /kovra/v2/sign/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const QByteArray response = client.readResponse(15000);
        // The body after the blank line that ends the headers is parsed. A body that is not JSON
        // gives an empty object, so the checks on "code" fail instead of crashing.
        return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object();
    }

    ProgramProcess program;
};

TEST_F(HeadlessService, SignsOnAgainstTheTerminalAndEndsCleanlyOnSigterm)
{
    SimProcess sim(TERMINAL_SIM_EXECUTABLE, {});
    const quint16 port = writeSettings(sim.port());
    // The file is read before the start, so after the end the test can require it to be unchanged
    // byte for byte.
    const QByteArray serverIni = ProgramProcess::readAll(program.programDir(), "server.ini");

    ASSERT_TRUE(program.start({ "--headless" }));
    ASSERT_TRUE(servesAt(port)) << program.standardError().toStdString();

    const QJsonObject answer = signOn(port);
    EXPECT_EQ(answer.value("code").toString().toStdString(), "00");
    EXPECT_TRUE(answer.value("rspData").toString().contains("LOGON"));
    const QJsonObject librarySettings
        = QJsonDocument::fromJson(ProgramProcess::readAll(program.programDir(), "zelkamissetting.json"))
              .object();
    // Nobody wrote zelkamissetting.json by hand: the program wrote it with the port taken from
    // CommunicationConfig.ini.
    EXPECT_EQ(librarySettings.value("port").toInt(), sim.port()) << "the link the program handed the library";

    // SIGTERM must lead to a normal end with status 0, not a death by signal.
    ASSERT_TRUE(program.signal(SIGTERM));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_TRUE(program.endedNormally());
    EXPECT_EQ(program.exitCode(), 0) << program.standardError().toStdString();
    EXPECT_EQ(ProgramProcess::readAll(program.programDir(), "server.ini"), serverIni)
        << "service mode only reads";
    // With StartWithOS=false, no autostart entry may appear.
    EXPECT_FALSE(QFile::exists(program.configDir() + "/autostart/tillvane.desktop"));
    EXPECT_TRUE(ProgramProcess::readAll(program.programDir() + "/logs", "log_*.log").contains("listen on "));
}

TEST_F(HeadlessService, AppliesTheSavedAllowedHostsAndOrigins)
{
    // No terminal is started; the cases only send GET requests.
    const quint16 port
        = writeSettings(1, "AllowedHosts=till.shop.test\nAllowedOrigins=https://pos.shop.test\n");
    ASSERT_TRUE(program.start({ "--headless" }));
    ASSERT_TRUE(servesAt(port)) << program.standardError().toStdString();

    const struct {
        const char* headers;
        const char* status;
    } cases[] = {
        { "Host: till.shop.test\r\n", "HTTP/1.1 200" },
        { "Host: 127.0.0.1\r\nOrigin: https://pos.shop.test\r\n", "HTTP/1.1 200" },
        { "Host: 127.0.0.1\r\nOrigin: https://elsewhere.test\r\n", "HTTP/1.1 403" },
        { "Host: other.shop.test\r\n", "HTTP/1.1 403" },
    };
    for (const auto& c : cases) {
        LoopbackClient client(port);
        // The empty line after the headers ends the request.
        client.send(QByteArray("GET / HTTP/1.1\r\n") + c.headers + "\r\n");
        const ResponseParts answer = ResponseParts::parse(client.readResponse());
        EXPECT_TRUE(answer.statusLine.startsWith(c.status)) << c.headers << answer.statusLine.toStdString();
    }
}

TEST_F(HeadlessService, WithoutSettingsExitsTwoAndSaysWhichFiles)
{
    // No settings are written here, so the program must stop with status 2 and must not create the
    // files itself.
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
    // Valid settings are written first, and then server.ini is replaced by one whose port the
    // occupant already holds. Failing to listen must give status 1, which differs from the 2 given
    // for unusable settings.
    writeSettings(1);
    program.writeFile(program.programDir() + "/server.ini",
        QStringLiteral("[HTTP_INFO]\nPort=%1\n").arg(occupant.serverPort()).toUtf8());

    ASSERT_TRUE(program.start({ "--headless" }));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.standardError().contains(
        QStringLiteral("cannot listen on 127.0.0.1:%1").arg(occupant.serverPort()).toUtf8()))
        << program.standardError().toStdString();
}

TEST_F(HeadlessService, UnusableSettingsExitTwoAndSayWhy)
{
    // Ports 0, 70000 and -1 lie outside 1 to 65535. CommunityType=1 needs both Ip and Port, and
    // the message names whichever are missing. CommunityType=2 needs btMac.
    const struct {
        const char* file;
        const char* lines;
        const char* message;
    } cases[] = {
        { "server.ini", "[HTTP_INFO]\nPort=0\n", "Port=0 in " },
        { "server.ini", "[HTTP_INFO]\nPort=70000\n", "Port=70000 in " },
        { "server.ini", "[HTTP_INFO]\nPort=-1\n", "Port=-1 in " },
        { "CommunicationConfig.ini", "[POS_INFO]\nCommunityType=1\nPort=20499\n",
            "set Ip for CommunityType=1" },
        { "CommunicationConfig.ini", "[POS_INFO]\nCommunityType=1\nIp=\nPort=\n",
            "set Ip and Port for CommunityType=1" },
        { "CommunicationConfig.ini", "[POS_INFO]\nCommunityType=2\n", "set btMac for CommunityType=2" },
    };
    for (const auto& c : cases) {
        // Both files are rewritten in each round before one is spoiled, so a bad file from an
        // earlier case does not carry over.
        writeSettings(1);
        program.writeFile(program.programDir() + '/' + c.file, c.lines);
        ASSERT_TRUE(program.start({ "--headless" }));
        ASSERT_TRUE(program.waitForEnd()) << c.lines;
        EXPECT_EQ(program.exitCode(), 2) << c.lines;
        const QString message = QString::fromLocal8Bit(program.standardError());
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        EXPECT_TRUE(message.contains(program.programDir() + '/' + c.file)) << message.toStdString();
    }
}

// A second start, in either mode, for the settings a running program serves
// ends with status 1 and says who serves them; the first keeps serving.
TEST(SingleInstanceProgram, ASecondStartForTheSameSettingsIsRefused)
{
    const struct {
        QStringList first;
        QStringList second;
        const char* message;
    } cases[] = {
        { { "--headless" }, { "--headless" }, "in service mode" },
        { { "--headless" }, {}, "in service mode" },
        { {}, { "--headless" }, "with its window" },
    };
    for (const auto& c : cases) {
        ProgramProcess program;
        ASSERT_TRUE(program.isValid());
        // The offscreen platform lets the window mode start with no display.
        program.setVariable("QT_QPA_PLATFORM", "offscreen");
        const quint16 port = writeSettings(program, program.programDir(), 1);
        ASSERT_TRUE(program.start(c.first));
        ASSERT_TRUE(servesAt(port)) << program.standardError().toStdString();

        // The second start uses the same program folder and so the same settings; the test
        // requires it to have ended by the time runAnother returns.
        const ProgramProcess::Run second = program.runAnother(c.second);
        ASSERT_TRUE(second.ended) << c.message;
        EXPECT_EQ(second.exitCode, 1) << c.message;
        EXPECT_TRUE(second.standardError.contains(c.message)) << second.standardError.toStdString();
        // The refusal names the settings folder, and its text names the first start's mode.
        EXPECT_TRUE(second.standardError.contains(program.programDir().toLocal8Bit()))
            << second.standardError.toStdString();
        // The first start must still answer after the refusal.
        EXPECT_EQ(loopbackGetBody(port), "hello world.") << c.message;
        ASSERT_TRUE(program.signal(SIGTERM));
        ASSERT_TRUE(program.waitForEnd());
        EXPECT_EQ(program.exitCode(), 0) << program.standardError().toStdString();
    }
}

// Users of one program folder that they cannot write keep their settings in
// folders of their own, and each serves them, in either mode, also where the
// session has no runtime folder and the lock of each is in the one temporary
// folder.
TEST(SingleInstanceProgram, UsersOfOneReadOnlyProgramFolderServeSideBySide)
{
    QTemporaryDir sharedTemp;
    ASSERT_TRUE(sharedTemp.isValid());
    // Writable for every user, as /tmp is.
    ASSERT_EQ(::chmod(QFile::encodeName(sharedTemp.path()).constData(), 01777), 0);
    for (const QStringList& arguments : { QStringList {}, QStringList { "--headless" } }) {
        ProgramProcess first(true);
        ASSERT_TRUE(first.isValid());
        first.makeProgramDirReadOnly();
        ProgramProcess second(first, true);
        ASSERT_TRUE(second.isValid());

        ProgramProcess* const users[] = { &first, &second };
        for (ProgramProcess* user : users) {
            user->setVariable("QT_QPA_PLATFORM", "offscreen");
            // With no runtime folder and a shared TMPDIR, both users' locks end up in sharedTemp,
            // so only lock names that differ per settings folder let both start.
            user->setVariable("XDG_RUNTIME_DIR", QString());
            user->setVariable("TMPDIR", sharedTemp.path());
            // With the program folder read-only, each user's settings go under
            // configDir()/tillvane.
            const quint16 port = writeSettings(*user, user->configDir() + "/tillvane", 1);
            ASSERT_TRUE(user->start(arguments));
            EXPECT_TRUE(servesAt(port))
                << arguments.join(' ').toStdString() << user->standardError().toStdString();
        }
        // Both are stopped only after both serve, so the two ran at the same time.
        for (ProgramProcess* user : users) {
            ASSERT_TRUE(user->signal(SIGTERM));
            ASSERT_TRUE(user->waitForEnd());
            EXPECT_EQ(user->exitCode(), 0) << user->standardError().toStdString();
        }
    }
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* output; // on stdout for status 0, on stderr otherwise
};

void PrintTo(const ArgumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramArguments : public ::testing::TestWithParam<ArgumentsCase>
{
};

TEST_P(ProgramArguments, AnsweredWithoutADisplay)
{
    ProgramProcess program;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(program.start(GetParam().arguments));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_TRUE(program.endedNormally()) << "no abort for want of a display";
    EXPECT_EQ(program.exitCode(), GetParam().exitCode);
    // The text is checked on stdout for status 0 and on stderr otherwise.
    const QByteArray output = GetParam().exitCode == 0 ? program.standardOutput() : program.standardError();
    EXPECT_TRUE(output.contains(GetParam().output)) << output.toStdString();
    // None of these argument lists may lead to a first run that writes server.ini.
    EXPECT_FALSE(QDir(program.programDir()).exists("server.ini"));
}

// Version must print exactly "tillvane " plus the version and a newline. The window mode with no
// display exits 2 and points to "tillvane --headless".
INSTANTIATE_TEST_SUITE_P(Cases, ProgramArguments,
    ::testing::Values(ArgumentsCase { "Version", { "--version" }, 0, "tillvane " TILLVANE_VERSION "\n" },
        ArgumentsCase { "Help", { "--help" }, 0, "--headless" },
        ArgumentsCase { "UnknownOption", { "--headles" }, 2, "unknown option '--headles'" },
        ArgumentsCase {
            "UnknownOptionInServiceMode", { "--headless", "--port=1" }, 2, "unknown option '--port=1'" },
        ArgumentsCase { "WindowWithoutDisplay", {}, 2, "tillvane --headless" }),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

} // namespace
