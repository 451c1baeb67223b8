#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtDebug>

namespace {

// How long a later start tries to reach the running program.
constexpr int kConnectTimeoutMs = 2000;

QString keyOf(const QString& programDir)
{
    const QFileInfo info(programDir);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("tillvane-") + QString::fromLatin1(digest.left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent)
    , m_key(keyOf(programDir))
    , m_lock(QDir::temp().filePath(m_key + QStringLiteral(".lock")))
{
    // Only a lock whose process has ended is stale, however long the
    // program has been running.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::serverName() const
{
    return m_key;
}

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0)) {
        askRunningInstanceToShow();
        return false;
    }
    // Holding the lock, any socket of that name is left from a program
    // that ended without removing it.
    QLocalServer::removeServer(m_key);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server.listen(m_key))
        qWarning().noquote() << "a later start cannot reach this one:" << m_server.errorString();
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
        emit showRequested();
    }
}

// The connection itself is the request; nothing is sent.
void SingleInstance::askRunningInstanceToShow()
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(kConnectTimeoutMs);
    }
}
