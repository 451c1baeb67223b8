/*
 * Runs the settings window and the tray icon for the service. The dialog holds the service
 * settings, the communication config, the listening server and a TcpClientSocketManager that is
 * bound to that server. The constructor fills the form from both settings objects, then builds the
 * manager and applies the saved settings to it. Saving reads the form back, writes the values,
 * reloads config and applies the settings to the manager again. Starting toggles listening and
 * reports a failure by showing the window. Widgets change look through the isActived and
 * isListening properties followed by a repolish.
 */
#include "tillvanedialog.h"
#include "ui_tillvanedialog.h"

#include "autostart.h"
#include "comportitem.h"
#include "connectiontest.h"
#include "listenfailure.h"
#include "managersettings.h"
#include "paymentservicenotice.h"
#include "programlog.h"
#include "savelogsetting.h"
#include "serviceaddress.h"
#include "serviceport.h"
#include "tcpclientsocketmanager.h"
#include "tcpserverbinding.h"
#include "transactionjournal.h"
#include "transactionlistdialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>
#include <QtDebug>

namespace
{

const char* const activedProperty = "isActived";
const char* const listeningProperty = "isListening";

} // namespace

TillvaneDialog::TillvaneDialog(QWidget* parent, DialogEnvironment environment)
    : QDialog(parent)
    , ui(new Ui::TillvaneDialog)
    , environment(std::move(environment))
{
    ui->setupUi(this);
    // The port list is refilled each time it opens, so ports plugged in after start appear.
    connect(ui->cb_comPort, &NewComboBox::showList, this, &TillvaneDialog::refreshComPortList);
    initTray();
    initUi();
    initTransactionsButton();
}

TillvaneDialog::~TillvaneDialog()
{
    // Only what changed since the last save (nothing, for the communication
    // settings), or every key of a file that does not exist yet.
    settings.save();
    // A communication file that is missing is written in full, so a first run leaves one behind
    // with the current values.
    if (!QFile::exists(config.m_filePath))
        config.save();
    delete ui;
}

MisDllConfig TillvaneDialog::configFromForm() const
{
    // Starts from the loaded config, so fields the form does not show keep their values.
    MisDllConfig form = config;
    form.m_btMac = ui->et_btmac->text().trimmed();
    form.m_hostIP = ui->et_posIp->text().trimmed();
    // Text that is not a number gives 0 through toInt.
    form.m_hostPort = ui->et_posPort->text().trimmed().toInt();
    form.m_timout = ui->ed_timeout->text().trimmed().toInt();
    form.m_commuMode = iniValue(formMode());
    form.m_comBaud = ui->cb_baudRate->currentText().trimmed().toInt();
    const int index = ui->cb_comPort->currentIndex();
    const QString text = ui->cb_comPort->currentText();
    // The listed entry counts only while the shown text still matches it; changed text means the
    // operator typed a port. comPorts and the combo entries share one order.
    if (index >= 0 && index < comPorts.size() && text == ui->cb_comPort->itemText(index)) {
        form.m_comPort = comPortItem(comPorts[index].portName).toInt();
        form.m_comDevice = comPorts[index].systemLocation;
    } else {
        // Typed: a path names the device; a number leaves the choice of
        // device to the library, as "ComNo" always did.
        const QString typed = text.trimmed();
        // Example: "/dev/ttyS1" becomes the device, with its number taken from comPortItem; "3"
        // gives port 3 and no device.
        const bool isPath = typed.startsWith(QLatin1Char('/'));
        form.m_comDevice = isPath ? typed : QString();
        form.m_comPort = isPath ? comPortItem(typed).toInt() : text.toInt();
    }
    return form;
}

CommunicationMode TillvaneDialog::formMode() const
{
    // The first checked button in kCommunicationModes order wins; if none is checked, the default
    // mode is used.
    for (const CommunicationMode mode : kCommunicationModes) {
        if (modeButton(mode)->isChecked())
            return mode;
    }
    return kDefaultCommunicationMode;
}

