#pragma once

#include "dialogenvironment.h"
#include "misdllconfig.h"
#include "serversettings.h"

#include <QDialog>
#include <QSystemTrayIcon>
#include <QTcpServer>

class QRadioButton;

namespace Ui
{
class TillvaneDialog;
}

class QButtonGroup;
class TcpClientSocketManager;
class TransactionListDialog;

// The program's only window and the owner of its running state: the listening
// server, the service and communication settings, the connection manager and
// the tray icon. Both settings files are written again when it is destroyed
// (only the values the window changed).
class TillvaneDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TillvaneDialog(QWidget* parent = nullptr, DialogEnvironment environment = DialogEnvironment());
    ~TillvaneDialog() override;

    // Whether server.ini and CommunicationConfig.ini both existed at start.
    bool settingsFilesFound() const;
    bool systemTrayAvailable() const;
    // The saved start-with-system switch.
    bool startsWithOS() const;

    // Shows the window in its normal state, in front.
    void showWindow();

public slots:
    void on_btn_start_clicked();
    void on_btn_save_clicked();
    void on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void on_cb_startWithOS_stateChanged(int arg1);
    void on_btn_test_login_clicked();
    void on_cb_savelog_stateChanged(int arg1);
    void on_ra_socket_clicked();
    void on_ra_bluetooth_clicked();
    void on_ra_com_clicked();
    // Opens the 交易记录 window with the newest transactions.
    void showTransactions();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void initTray();
    void initUi();
    void initTransactionsButton();
    void updatePanels();
    void repolish(QWidget* w);
    void refreshComPortList();
    void setActived(QWidget* w, bool on);
    // Listens at the saved port; when that is out of range or cannot be
    // listened on, shows the window with the reason.
    void startListening();
    void showListenFailure(const QString& text);
    // The communication settings as the form shows them.
    MisDllConfig configFromForm() const;
    // The link whose button is checked; the default link when none is.
    CommunicationMode formMode() const;
    QRadioButton* modeButton(CommunicationMode mode) const;
    // The panel holding the settings of mode's link.
    QWidget* modePanel(CommunicationMode mode) const;

    Ui::TillvaneDialog* ui;
    DialogEnvironment environment;
    QButtonGroup* buttonGroup = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    QTcpServer server;
    ServerSettings settings;
    MisDllConfig config;
    // The communication settings as loaded, then as the form shows the file
    // read back after each save: a save writes only the keys whose value the
    // form changed since, so hand edits of the file survive.
    MisDllConfig formAsSaved { config };
    TcpClientSocketManager* manager = nullptr;
    TransactionListDialog* transactionList = nullptr;
    // The serial ports the list shows, in its order.
    QList<SerialPortEntry> comPorts;
};
