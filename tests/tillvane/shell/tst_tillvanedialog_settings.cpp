// The settings window's form: what it loads, what it saves and when.
#include "dialogfixture.h"
#include "logmessagehandler.h"
#include "loopbackclient.h"
#include "modalboxanswerer.h"
#include "privateprogramcopy.h"
#include "responseparts.h"
#include "savelogsetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Initialised during static initialisation, so runFromPrivateCopy() has run before main() and
// before any test in this file.
static const bool runsFromPrivateCopy = runFromPrivateCopy();

namespace
{

// Reads one key of the POS_INFO group in the comm settings file through the fixture's iniValue.
// The result is an invalid QVariant when the key is absent, which the key-removal checks below
// rely on.
QVariant comm(const char* key)
{
    return DialogFixture::iniValue(
        DialogFixture::commIni, QStringLiteral("POS_INFO"), QString::fromLatin1(key));
}

// Joins the text of every plain file in the program's logs folder. A file that cannot be opened is
// skipped, and the result is empty when the folder is missing or empty.
QString allLogText()
{
    QString text;
    const QDir logs(DialogFixture::programFile(QStringLiteral("logs")));
    for (const QString& name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Lists the items in their order and keeps duplicates, so a list built with a name twice shows it
// twice here.
QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

using DialogSettings = DialogFixture;

// The second item is "COM3", so the saved ComNo is 3, the number taken from the port's name.
// Spaces around the port and the MAC are expected to be trimmed, and an empty timeout to be saved
// as 0. CommunityType 1 is the socket mode the form starts in; the mode test shows widget_4 active
// at start.
TEST_F(DialogSettings, SaveWritesBothFilesWithTheFormsValues)
{
    buildDialog({ QStringLiteral("COM1"), QStringLiteral("COM3") });
    child<QComboBox>("cb_comPort")->setCurrentIndex(1);
    child<QLineEdit>("ed_port")->setText(QStringLiteral(" 65535"));
    child<QLineEdit>("ed_timeout")->setText(QString());
    child<QLineEdit>("et_posIp")->setText(QString());
    child<QLineEdit>("et_posPort")->setText(QStringLiteral("40000"));
    child<QLineEdit>("et_btmac")->setText(QStringLiteral("  00:11:22:33:44:55 "));
    child<QComboBox>("cb_baudRate")->setCurrentText(QStringLiteral("115200"));
    child<QCheckBox>("cb_startWithOS")->setChecked(false);
    child<QToolButton>("btn_save")->click();

    EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "Port").toInt(), 65535);
    EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "StartWithOS").toBool(), false);
    EXPECT_EQ(comm("TransTimeout").toInt(), 0);
    EXPECT_EQ(comm("Ip").toString(), "...");
    EXPECT_EQ(comm("Port").toInt(), 40000);
    EXPECT_EQ(comm("btMac").toString(), "00:11:22:33:44:55");
    EXPECT_EQ(comm("BaudRate").toInt(), 115200);
    EXPECT_EQ(comm("ComNo").toInt(), 3);
    EXPECT_EQ(comm("CommunityType").toInt(), 1);
}

// Each value is outside 1..65535 once read as a number: empty, all zeros, and one or more above
// the top. The answerer is armed before each click because the box is modal and would otherwise
// block the click. A mode button saves as well, so it must show the same refusal. Neither file may
// exist afterwards, because a refused save writes nothing.
TEST_F(DialogSettings, APortOutsideTheRangeIsRefusedWithTheReasonAndNothingIsSaved)
{
    buildDialog();
    for (const char* typed : { "", "0", "00000", "65536", "99999" }) {
        child<QLineEdit>("ed_port")->setText(QString::fromLatin1(typed));
        ModalBoxAnswerer ok(QMessageBox::Ok);
        child<QToolButton>("btn_save")->click();
        EXPECT_TRUE(ok.answered()) << typed;
        EXPECT_TRUE(ok.text().contains("1到65535")) << typed << ": " << ok.text().toStdString();
        ModalBoxAnswerer viaMode(QMessageBox::Ok);
        child<QRadioButton>("ra_com")->click();
        EXPECT_TRUE(viaMode.answered()) << typed << ": a mode button saves too";
        EXPECT_FALSE(QFile::exists(programFile(serverIni))) << typed;
        EXPECT_FALSE(QFile::exists(programFile(commIni))) << typed;
    }
}