QRadioButton* TillvaneDialog::modeButton(CommunicationMode mode) const
{
    switch (mode) {
    case CommunicationMode::Serial:
        return ui->ra_com;
    case CommunicationMode::Tcp:
        return ui->ra_socket;
    case CommunicationMode::Bluetooth:
        return ui->ra_bluetooth;
    }
    // Reached only for a value outside the enum; it falls back to the TCP button.
    return ui->ra_socket;
}

QWidget* TillvaneDialog::modePanel(CommunicationMode mode) const
{
    switch (mode) {
    case CommunicationMode::Serial:
        return ui->widget_2;
    case CommunicationMode::Tcp:
        return ui->widget_4;
    case CommunicationMode::Bluetooth:
        return ui->widget_7;
    }
    // Reached only for a value outside the enum; it falls back to the TCP panel.
    return ui->widget_4;
}

bool TillvaneDialog::settingsFilesFound() const
{
    // startUp begins listening at once only when both files existed at load.
    return settings.isLoaded() && config.m_loaded;
}

bool TillvaneDialog::startsWithOS() const
{
    return settings.startWithOS();
}

bool TillvaneDialog::systemTrayAvailable() const
{
    return environment.systemTrayAvailable();
}

void TillvaneDialog::initTray()
{
    auto* menu = new QMenu(QStringLiteral("hello"), this);
    QAction* showAction = menu->addAction(QStringLiteral("显示"));
    QAction* quitAction = menu->addAction(QStringLiteral("退出"));

    trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/logo.ico")), this);
    trayIcon->setToolTip(QStringLiteral("QuenmarMIS调用服务"));
    trayIcon->setContextMenu(menu);

    connect(quitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(showAction, &QAction::triggered, this, &TillvaneDialog::showWindow);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &TillvaneDialog::on_activatedSysTrayIcon);

    trayIcon->show();
    // The balloon stays up to 10000 ms, that is ten seconds.
    trayIcon->showMessage(
        QStringLiteral("提示"), QStringLiteral("程序已启动！"), QSystemTrayIcon::Information, 10000);
}

void TillvaneDialog::initTransactionsButton()
{
    // The button is added in code to the layout of widget_8, which must already have a layout.
    auto* button = new QToolButton(ui->widget_8);
    button->setObjectName(QStringLiteral("btn_transactions"));
    button->setText(QStringLiteral("交易记录"));
    button->setAutoRaise(true);
    ui->widget_8->layout()->addWidget(button);
    connect(button, &QToolButton::clicked, this, &TillvaneDialog::showTransactions);
}

void TillvaneDialog::showTransactions()
{
    // Made once as a child of the window; later opens only refresh its list.
    if (!transactionList)
        transactionList = new TransactionListDialog(TransactionJournal::instance(), this);
    else
        transactionList->refresh();
    transactionList->showNormal();
    transactionList->raise();
    transactionList->activateWindow();
}

