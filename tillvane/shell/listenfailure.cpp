/*
 * Builds the operator's failure texts: two socket errors get fixed explanations, any other error
 * uses systemText, and each text includes the port number.
 */
#include "listenfailure.h"

QString listenFailureText(quint16 port, QAbstractSocket::SocketError error, const QString& systemText)
{
    QString reason;
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        reason = QStringLiteral("端口已被其他程序占用");
        break;
    case QAbstractSocket::SocketAccessError:
        reason = QStringLiteral("没有使用该端口的权限（1024以下的端口需要管理员权限）");
        break;
    default:
        reason = systemText;
        break;
    }
    return QStringLiteral("服务启动失败：端口%1，%2").arg(port).arg(reason);
}

QString invalidServicePortText(int port)
{
    return QStringLiteral("服务启动失败：端口%1无效，请设置1到65535之间的端口并保存").arg(port);
}
