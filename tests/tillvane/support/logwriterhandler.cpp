/*
 * Routes every Qt message to the given LogWriter while a LogWriterHandler exists, through a
 * file-level pointer, because Qt's handler is a plain function. The destructor restores the
 * earlier handler.
 */
#include "logwriterhandler.h"

#include "logwriter.h"

namespace
{
LogWriter* s_writer = nullptr;

void writeToTestWriter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    s_writer->write(type, context, message);
}
}

LogWriterHandler::LogWriterHandler(LogWriter& writer)
{
    s_writer = &writer;
    m_previous = qInstallMessageHandler(writeToTestWriter);
}

LogWriterHandler::~LogWriterHandler()
{
    qInstallMessageHandler(m_previous);
    s_writer = nullptr;
}
