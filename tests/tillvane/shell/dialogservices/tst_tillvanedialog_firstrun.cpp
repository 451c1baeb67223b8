// A first run in a folder that holds only the program and the "/kovra/v2"
// library: the operator sets TCP in the window and saves, and a sign-on then
// works over HTTP and through the connection test, with no file written by
// hand (the library's own settings file included).
#include "dialogfixture.h"
#include "loopbackclient.h"
#include "privateprogramcopy.h"
#include "responseparts.h"
#include "simprocess.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

static const bool runsFromPrivateCopy = runFromPrivateCopy();

using FirstRun = DialogFixture;

TEST_F(FirstRun, WindowsOwnSaveIsEnoughForASignOn)
{
    ASSERT_NO_FATAL_FAILURE(installBesideProgram(TERMINAL_LIBRARY, "libzelkamisdll.so"));
    ASSERT_FALSE(QFile::exists(programFile("zelkamissetting.json")));
    SimProcess terminal { TERMINAL_SIM_EXECUTABLE, {} };
    const quint16 servicePort = freePort();

    buildDialog();
    ASSERT_FALSE(dialog->settingsFilesFound());
    child<QLineEdit>("ed_port")->setText(QString::number(servicePort));
    child<QLineEdit>("et_posIp")->setText("127.0.0.1");
    child<QLineEdit>("et_posPort")->setText(QString::number(terminal.port()));
    child<QLineEdit>("ed_timeout")->setText("5");
    child<QRadioButton>("ra_socket")->click();
    child<QToolButton>("btn_save")->click();
    EXPECT_TRUE(QFile::exists(programFile("zelkamissetting.json")));
    child<QPushButton>("btn_start")->click();

    LoopbackClient client(servicePort);
    ASSERT_TRUE(client.isConnected());
    const QByteArray body = R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})";
    client.send("POST /kovra/v2/dotrans/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                "Content-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const ResponseParts answer = ResponseParts::parse(client.readResponse(10000));
    EXPECT_TRUE(answer.body.startsWith(R"({"code":"00","msg":"success","rspData":)"))
        << answer.body.toStdString();
    client.close();

    const QString signOn = runConnectionTest();
    EXPECT_TRUE(signOn.startsWith(R"({"code":"00","msg":"success","rspData":)")) << signOn.toStdString();
    EXPECT_TRUE(signOn.contains("simulated")) << "the terminal's own answer, through the V2 library";

    dialog.reset();
    EXPECT_EQ(iniValue(commIni, "POS_INFO", "Use_dll_v2").toString(), "true");
}
