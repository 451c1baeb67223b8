/*
 * Builds the settings window for tests inside the folder that privateProgramFolder names, where
 * the window keeps its settings files, logs and autostart entry. SetUp clears those, so each test
 * starts bare. buildDialogWithPorts gives the window a DialogEnvironment whose callbacks read the
 * fixture's serialPorts and a fixed tray answer. Static helpers read and write the INI files in
 * that folder, and runConnectionTest presses the test button with a ModalBoxAnswerer ready for the
 * box it shows.
 */
#include "dialogfixture.h"

#include "modalboxanswerer.h"
#include "privateprogramcopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QToolButton>

const QString DialogFixture::serverIni = QStringLiteral("server.ini");
const QString DialogFixture::commIni = QStringLiteral("CommunicationConfig.ini");

void DialogFixture::SetUpTestSuite()
{
    // The compiled-in "resources" collection must be registered before ":/Ubuntu.qss" can be
    // opened. When the sheet cannot be opened, the default style is kept.
    Q_INIT_RESOURCE(resources);
    QFile styleSheet(QStringLiteral(":/Ubuntu.qss"));
    if (styleSheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
}

void DialogFixture::SetUp()
{
    // Removing files or folders that are not there does no harm, so this works on a clean folder
    // too.
    QFile::remove(programFile(serverIni));
    QFile::remove(programFile(commIni));
    QDir(programFile(QStringLiteral("logs"))).removeRecursively();
    QDir(programFile(QStringLiteral("config/autostart"))).removeRecursively();
}

void DialogFixture::TearDown()
{
    // The window goes at the end of each test rather than when the fixture object is destroyed.
    dialog.reset();
}

void DialogFixture::buildDialog(const QStringList& serialPortNames, bool trayAvailable)
{
    buildDialogWithPorts(portsNamed(serialPortNames), trayAvailable);
}

QList<SerialPortEntry> DialogFixture::portsNamed(const QStringList& names)
{
    QList<SerialPortEntry> ports;
    for (const QString& name : names)
        ports.append({ name, QString(), QStringLiteral("/dev/") + name });
    return ports;
}

void DialogFixture::buildDialogWithPorts(const QList<SerialPortEntry>& ports, bool trayAvailable)
{
    serialPorts = ports;
    DialogEnvironment environment;
    // This captures this rather than a copy, so a test that changes serialPorts after building is
    // seen the next time the window lists the ports.
    environment.serialPorts = [this] { return serialPorts; };
    // The tray answer is fixed when the window is built.
    environment.systemTrayAvailable = [trayAvailable] { return trayAvailable; };
    dialog = std::make_unique<TillvaneDialog>(nullptr, environment);
}

bool DialogFixture::actived(const char* panel) const
{
    return child<QWidget>(panel)->property("isActived").toBool();
}

QString DialogFixture::runConnectionTest()
{
    // The answerer must exist before the click, because the click shows a modal box and does not
    // return until that box is answered.
    ModalBoxAnswerer ok(QMessageBox::Ok);
    child<QToolButton>("btn_test_login")->click();
    EXPECT_TRUE(ok.answered());
    EXPECT_EQ(ok.title(), "连接测试结果");
    return ok.text();
}

QString DialogFixture::programFile(const QString& name)
{
    return privateProgramFolder() + QLatin1Char('/') + name;
}

void DialogFixture::writeIni(const QString& name, const QString& group, const QVariantMap& values)
{
    // ini writes its values to the file when it is destroyed at the end of this function.
    QSettings ini(programFile(name), QSettings::IniFormat);
    ini.beginGroup(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
}

QVariant DialogFixture::iniValue(const QString& name, const QString& group, const QString& key)
{
    QSettings ini(programFile(name), QSettings::IniFormat);
    // For example, group "HTTP_INFO" and key "Port" are read as "HTTP_INFO/Port".
    return ini.value(group + QLatin1Char('/') + key);
}

void DialogFixture::installBesideProgram(const QString& sourcePath, const QString& name)
{
    const QString target = programFile(name);
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(sourcePath, target)) << name.toStdString();
}

quint16 DialogFixture::writeBothSettingsFiles()
{
    const quint16 port = freePort();
    writeIni(serverIni, QStringLiteral("HTTP_INFO"), { { QStringLiteral("Port"), port } });
    writeIni(commIni, QStringLiteral("POS_INFO"), { { QStringLiteral("CommunityType"), 1 } });
    return port;
}

QString DialogFixture::autostartEntry()
{
    // The name comes from the test program's applicationName, under config/autostart in the
    // program folder.
    return programFile(QStringLiteral("config/autostart/") + QCoreApplication::applicationName()
        + QStringLiteral(".desktop"));
}

quint16 DialogFixture::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope,
    // leaving the port free for the caller, and a failed listen returns 0.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
