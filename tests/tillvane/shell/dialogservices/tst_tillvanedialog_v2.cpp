// The settings window with the "/kovra/v2" service's real library and a
// simulated terminal: the connection test signs on, a save hands new
// communication settings to the library at once, and neither waits for a
// transaction that a client is running.
#include "dialogfixture.h"
#include "loopbackclient.h"
#include "misserviceforkovrav2.h"
#include "privateprogramcopy.h"
#include "responseparts.h"
#include "simprocess.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

static const bool runsFromPrivateCopy = runFromPrivateCopy();

namespace
{

// Each test gets the real V2 library copied beside the program, a library settings file of its
// own, and a TCP terminal simulator.
class DialogWithTerminal : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // A fatal failure inside the copy returns from SetUp, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(installBesideProgram(TERMINAL_LIBRARY, "libzelkamisdll.so"));
        // The library starts from settings of its own, which the window's
        // set-up calls then change.
        QFile settings(programFile("zelkamissetting.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The starting port 1 differs from the ports the tests use, so a sign-on that reaches the
        // simulator shows that the window's set-up replaced it.
        settings.write(R"({"mode":"ETH","hostip":"127.0.0.1","port":1,"timeout":3})");
    }

    // The communication settings of a TCP terminal on port, for the v2 test.
    static void writeTerminalSettings(int port)
    {
        // Use_dll_v2 true makes the dialog load the library named by DllNameV2.
        writeIni(commIni, "POS_INFO",
            { { "CommunityType", 1 }, { "Ip", "127.0.0.1" }, { "Port", port }, { "TransTimeout", 3 },
                { "Use_dll_v2", true }, { "DllNameV2", "./libzelkamisdll.so" } });
    }

    // The "device" the library holds in its own settings file.
    static QString libraryDevice()
    {
        QFile settings(programFile("zelkamissetting.json"));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
        // return void. A file that fails to open gives an empty device string.
        EXPECT_TRUE(settings.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(settings.readAll()).object().value("device").toString();
    }

    // As a member, the simulator is started before SetUp and stopped only after TearDown.
    SimProcess terminal { TERMINAL_SIM_EXECUTABLE, {} };
};

} // namespace

TEST_F(DialogWithTerminal, ConnectionTestSignsOnThroughTheV2Library)
{
    writeTerminalSettings(terminal.port());
    buildDialog();
    const QString answer = runConnectionTest();
    EXPECT_TRUE(answer.startsWith("{\"code\":\"00\",\"msg\":\"success\",\"rspData\":"))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains("simulated")) << answer.toStdString();
}

TEST_F(DialogWithTerminal, SavingHandsTheNewTerminalAddressToTheLibrary)
{
    writeTerminalSettings(freePort());
    buildDialog();
    // freePort() gives a port nobody listens on, so the first test fails with 02. The second test
    // passes only if the save handed the new address to the already loaded library.
    EXPECT_TRUE(runConnectionTest().startsWith("{\"code\":\"02\"")) << "nobody listens on the first port";

    child<QLineEdit>("et_posPort")->setText(QString::number(terminal.port()));
    child<QToolButton>("btn_save")->click();
    const QString answer = runConnectionTest();
    EXPECT_TRUE(answer.startsWith("{\"code\":\"00\"")) << answer.toStdString();
}

