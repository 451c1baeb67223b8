/*
 * Buffers Qt messages in a mutex-guarded vector until a real handler is chosen. holdingHandler
 * copies the context strings, whose pointers need not outlive the call. Either release function
 * installs the new handler first, then replays the held messages through it in their order.
 */
#include "heldlogmessages.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QVector>

#include <cstdio>

namespace
{

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QMutex heldMutex;
QVector<HeldMessage> held;

QByteArray copyOf(const char* text)
{
    // A null pointer stays a null QByteArray, so orNull can give the replayed context a null
    // pointer back rather than an empty string.
    return text ? QByteArray(text) : QByteArray();
}

const char* orNull(const QByteArray& text)
{
    return text.isNull() ? nullptr : text.constData();
}

void holdingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Qt aborts once the handler returns.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    const QMutexLocker lock(&heldMutex);
    held.append({ type, copyOf(context.file), context.line, copyOf(context.function),
        copyOf(context.category), text });
}

void passHeldTo(QtMessageHandler handler)
{
    QVector<HeldMessage> messages;
    {
        const QMutexLocker lock(&heldMutex);
        // Swapping under the lock and replaying outside it means the handler never runs while
        // heldMutex is held; messages raised during replay go to the newly installed handler.
        messages.swap(held);
    }
    for (const HeldMessage& message : qAsConst(messages)) {
        const QMessageLogContext context(
            orNull(message.file), message.line, orNull(message.function), orNull(message.category));
        handler(message.type, context, message.text);
    }
}

void stderrHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

void holdLogMessages()
{
    qInstallMessageHandler(holdingHandler);
}

void releaseLogMessages(QtMessageHandler handler)
{
    qInstallMessageHandler(handler);
    passHeldTo(handler);
}

void sendHeldLogMessagesToStderr()
{
    qInstallMessageHandler(nullptr);
    passHeldTo(stderrHandler);
}
