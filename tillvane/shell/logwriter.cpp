#include "logwriter.h"

#include "logfile.h"

#include <QDir>

#include <cstdio>

namespace
{

const char* levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug : ";
    case QtWarningMsg:
        return "Warning :";
    case QtCriticalMsg:
        return "Critical : ";
    case QtFatalMsg:
        return "Fatal ";
    default:
        return "";
    }
}

// Appends value in decimal, padded with zeros to width digits.
void appendDigits(QByteArray& text, int value, int width)
{
    char digits[16];
    int count = 0;
    for (unsigned rest = static_cast<unsigned>(qAbs(value)); rest != 0 || count < width; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    if (value < 0)
        text += '-';
    while (count > 0)
        text += digits[--count];
}

// "yyyyMMdd hh:mm:ss.zzz", composed directly: it is made for every line.
void appendTimeStamp(QByteArray& text, const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    appendDigits(text, date.year(), 4);
    appendDigits(text, date.month(), 2);
    appendDigits(text, date.day(), 2);
    text += ' ';
    appendDigits(text, clock.hour(), 2);
    text += ':';
    appendDigits(text, clock.minute(), 2);
    text += ':';
    appendDigits(text, clock.second(), 2);
    text += '.';
    appendDigits(text, clock.msec(), 3);
}

// The line in UTF-8, without its line end. The message goes in verbatim, "%1" and all.
QByteArray formatLine(
    QtMsgType type, const QMessageLogContext& context, const QString& message, const QDateTime& time)
{
    constexpr int kFixedPartBytes = 64; // brackets, line number, time stamp, level text
    const QByteArray text = message.toUtf8();
    const char* const file = context.file ? context.file : "";
    QByteArray line;
    line.reserve(kFixedPartBytes + static_cast<int>(qstrlen(file)) + text.size() + 2);
    line += '[';
    line += file;
    line += "]:";
    line += QByteArray::number(context.line);
    line += '_';
    appendTimeStamp(line, time);
    line += '_';
    line += levelText(type);
    line += text;
    return line;
}

void writeToStandardError(const QByteArray& line)
{
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

// Marks the thread as busy writing a line for as long as it lives.
class WritingOnThisThread
{
public:
    WritingOnThisThread() { s_writing = true; }
    ~WritingOnThisThread() { s_writing = false; }
    WritingOnThisThread(const WritingOnThisThread&) = delete;
    WritingOnThisThread& operator=(const WritingOnThisThread&) = delete;

    static bool active() { return s_writing; }

private:
    static thread_local bool s_writing;
};

thread_local bool WritingOnThisThread::s_writing = false;

} // namespace

LogWriter::LogWriter(Switch isOn, DirectoryLocator logDirectory, Clock clock)
    : m_isOn(std::move(isOn))
    , m_logDirectory(std::move(logDirectory))
    , m_clock(std::move(clock))
{
}

void LogWriter::write(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (WritingOnThisThread::active()) {
        writeToStandardError(message.toUtf8());
        return;
    }
    if (!m_isOn())
        return;

    const WritingOnThisThread writing;
    const QMutexLocker lock(&m_mutex);
    // One reading of the clock, so a line always lands in the file of its own date.
    const QDateTime now = m_clock();
    QByteArray line = formatLine(type, context, message, now);
    const QString directory = m_logDirectory();
    if (directory.isEmpty()) {
        writeToStandardError(line);
        return;
    }
    line += "\r\n";
    if (!appendLine(directory, now.date(), line) && type != QtDebugMsg && type != QtInfoMsg)
        writeToStandardError(line.chopped(2)); // a warning must not be lost with its file
}

const QByteArray& LogWriter::dayFilePath(const QString& directory, const QDate& day)
{
    if (day != m_fileDay || directory != m_fileDirectory) {
        m_fileDirectory = directory;
        m_fileDay = day;
        m_filePath = nativeFilePath(
            QStringLiteral("%1/log_%2.log").arg(directory, day.toString(QStringLiteral("yyyyMMdd"))));
    }
    return m_filePath;
}

bool LogWriter::appendLine(const QString& directory, const QDate& day, const QByteArray& line)
{
    const QByteArray& path = dayFilePath(directory, day);
    // The folder is made only when the file cannot be opened, never looked for
    // per line.
    return appendToFile(path, line) || (QDir().mkdir(directory) && appendToFile(path, line));
}