void TillvaneDialog::initUi()
{
    // The group makes the three mode buttons exclusive.
    buttonGroup = new QButtonGroup(this);
    buttonGroup->addButton(ui->ra_com);
    buttonGroup->addButton(ui->ra_socket);
    buttonGroup->addButton(ui->ra_bluetooth);

    // The port is shown as the file holds it, even when it is outside 1 to 65535.
    ui->ed_port->setText(QString::number(settings.port()));
    ui->ed_allowedOrigins->setText(settings.allowedOrigins().join(QLatin1String(", ")));
    ui->ed_timeout->setText(QString::number(config.m_timout));

    // A value naming no link shows as the last choice, Bluetooth.
    modeButton(config.communicationMode().value_or(CommunicationMode::Bluetooth))->setChecked(true);

    // The boxes' slots are connected already: a box that becomes checked here
    // writes the autostart entry again or switches logging on.
    ui->cb_startWithOS->setChecked(settings.startWithOS());
    ui->cb_savelog->setChecked(SaveLogSetting::instance().saveLog());

    // updatePanels reads the checked mode button, so it runs after that button is set.
    updatePanels();
    // comPorts must be filled before the saved port is looked up below.
    refreshComPortList();

    // A saved device is found by its path; a file without one (written
    // before devices were saved) names the port by number only.
    const int comPortIndex = config.m_comDevice.isEmpty() ? comPortIndexForNumber(comPorts, config.m_comPort)
                                                          : ui->cb_comPort->findData(config.m_comDevice);
    // A device or number that is not listed is shown as typed text, which configFromForm reads
    // back the same way, so saving keeps it.
    if (comPortIndex >= 0)
        ui->cb_comPort->setCurrentIndex(comPortIndex);
    else
        ui->cb_comPort->setEditText(
            config.m_comDevice.isEmpty() ? QString::number(config.m_comPort) : config.m_comDevice);
    // The stored values go into the IP, port and MAC fields as they are.
    ui->cb_baudRate->setCurrentText(QString::number(config.m_comBaud));

    ui->et_posIp->setText(config.m_hostIP);
    ui->et_posPort->setText(QString::number(config.m_hostPort));
    ui->et_btmac->setText(config.m_btMac);

    // The manager gets the saved idle and request-policy settings before it is bound to server.
    manager = new TcpClientSocketManager(this, true);
    applySavedSettings(manager, settings, config);
    bindServerToManager(&server, manager);
}

void TillvaneDialog::updatePanels()
{
    // Exactly one mode panel is marked active: the one of the checked button.
    const CommunicationMode shown = formMode();
    for (const CommunicationMode mode : kCommunicationModes)
        setActived(modePanel(mode), mode == shown);

    setActived(ui->widget_5, ui->cb_startWithOS->isChecked());
    setActived(ui->widget_6, ui->cb_savelog->isChecked());
}

void TillvaneDialog::repolish(QWidget* w)
{
    // Polishing again with the application makes the style apply the changed property; update
    // repaints w.
    w->style()->unpolish(qApp);
    w->style()->polish(qApp);
    w->update();
}

void TillvaneDialog::setActived(QWidget* w, bool on)
{
    w->setProperty(activedProperty, on);
    repolish(w);
}

void TillvaneDialog::refreshComPortList()
{
    ui->cb_comPort->clear();
    // Each entry stores systemLocation as its data, which findData in initUi searches.
    comPorts = environment.serialPorts();
    for (const SerialPortEntry& port : qAsConst(comPorts))
        ui->cb_comPort->addItem(comPortItemText(port), port.systemLocation);
}

void TillvaneDialog::on_btn_start_clicked()
{
    // The same button toggles: it stops when listening and starts otherwise.
    if (server.isListening()) {
        ui->widget->setProperty(activedProperty, false);
        ui->btn_start->setText(QStringLiteral("启动服务"));
        ui->btn_start->setProperty(listeningProperty, false);
        server.close();
        ui->lab_address->clear();
        qCDebug(programLog) << "listen service is stoped. port:" << settings.port();
    } else {
        startListening();
    }
    // Runs in both branches, because startListening also changes the isActived property of
    // ui->widget.
    repolish(ui->widget);
}

void TillvaneDialog::startListening()
{
    // A port of 0 or 70000 in the file gives nothing here, so listen is never tried and the
    // failure text is shown instead.
    const std::optional<quint16> port = servicePort(settings.port());
    if (!port) {
        qCDebug(programLog) << "listen " << settings.port() << " failed";
        showListenFailure(invalidServicePortText(settings.port()));
    } else if (server.listen(settings.hostAddress(), *port)) {
        qCDebug(programLog) << "listen on " << *port;
        ui->btn_start->setText(QStringLiteral("停止服务"));
        ui->btn_start->setProperty(listeningProperty, true);
        ui->lab_address->setText(serviceAddress(*port));
        ui->widget->setProperty(activedProperty, true);
    } else {
        qCDebug(programLog) << "listen " << *port << " failed";
        showListenFailure(listenFailureText(*port, server.serverError(), server.errorString()));
    }
}

