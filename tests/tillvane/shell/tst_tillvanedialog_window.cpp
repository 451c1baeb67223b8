// The settings window as a window: starting and stopping the service, the
// start-up branches, closing, minimising to the tray and the panel colours.
#include "dialogfixture.h"
#include "loopbackclient.h"
#include "modalboxanswerer.h"
#include "privateprogramcopy.h"
#include "startup.h"
#include "transactionlistdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

// Initialised during static initialisation, so runFromPrivateCopy() has run before main() and
// before any test in this file.
static const bool runsFromPrivateCopy = runFromPrivateCopy();

using DialogWindow = DialogFixture;

// One click starts the service on the port in the settings file: the button's text and its
// isListening property change, the panel "widget" is coloured and the label shows the URL. A
// second click undoes all of this, and a request then gets no body.
TEST_F(DialogWindow, StartButtonListensOnTheSavedPortAndStopsAgain)
{
    const quint16 port = writeBothSettingsFiles();
    buildDialog();
    auto* start = child<QPushButton>("btn_start");
    auto* address = child<QLabel>("lab_address");

    start->click();
    EXPECT_EQ(start->text(), "停止服务");
    EXPECT_TRUE(start->property("isListening").toBool());
    EXPECT_TRUE(actived("widget"));
    EXPECT_EQ(address->text(), QStringLiteral("http://127.0.0.1:%1/kovra/v2/dotrans/").arg(port));
    EXPECT_EQ(loopbackGetBody(port), "hello world.");

    start->click();
    EXPECT_EQ(start->text(), "启动服务");
    EXPECT_FALSE(start->property("isListening").toBool());
    EXPECT_FALSE(actived("widget"));
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_EQ(loopbackGetBody(port), QByteArray());
}

// Another socket holds the saved port on localhost, so listening fails. The label names the port
// and the cause, and the window stays open. After the port is freed, a further click is enough to
// start.
TEST_F(DialogWindow, PortInUseLeavesTheServiceStoppedAndShowsWhy)
{
    const quint16 port = writeBothSettingsFiles();
    QTcpServer occupier;
    ASSERT_TRUE(occupier.listen(QHostAddress::LocalHost, port));
    buildDialog();
    auto* start = child<QPushButton>("btn_start");
    start->click();
    EXPECT_EQ(start->text(), "启动服务");
    EXPECT_FALSE(start->property("isListening").toBool());
    const QString shown = child<QLabel>("lab_address")->text();
    EXPECT_TRUE(shown.contains(QString::number(port))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("占用")) << shown.toStdString();
    EXPECT_TRUE(dialog->isVisible());

    occupier.close();
    start->click();
    EXPECT_TRUE(start->property("isListening").toBool()) << "pressing again once the port is free";
    EXPECT_EQ(child<QLabel>("lab_address")->text(),
        QStringLiteral("http://127.0.0.1:%1/kovra/v2/dotrans/").arg(port));
}

// Each case has a tray, yet the window must show so the reason can be read. "80a" is expected to
// count as port 0, hence the reason "端口0无效". Port -1 and 70000 are out of range.
TEST_F(DialogWindow, StartUpThatCannotListenShowsTheWindowEvenWithATray)
{
    const struct {
        const char* name;
        bool occupied;
        const char* portInFile; // nullptr: the free port written
        const char* reason;
    } cases[] = {
        { "port in use", true, nullptr, "占用" },
        { "port 0 in the file", false, "0", "端口0无效" },
        { "port 70000 in the file", false, "70000", "端口70000无效" },
        { "port -1 in the file", false, "-1", "端口-1无效" },
        { "letters for the port in the file", false, "80a", "端口0无效" },
    };
    for (const auto& c : cases) {
        const quint16 port = writeBothSettingsFiles();
        if (c.portInFile)
            writeIni(serverIni, "HTTP_INFO", { { "Port", c.portInFile } });
        QTcpServer occupier;
        if (c.occupied) {
            ASSERT_TRUE(occupier.listen(QHostAddress::LocalHost, port));
        }
        // The second argument asks for a tray.
        buildDialog({}, true);
        startUp(*dialog);
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_FALSE(child<QPushButton>("btn_start")->property("isListening").toBool()) << c.name;
        EXPECT_TRUE(child<QLabel>("lab_address")->text().contains(QString::fromUtf8(c.reason))) << c.name;
        dialog.reset();
    }
}

// Return and Enter, in each field and on the dialog itself, must leave the service as it was. This
// is checked both stopped and running; the final request proves the service is still listening.
TEST_F(DialogWindow, ReturnInAnyFieldNeverTogglesTheService)
{
    const quint16 port = writeBothSettingsFiles();
    buildDialog();
    dialog->show();
    auto* start = child<QPushButton>("btn_start");
    for (const bool listening : { false, true }) {
        if (listening)
            start->click();
        for (const char* field : { "ed_port", "ed_timeout", "et_posIp", "et_posPort", "et_btmac" }) {
            auto* edit = child<QLineEdit>(field);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Enter);
            EXPECT_EQ(start->property("isListening").toBool(), listening) << field;
        }
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(start->property("isListening").toBool(), listening);
    }
    EXPECT_EQ(loopbackGetBody(port), "hello world.");
}

