#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtDebug>

namespace
{

// How long a later start waits for the running program's answer.
constexpr int kAnswerTimeoutMs = 2000;

// What each side sends: a later start its own mode, the running program its
// own in answer.
constexpr char kWindowByte = 'w';
constexpr char kHeadlessByte = 'h';

char byteOf(SingleInstance::Mode mode)
{
    return mode == SingleInstance::Mode::Window ? kWindowByte : kHeadlessByte;
}

std::optional<SingleInstance::Mode> modeOf(const QByteArray& bytes)
{
    if (bytes == QByteArray(1, kWindowByte))
        return SingleInstance::Mode::Window;
    if (bytes == QByteArray(1, kHeadlessByte))
        return SingleInstance::Mode::Headless;
    return std::nullopt;
}

// The folder without links or "..". A folder that does not exist yet (before
// a first run has created it) is resolved through the nearest one above it
// that does, so that it keeps its spelling once created.
QString canonicalFolder(const QString& dir)
{
    QString existing = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QStringList below;
    while (QFileInfo(existing).canonicalFilePath().isEmpty() && !QDir(existing).isRoot()) {
        below.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return below.isEmpty() ? canonical : QDir(canonical).filePath(below.join(QLatin1Char('/')));
}

// The user's own runtime folder when the session has one; it is private to
// the user, where the temporary folder is shared by all.
QString instanceFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) ? QDir::cleanPath(runtime) : QDir::tempPath();
}

QString serverNameOf(const QString& settingsDir)
{
    const QByteArray digest
        = QCryptographicHash::hash(canonicalFolder(settingsDir).toUtf8(), QCryptographicHash::Sha1).toHex();
    return instanceFolder() + QStringLiteral("/tillvane-") + QString::fromLatin1(digest.left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString& settingsDir, Mode mode, QObject* parent)
    : QObject(parent)
    , m_settingsDir(settingsDir)
    , m_mode(mode)
    , m_serverName(serverNameOf(settingsDir))
    , m_lock(m_serverName + QStringLiteral(".lock"))
{
    // Only a lock whose process has ended is stale, however long the
    // program has been running.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::serverName() const
{
    return m_serverName;
}

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0)) {
        tellRunningInstance();
        return false;
    }
    // Holding the lock, any socket of that name is left from a program
    // that ended without removing it.
    QLocalServer::removeServer(m_serverName);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server.listen(m_serverName))
        qWarning().noquote() << "a later start cannot reach this one:" << m_server.errorString();
    return true;
}

QString SingleInstance::refusal() const
{
    if (m_runningMode == Mode::Headless)
        return QStringLiteral("tillvane already serves the settings in %1 in service mode (--headless)")
            .arg(m_settingsDir);
    if (m_runningMode == Mode::Window && m_mode == Mode::Headless)
        return QStringLiteral("tillvane already serves the settings in %1 with its window; end it before "
                              "starting the service mode")
            .arg(m_settingsDir);
    if (m_runningMode == Mode::Window)
        return QString();
    return QStringLiteral("tillvane already runs with the settings in %1").arg(m_settingsDir);
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const std::optional<Mode> later = modeOf(socket->read(1));
            socket->write(QByteArray(1, byteOf(m_mode)));
            socket->disconnectFromServer();
            if (later == Mode::Window && m_mode == Mode::Window)
                emit showRequested();
        });
    }
}

void SingleInstance::tellRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return;
    socket.write(QByteArray(1, byteOf(m_mode)));
    socket.flush();
    if (socket.waitForReadyRead(kAnswerTimeoutMs))
        m_runningMode = modeOf(socket.read(1));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kAnswerTimeoutMs);
}
