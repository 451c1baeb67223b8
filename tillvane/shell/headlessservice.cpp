#include "headlessservice.h"

#include "commandline.h"
#include "programfiles.h"
#include "quitonterminationsignals.h"
#include "tcpclientsocketmanager.h"
#include "tcpserverbinding.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cstdio>

namespace
{

void tellOperator(const QString& text)
{
    qWarning().noquote() << text;
    std::fprintf(stderr, "tillvane: %s\n", text.toLocal8Bit().constData());
}

} // namespace

HeadlessService::HeadlessService() = default;

HeadlessService::~HeadlessService() = default;

QStringList HeadlessService::missingSettingsFiles() const
{
    QStringList missing;
    if (!m_settings.isLoaded())
        missing << m_settings.filePath();
    if (!m_config.m_loaded)
        missing << m_config.m_filePath;
    return missing;
}

bool HeadlessService::start(QString* error)
{
    m_manager = std::make_unique<TcpClientSocketManager>(nullptr, true);
    m_manager->setIdle(m_config.m_commuMode != 0, m_config.m_hostIP);
    bindServerToManager(&m_server, m_manager.get());
    if (m_server.listen(m_settings.hostAddress(), m_settings.port())) {
        qDebug() << "listen on " << m_settings.port();
        return true;
    }
    qDebug() << "listen " << m_settings.port() << " failed";
    *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_settings.port()).arg(m_server.errorString());
    return false;
}

int runHeadless(int& argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    quitOnTerminationSignals();
    prepareProgramFiles(&app);

    HeadlessService service;
    const QStringList missing = service.missingSettingsFiles();
    if (!missing.isEmpty()) {
        tellOperator(QStringLiteral("no saved settings: %1 missing. Start tillvane once on a desktop and save "
                                    "its settings, or write these files (see the README).")
                         .arg(missing.join(QStringLiteral(" and "))));
        return kCannotRunExitCode;
    }
    QString error;
    if (!service.start(&error)) {
        tellOperator(error);
        return 1;
    }
    return app.exec();
}