// With no settings files, startUp is a first run: it shows the window and writes the autostart
// entry, even with the box unchecked, but it does not listen.
TEST_F(DialogWindow, FirstRunShowsTheWindowAndRegistersAutostart)
{
    buildDialog();
    child<QCheckBox>("cb_startWithOS")->setChecked(false);
    ASSERT_FALSE(QFile::exists(autostartEntry()));

    startUp(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QFile::exists(autostartEntry()));
    EXPECT_FALSE(child<QPushButton>("btn_start")->property("isListening").toBool());
}

// writeBothSettingsFiles makes this a later run, which listens at once. The window stays hidden
// only when a tray exists to bring it back.
TEST_F(DialogWindow, LaterRunsListenAtOnceAndStayInTheTrayWhenThereIsOne)
{
    for (const bool tray : { true, false }) {
        const quint16 port = writeBothSettingsFiles();
        buildDialog({}, tray);
        startUp(*dialog);
        EXPECT_EQ(loopbackGetBody(port), "hello world.") << "tray " << tray;
        EXPECT_EQ(dialog->isVisible(), !tray) << "without a tray the window is the only way in";
        dialog.reset();
    }
}

// The answer to the question decides close(): No keeps the window and close() returns false.
TEST_F(DialogWindow, ClosingAsksAndNoKeepsTheWindow)
{
    buildDialog();
    dialog->show();
    {
        ModalBoxAnswerer no(QMessageBox::No);
        EXPECT_FALSE(dialog->close());
        EXPECT_TRUE(no.answered());
        EXPECT_EQ(no.title(), "退出程序");
        EXPECT_EQ(no.text(), "是否结束操作退出?");
        EXPECT_TRUE(dialog->isVisible());
    }
    {
        ModalBoxAnswerer no(QMessageBox::No);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_TRUE(no.answered()) << "Escape asks as well";
        EXPECT_TRUE(dialog->isVisible());
    }
    ModalBoxAnswerer yes(QMessageBox::Yes);
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DialogWindow, MinimisingHidesTheWindowOnlyWhenATrayExists)
{
    for (const bool tray : { true, false }) {
        buildDialog({}, tray);
        dialog->show();
        dialog->setWindowState(Qt::WindowMinimized);
        EXPECT_EQ(dialog->isVisible(), !tray) << "tray " << tray;
        dialog->showNormal();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isMinimized());
        dialog.reset();
    }
}

// A single click or a double click on the tray icon restores a minimised window; a context click
// does not. The tray's "显示" action is found by its text among the dialog's children.
TEST_F(DialogWindow, TrayClickDoubleClickOrShowBringsTheWindowBack)
{
    buildDialog({}, true);
    dialog->show();
    for (const auto reason : { QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick }) {
        dialog->setWindowState(Qt::WindowMinimized);
        ASSERT_FALSE(dialog->isVisible());
        dialog->on_activatedSysTrayIcon(reason);
        EXPECT_TRUE(dialog->isVisible()) << reason;
        EXPECT_FALSE(dialog->isMinimized()) << reason;
    }
    dialog->setWindowState(Qt::WindowMinimized);
    dialog->on_activatedSysTrayIcon(QSystemTrayIcon::Context);
    EXPECT_FALSE(dialog->isVisible()) << "the context menu is the tray's own";

    dialog->setWindowState(Qt::WindowMinimized);
    ASSERT_FALSE(dialog->isVisible());
    QAction* show = nullptr;
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == "显示")
            show = action;
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
}

// The pixel sampled is at x 3, halfway down the panel's grabbed image. Unchecking the
// start-with-OS switch changes it to the expected colour, #8F9B91.
TEST_F(DialogWindow, PanelColourFollowsItsSwitch)
{
    buildDialog();
    dialog->show();
    auto* panel = child<QWidget>("widget_5");
    const auto background = [panel] { return panel->grab().toImage().pixelColor(3, panel->height() / 2); };
    const QColor checked = background();
    child<QCheckBox>("cb_startWithOS")->setChecked(false);
    const QColor unchecked = background();
    EXPECT_NE(checked, unchecked);
    EXPECT_EQ(unchecked, QColor("#8F9B91"));
}

// The list window is a child of the dialog named "transactionListDialog". A second click shows the
// same one again rather than making another.
TEST_F(DialogWindow, TransactionsButtonOpensOneListWindow)
{
    buildDialog();
    auto* button = child<QToolButton>("btn_transactions");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "交易记录");

    button->click();
    auto* list = child<TransactionListDialog>("transactionListDialog");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    list->hide();
    button->click();
    EXPECT_EQ(dialog->findChildren<TransactionListDialog*>().size(), 1);
    EXPECT_TRUE(list->isVisible());
}
