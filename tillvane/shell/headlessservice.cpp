/*
 * Runs the service with no window. runHeadless creates the core application and claims the
 * settings folder through SingleInstance. It then releases held log messages to the log handler
 * and enters the event loop only when a HeadlessService listens. start checks the loaded settings
 * with unusableSettings first, then builds the connection manager, applies the saved settings,
 * binds the server to it and listens. Any failure text goes to both the log and stderr.
 */
#include "headlessservice.h"

#include "commandline.h"
#include "filelocations.h"
#include "heldlogmessages.h"
#include "logmessagehandler.h"
#include "managersettings.h"
#include "programfiles.h"
#include "programlog.h"
#include "quitonterminationsignals.h"
#include "secondstart.h"
#include "serviceport.h"
#include "singleinstance.h"
#include "tcpclientsocketmanager.h"
#include "tcpserverbinding.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cstdio>

namespace
{

void tellOperator(const QString& text)
{
    // Written twice: once through Qt's installed handler, and once straight to stderr with the
    // program prefix, so the operator sees it even when the log switch is off.
    qWarning().noquote() << text;
    std::fprintf(stderr, "tillvane: %s\n", text.toLocal8Bit().constData());
}

} // namespace

HeadlessService::HeadlessService() = default;

HeadlessService::~HeadlessService() = default;

QString HeadlessService::unusableSettings() const
{
    QStringList missing;
    // Both missing files are reported together, joined by "and", before the port and link checks,
    // which read values from those files.
    if (!m_settings.isLoaded())
        missing << m_settings.filePath();
    if (!m_config.m_loaded)
        missing << m_config.m_filePath;
    if (!missing.isEmpty())
        return QStringLiteral("no saved settings: %1 missing. Start tillvane once on a desktop and save "
                              "its settings, or write these files (see the README).")
            .arg(missing.join(QStringLiteral(" and ")));
    if (!servicePort(m_settings.port()))
        return QStringLiteral("Port=%1 in %2 is not a TCP port the service can listen on")
            .arg(QString::number(m_settings.port()), m_settings.filePath());
    const QStringList missingLink = m_config.missingLinkKeys();
    if (!missingLink.isEmpty())
        return QStringLiteral("the link to the terminal in %1 is incomplete: set %2 for CommunityType=%3")
            .arg(m_config.m_filePath, missingLink.join(QStringLiteral(" and ")),
                QString::number(m_config.m_commuMode));
    return QString();
}

HeadlessService::Start HeadlessService::start(QString* error)
{
    *error = unusableSettings();
    if (!error->isEmpty())
        return Start::UnusableSettings;
    // unusableSettings has already accepted this port through servicePort, so the optional holds a
    // value here.
    const quint16 port = *servicePort(m_settings.port());
    m_manager = std::make_unique<TcpClientSocketManager>(nullptr, true);
    applySavedSettings(m_manager.get(), m_settings, m_config);
    bindServerToManager(&m_server, m_manager.get());
    if (m_server.listen(m_settings.hostAddress(), port)) {
        qCDebug(programLog) << "listen on " << port;
        return Start::Listening;
    }
    qCDebug(programLog) << "listen " << port << " failed";
    *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server.errorString());
    return Start::CannotListen;
}

int runHeadless(int& argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A later start for the same settings only says why it ends.
    SingleInstance instance(FileLocations::current().settingsDirectory(), SingleInstance::Mode::Headless);
    // A second start ends here, before the held messages are released to the log handler, so it
    // never writes to the running program's log.
    if (!instance.claim())
        return endSecondStart(instance);
    releaseLogMessages(logMessageHandler);
    quitOnTerminationSignals();
    prepareProgramFiles(&app);

    HeadlessService service;
    QString error;
    const HeadlessService::Start started = service.start(&error);
    if (started == HeadlessService::Start::Listening)
        return app.exec();
    tellOperator(error);
    // Unusable settings end with kCannotRunExitCode, a failed listen with 1.
    return started == HeadlessService::Start::UnusableSettings ? kCannotRunExitCode : 1;
}