// Nothing serves while the service is stopped, so the operator is told even
// when the window sat in the tray.
void TillvaneDialog::showListenFailure(const QString& text)
{
    ui->lab_address->setText(text);
    showWindow();
    // The balloon appears only when a tray exists; the shown window already carries the text.
    if (systemTrayAvailable())
        trayIcon->showMessage(QStringLiteral("提示"), text, QSystemTrayIcon::Warning, 10000);
}

void TillvaneDialog::showWindow()
{
    showNormal();
    raise();
    activateWindow();
}

void TillvaneDialog::on_btn_save_clicked()
{
    // An invalid typed port stops the whole save, so the communication settings are not written
    // either.
    const std::optional<quint16> port = servicePortFromText(ui->ed_port->text());
    if (!port) {
        QMessageBox::warning(this, QStringLiteral("保存配置"), servicePortRangeMessage());
        return;
    }
    settings.setPort(*port);
    settings.setStartWithOS(ui->cb_startWithOS->isChecked());
    settings.setAllowedOrigins(ServerSettings::splitList(ui->ed_allowedOrigins->text()));
    settings.save();

    // The form is compared with formAsSaved, the form as it stood at the last save.
    configFromForm().saveChangedSince(formAsSaved);
    // The file now holds the window's changes and any hand edit besides; the
    // next save compares with that, so a later hand edit survives it too.
    config.reload();
    // configFromForm now starts from the reloaded config, so this matches the file.
    formAsSaved = configFromForm();

    // The manager follows the new settings at once. A changed port takes effect only at the next
    // start, because server is not reopened here.
    applySavedSettings(manager, settings, config);
    noticeCommunicationSettingsSaved();
}

void TillvaneDialog::on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    // Most Linux desktops report a click on the icon as Trigger and never as
    // DoubleClick; the context menu opens by the tray's own handling.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        showWindow();
}

void TillvaneDialog::on_cb_startWithOS_stateChanged(int arg1)
{
    // Only a full check counts as on.
    const bool on = arg1 == Qt::Checked;
    setAutoStart(on);
    setActived(ui->widget_5, on);
}

void TillvaneDialog::on_btn_test_login_clicked()
{
    // The test uses the saved config, not unsaved edits in the form.
    const QString answer = runConnectionTest(config.m_useDllV2);
    QMessageBox::information(nullptr, QStringLiteral("连接测试结果"), answer, QMessageBox::Ok);
}

void TillvaneDialog::on_cb_savelog_stateChanged(int arg1)
{
    // Any state other than unchecked counts as on.
    ui->widget_6->setProperty(activedProperty, arg1 != 0);
    SaveLogSetting::instance().setsaveLogFlag(arg1 != 0);
    repolish(ui->widget_6);
}

void TillvaneDialog::on_ra_socket_clicked()
{
    // Clicking a mode saves the whole form at once, port and origins included.
    updatePanels();
    on_btn_save_clicked();
}

void TillvaneDialog::on_ra_bluetooth_clicked()
{
    updatePanels();
    on_btn_save_clicked();
}

void TillvaneDialog::on_ra_com_clicked()
{
    updatePanels();
    on_btn_save_clicked();
}

void TillvaneDialog::closeEvent(QCloseEvent* event)
{
    const auto answer = QMessageBox::question(this, QStringLiteral("退出程序"),
        QStringLiteral("是否结束操作退出?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Only Yes lets the window, and with it the program, close.
    if (answer == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}

void TillvaneDialog::changeEvent(QEvent* event)
{
    // The window hides only when a tray exists to bring it back; otherwise it minimizes normally.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && systemTrayAvailable()) {
        hide();
        trayIcon->showMessage(
            QStringLiteral("提示"), QStringLiteral("程序最小化到托盘"), QSystemTrayIcon::Information, 10000);
        // The base handler is skipped once the window is hidden to the tray.
        return;
    }
    QDialog::changeEvent(event);
}

// Escape would otherwise close the window, and with it the program, without
// the question that the close button asks.
void TillvaneDialog::reject()
{
    // close() goes through closeEvent and its question.
    close();
}