// Radio buttons map to modes as com 0, socket 1 and bluetooth 2. The cases end on socket, the mode
// the form starts in.
TEST_F(DialogSettings, ChoosingAModeSavesEveryFieldAndColoursOnlyItsPanel)
{
    buildDialog();
    EXPECT_TRUE(actived("widget_4"));
    child<QLineEdit>("et_posPort")->setText(QStringLiteral("4321"));
    child<QLineEdit>("ed_port")->setText(QStringLiteral("9191"));

    const struct {
        const char* radio;
        int mode;
        const char* panel;
    } cases[]
        = { { "ra_com", 0, "widget_2" }, { "ra_bluetooth", 2, "widget_7" }, { "ra_socket", 1, "widget_4" } };
    // Each click saves the whole form, so both typed ports reach the files. Exactly one panel, the
    // chosen mode's, is coloured.
    for (const auto& c : cases) {
        child<QRadioButton>(c.radio)->click();
        EXPECT_EQ(comm("CommunityType").toInt(), c.mode) << c.radio;
        EXPECT_EQ(comm("Port").toInt(), 4321) << c.radio;
        EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "Port").toInt(), 9191) << c.radio;
        for (const char* panel : { "widget_2", "widget_4", "widget_7" })
            EXPECT_EQ(actived(panel), qstrcmp(panel, c.panel) == 0) << c.radio << " " << panel;
    }
}

// CommunityType 5 is none of the three modes. ComNo 4 picks "COM4", which is index 1 of the two
// listed ports.
TEST_F(DialogSettings, LoadsTheFormFromBothFiles)
{
    writeIni(serverIni, "HTTP_INFO", { { "Port", 7001 }, { "StartWithOS", false } });
    writeIni(commIni, "POS_INFO",
        { { "CommunityType", 5 }, { "TransTimeout", 60 }, { "Ip", "10.1.2.3" }, { "Port", 20500 },
            { "ComNo", 4 }, { "BaudRate", 57600 }, { "btMac", "AA:BB" } });
    buildDialog({ QStringLiteral("COM1"), QStringLiteral("COM4") });

    EXPECT_EQ(child<QLineEdit>("ed_port")->text(), "7001");
    EXPECT_EQ(child<QLineEdit>("ed_timeout")->text(), "60");
    EXPECT_TRUE(child<QRadioButton>("ra_bluetooth")->isChecked());
    EXPECT_TRUE(actived("widget_7"));
    EXPECT_FALSE(actived("widget_4"));
    EXPECT_FALSE(child<QCheckBox>("cb_startWithOS")->isChecked());
    // widget_5 is the start-with-OS panel, uncoloured because StartWithOS is false in the file.
    EXPECT_FALSE(actived("widget_5"));
    EXPECT_EQ(child<QLineEdit>("et_posIp")->text(), "10.1.2.3");
    EXPECT_EQ(child<QLineEdit>("et_posPort")->text(), "20500");
    EXPECT_EQ(child<QLineEdit>("et_btmac")->text(), "AA:BB");
    EXPECT_EQ(child<QComboBox>("cb_comPort")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>("cb_baudRate")->currentText(), "57600");

    // A mode outside the three is shown as Bluetooth and saved as 2.
    child<QToolButton>("btn_save")->click();
    EXPECT_EQ(comm("CommunityType").toInt(), 2);
}