TEST_F(DialogWithTerminal, SaveAndConnectionTestDoNotWaitForAClientsTransaction)
{
    // The 1500 ms delay keeps the client's sign-on inside the library while the save and the
    // connection test run.
    SimProcess slowTerminal { TERMINAL_SIM_EXECUTABLE, { "--delay-ms", "1500" } };
    writeTerminalSettings(slowTerminal.port());
    const quint16 servicePort = freePort();
    // The service port goes into server.ini before the window is built, so btn_start listens on
    // it.
    writeIni(serverIni, "HTTP_INFO", { { "Port", servicePort } });
    buildDialog();
    child<QPushButton>("btn_start")->click();

    LoopbackClient client(servicePort);
    ASSERT_TRUE(client.isConnected());
    const QByteArray body = R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})";
    client.send("POST /kovra/v2/dotrans/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    MisServiceForKovraV2* service = MisServiceForKovraV2::instance();
    // Polls until runIfIdle refuses, which the message ties to the client's transaction holding
    // the library. The empty lambda makes each poll that finds it idle do nothing.
    ASSERT_TRUE(QTest::qWaitFor([service] { return !service->runIfIdle([] {}); }, 5000))
        << "the client's transaction holds the library";

    const quint16 deadPort = freePort();
    child<QLineEdit>("et_posPort")->setText(QString::number(deadPort));
    child<QToolButton>("btn_save")->click();
    // readResponse(0) still finds no answer, so the save returned before the transaction ended,
    // yet it wrote the new port at once.
    EXPECT_EQ(client.readResponse(0), QByteArray()) << "the save returned while the transaction runs";
    EXPECT_EQ(iniValue(commIni, "POS_INFO", "Port").toInt(), deadPort);

    const QString busy = runConnectionTest();
    // The connection test answers 02 with a busy text at once, instead of waiting its turn.
    EXPECT_TRUE(busy.startsWith(R"({"code":"02")")) << busy.toStdString();
    EXPECT_TRUE(busy.contains(QStringLiteral("另一笔交易"))) << busy.toStdString();
    EXPECT_EQ(client.readResponse(0), QByteArray()) << "the test returned while the transaction runs";

    // Up to 15 s covers the rest of the delay. A 00 answer shows that the running transaction
    // stayed on the slow terminal.
    const ResponseParts answer = ResponseParts::parse(client.readResponse(15000));
    EXPECT_TRUE(answer.body.startsWith(R"({"code":"00")"))
        << "the running transaction kept its terminal: " << answer.body.toStdString();
    // deadPort has no listener, so the next test gets the exact unreachable-port failure.
    const QString next = runConnectionTest();
    EXPECT_EQ(next, QStringLiteral(R"({"code":"02","msg":"打开通讯串口或者连接主机失败"})"))
        << "the next transaction uses the saved port: " << next.toStdString();
}

TEST_F(DialogWithTerminal, TheSerialDeviceChosenInTheListIsTheOneTheLibraryOpens)
{
    // "--link pty" has the simulator serve on a pseudo-terminal, whose path device() returns.
    SimProcess serialTerminal { TERMINAL_SIM_EXECUTABLE, { "--link", "pty" } };
    const QString device = QString::fromStdString(serialTerminal.device());
    ASSERT_FALSE(device.isEmpty());
    writeTerminalSettings(freePort());
    // A second port of the same number, listed first: only the device tells them apart.
    buildDialogWithPorts({ { "ttyUSB" + device.section('/', -1), "USB adapter", "/dev/null" },
        { device.section('/', -1), "simulated terminal", device } });
    // With device /dev/pts/4, the list holds "ttyUSB4" (device /dev/null) and "4", and both carry
    // the number 4 as their first digits. Index 1 picks the simulator's entry.
    auto* ports = child<QComboBox>("cb_comPort");
    ports->setCurrentIndex(1);
    // Clicking the serial choice is enough to store ComDevice; no save comes before the check.
    child<QRadioButton>("ra_com")->click();
    EXPECT_EQ(iniValue(commIni, "POS_INFO", "ComDevice").toString(), device);

    const QString answer = runConnectionTest();
    EXPECT_TRUE(answer.startsWith(R"({"code":"00")")) << answer.toStdString();
    // "simulated" in the answer shows that the library opened the pseudo-terminal, not /dev/null.
    EXPECT_TRUE(answer.contains("simulated")) << answer.toStdString();
}

TEST_F(DialogWithTerminal, ATypedPortNumberTakesTheChosenDeviceBackFromTheLibrary)
{
    writeTerminalSettings(freePort());
    buildDialogWithPorts({ { "ttyUSB0", "USB adapter", "/dev/ttyUSB0" }, { "ttyS1", "", "/dev/ttyS1" } });
    auto* ports = child<QComboBox>("cb_comPort");
    ports->setCurrentIndex(1);
    child<QRadioButton>("ra_com")->click();
    // Choosing an entry hands its device to the library's settings file at once.
    EXPECT_EQ(libraryDevice().toStdString(), "/dev/ttyS1");

    // A typed number replaces the chosen entry: the save stores ComNo and empties ComDevice, both
    // in the INI file and in the library's file.
    ports->setEditText("3");
    child<QToolButton>("btn_save")->click();
    EXPECT_EQ(iniValue(commIni, "POS_INFO", "ComNo").toInt(), 3);
    EXPECT_EQ(iniValue(commIni, "POS_INFO", "ComDevice").toString().toStdString(), "");
    EXPECT_EQ(libraryDevice().toStdString(), "") << "the library picks the device for COM3 again";
}