// The port list comes from the fixture's ports when the window is built. It is rebuilt from
// serialPorts each time the popup opens, not only once.
TEST_F(DialogSettings, PortListIsRebuiltFromThePortsPresentWhenItOpens)
{
    writeIni(commIni, "POS_INFO", { { "ComNo", 7 } });
    buildDialog({ QStringLiteral("COM3"), QStringLiteral("ttyUSB12"), QStringLiteral("rfcomm"),
        QStringLiteral("COM3") });
    auto* box = child<QComboBox>("cb_comPort");
    // The duplicate "COM3" is kept as given, with no merging.
    EXPECT_EQ(itemTexts(box), QStringList({ "COM3", "ttyUSB12", "rfcomm", "COM3" }));
    EXPECT_EQ(box->currentText(), "7") << "a saved port that is absent stays as text";

    // Each entry here is a name, a description and a device path.
    serialPorts = { { "ttyS1", "", "/dev/ttyS1" }, { "ttyACM0", "USB modem", "/dev/ttyACM0" } };
    box->showPopup();
    // A non-empty description is appended in parentheses; an empty one leaves the bare name.
    EXPECT_EQ(itemTexts(box), QStringList({ "ttyS1", "ttyACM0 (USB modem)" }));
    box->hidePopup();
}

// Ports whose names end in the same number 0 must be told apart by their device path. Case 1: no
// ComDevice and ComNo 0 shows item 1; picking item 0 saves /dev/ttyS0. Case 3: the typed
// "/dev/ttyUSB7" saves ComNo 7 together with that path. Case 4: a bare "3" saves ComNo 3 and an
// empty device.
TEST_F(DialogSettings, PortsWithTheSameNumberAreToldApartAndTheChosenDeviceIsSaved)
{
    const QList<SerialPortEntry> ports = { { "ttyS0", "", "/dev/ttyS0" },
        { "ttyUSB0", "FT232R USB UART", "/dev/ttyUSB0" }, { "ttyACM0", "", "/dev/ttyACM0" } };
    const struct {
        const char* name;
        QVariantMap file; // POS_INFO keys
        const char* shown; // the list's current text after loading
        int choose; // item picked before saving; -1: type `typed`
        const char* typed;
        int comNo;
        const char* device;
    } cases[] = {
        { "old file: ComNo 0 shows what the library opens", { { "ComNo", 0 } }, "ttyUSB0 (FT232R USB UART)",
            0, "", 0, "/dev/ttyS0" },
        { "saved device", { { "ComNo", 0 }, { "ComDevice", "/dev/ttyACM0" } }, "ttyACM0", 1, "", 0,
            "/dev/ttyUSB0" },
        { "absent device stays as text", { { "ComDevice", "/dev/ttyUSB5" } }, "/dev/ttyUSB5", -1,
            "/dev/ttyUSB7", 7, "/dev/ttyUSB7" },
        { "a typed number leaves the device to the library", { { "ComNo", 2 } }, "2", -1, "3", 3, "" },
    };
    for (const auto& c : cases) {
        // The file is removed first, so each case loads only the keys it lists and none left from
        // the previous case.
        QFile::remove(programFile(commIni));
        writeIni(commIni, "POS_INFO", c.file);
        buildDialogWithPorts(ports);
        auto* box = child<QComboBox>("cb_comPort");
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown)) << c.name;
        if (c.choose >= 0)
            box->setCurrentIndex(c.choose);
        else
            box->setEditText(QString::fromUtf8(c.typed));
        child<QToolButton>("btn_save")->click();
        EXPECT_EQ(comm("ComNo").toInt(), c.comNo) << c.name;
        EXPECT_EQ(comm("ComDevice").toString(), QString::fromUtf8(c.device)) << c.name;
        // The dialog is dropped so that the next buildDialogWithPorts loads a fresh one from the
        // file just written.
        dialog.reset();
    }
}

// The box starts checked, so building the dialog already writes the autostart entry. Toggling the
// box adds or removes the entry at once, but leaves the settings file alone.
TEST_F(DialogSettings, StartWithOsBoxWritesAndRemovesTheAutostartEntryAtOnce)
{
    const QString entry = autostartEntry();
    buildDialog();
    auto* box = child<QCheckBox>("cb_startWithOS");
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(QFile::exists(entry)) << "a checked box writes the entry again at every start";

    box->setChecked(false);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(actived("widget_5"));
    EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "StartWithOS"), QVariant()) << "only a save writes the key";

    box->setChecked(true);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(actived("widget_5"));
}

TEST_F(DialogSettings, UncheckingTheLogBoxStopsLogging)
{
    buildDialog();
    auto* box = child<QCheckBox>("cb_savelog");
    ASSERT_TRUE(box->isChecked());
    // The handler is installed only around the two messages and reset to Qt's default handler
    // afterwards, so no other output of the test reaches the logs.
    qInstallMessageHandler(logMessageHandler);
    qDebug() << "written while the box is checked";
    box->setChecked(false);
    qDebug() << "dropped while the box is unchecked";
    qInstallMessageHandler(nullptr);

    EXPECT_FALSE(actived("widget_6"));
    const QString log = allLogText();
    EXPECT_TRUE(log.contains("written while the box is checked"));
    EXPECT_FALSE(log.contains("dropped while the box is unchecked"));

    // Checking the box again must turn the shared SaveLogSetting back on, which the next test's
    // logging depends on.
    box->setChecked(true);
    EXPECT_TRUE(SaveLogSetting::instance().saveLog());
    EXPECT_TRUE(actived("widget_6"));
}

TEST_F(DialogSettings, HandEditsMadeWhileTheWindowRunsSurviveItsSavesAndItsExit)
{
    writeIni(serverIni, "HTTP_INFO", { { "Port", 7001 }, { "StartWithOS", true } });
    writeIni(commIni, "POS_INFO",
        { { "CommunityType", 1 }, { "Ip", "10.0.0.1" }, { "Port", 4000 }, { "Use_dll_v2", true },
            { "DllNameV2", "./libzelkamisdll.so" } });
    buildDialog();

    // Edited by hand while the program runs: keys the window shows and keys it does not.
    writeIni(serverIni, "HTTP_INFO", { { "Port", 7002 } });
    writeIni(commIni, "POS_INFO",
        { { "Use_dll_v2", false }, { "DllNameV2", "./other.so" }, { "Ip", "10.0.0.9" } });

    child<QLineEdit>("et_posPort")->setText("4100");
    child<QToolButton>("btn_save")->click();
    const auto expectFiles
        = [](const char* when, int port, const char* useDllV2, const char* dllNameV2, const char* ip) {
              EXPECT_EQ(comm("Port").toInt(), port) << when << ": changed in the window";
              EXPECT_EQ(comm("Use_dll_v2").toString(), useDllV2) << when;
              EXPECT_EQ(comm("DllNameV2").toString(), dllNameV2) << when;
              EXPECT_EQ(comm("Ip").toString(), ip) << when;
              EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "Port").toInt(), 7002) << when;
              EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "StartWithOS").toString(), "true") << when;
          };
    expectFiles("after the first save", 4100, "false", "./other.so", "10.0.0.9");

    // A second round: the hand edits after a save survive the next one.
    writeIni(commIni, "POS_INFO",
        { { "Use_dll_v2", true }, { "DllName", "./v1.so" }, { "DllNameV2", "./third.so" },
            { "Ip", "10.0.0.10" } });
    child<QLineEdit>("et_posPort")->setText("4200");
    child<QToolButton>("btn_save")->click();
    expectFiles("after the second save", 4200, "true", "./third.so", "10.0.0.10");
    EXPECT_EQ(comm("DllName").toString(), "./v1.so");

    // This edit comes after the last save, so only the write on exit (dialog.reset) can keep or
    // overwrite it.
    writeIni(commIni, "POS_INFO", { { "TransTimeout", 33 }, { "Use_dll_v2", false } });
    dialog.reset();
    expectFiles("after the exit", 4200, "false", "./third.so", "10.0.0.10");
    EXPECT_EQ(comm("TransTimeout").toInt(), 33);
    EXPECT_EQ(comm("DllName").toString(), "./v1.so");
}

// With no settings files, building the dialog writes nothing; destroying it writes both files with
// the form's defaults, port 8888 and POS port 20499.
TEST_F(DialogSettings, ClosingTheWindowWritesBothFiles)
{
    buildDialog();
    ASSERT_FALSE(QFile::exists(programFile(serverIni)));
    ASSERT_FALSE(QFile::exists(programFile(commIni)));
    dialog.reset();
    EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "Port").toInt(), 8888);
    EXPECT_EQ(comm("Port").toInt(), 20499);
}

TEST_F(DialogSettings, AllowedOriginsFieldIsLoadedAndSavedWithTheServiceSettings)
{
    writeIni(serverIni, "HTTP_INFO", { { "AllowedOrigins", "https://a.test,http://b.test:81" } });
    buildDialog();
    QLineEdit* field = child<QLineEdit>("ed_allowedOrigins");
    EXPECT_EQ(field->text(), "https://a.test, http://b.test:81");

    field->setText(QStringLiteral(" https://pos.shop.test , "));
    child<QToolButton>("btn_save")->click();
    EXPECT_EQ(iniValue(serverIni, "HTTP_INFO", "AllowedOrigins").toString(), "https://pos.shop.test");

    field->clear();
    child<QToolButton>("btn_save")->click();
    EXPECT_FALSE(iniValue(serverIni, "HTTP_INFO", "AllowedOrigins").isValid());
}

// A save must change what the running server accepts, with no restart. A listed origin is always
// served. An unlisted one gets 403 with code "01" while the list is non-empty, and is served once
// the list is empty.
TEST_F(DialogSettings, TheRunningServiceFollowsTheSavedAllowedOriginsAtOnce)
{
    const quint16 port = writeBothSettingsFiles();
    buildDialog();
    child<QPushButton>("btn_start")->click();
    ASSERT_TRUE(child<QPushButton>("btn_start")->property("isListening").toBool());
    // Each request uses a fresh loopback connection.
    const auto answerTo = [port](const QByteArray& origin) {
        LoopbackClient client(port);
        client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + origin + "\r\n\r\n");
        return ResponseParts::parse(client.readResponse());
    };
    const QByteArray listed = "https://pos.shop.test";
    const QByteArray unlisted = "https://elsewhere.test";

    const struct {
        const char* field; // saved before the requests
        bool unlistedServed;
    } rounds[] = { { "https://pos.shop.test, http://b.test:81", false }, { "", true } };
    for (const auto& round : rounds) {
        child<QLineEdit>("ed_allowedOrigins")->setText(QString::fromLatin1(round.field));
        child<QToolButton>("btn_save")->click();

        const ResponseParts fromListed = answerTo(listed);
        EXPECT_EQ(fromListed.statusLine, "HTTP/1.1 200 OK") << round.field;
        EXPECT_EQ(fromListed.body, "hello world.") << round.field;
        const ResponseParts fromUnlisted = answerTo(unlisted);
        if (round.unlistedServed) {
            EXPECT_EQ(fromUnlisted.statusLine, "HTTP/1.1 200 OK") << round.field;
            EXPECT_EQ(fromUnlisted.body, "hello world.") << round.field;
        } else {
            EXPECT_EQ(fromUnlisted.statusLine, "HTTP/1.1 403 Forbidden") << round.field;
            EXPECT_TRUE(fromUnlisted.body.contains(R"("code":"01")")) << fromUnlisted.body.toStdString();
        }
    }
}
