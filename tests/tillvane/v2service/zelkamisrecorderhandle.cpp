/*
 * Loads the library in the constructor and reaches each recorder export by name through entry,
 * which resolves the symbol and casts it to the function type named at the call. The test and the
 * service see one record because they load the same file.
 */
#include "zelkamisrecorderhandle.h"

#include <sstream>

ZelkamisRecorderHandle::ZelkamisRecorderHandle(const QString& libraryPath)
    : m_library(libraryPath)
{
    // A failed load shows only through isLoaded.
    m_library.load();
}

bool ZelkamisRecorderHandle::isLoaded() const
{
    return m_library.isLoaded();
}

QStringList ZelkamisRecorderHandle::calls() const
{
    QStringList texts;
    for (const std::string& call : callBytes())
        texts << QString::fromStdString(call);
    return texts;
}

std::vector<std::string> ZelkamisRecorderHandle::callBytes() const
{
    const auto recorderCalls = entry<const char* (*)()>("recorderCalls");
    std::vector<std::string> lines;
    // The record is one newline-separated text; getline splits it at each '\n', so "a()\nb(1)\n"
    // yields two entries and no empty last one.
    std::istringstream record(recorderCalls());
    for (std::string line; std::getline(record, line);)
        lines.push_back(line);
    return lines;
}

void ZelkamisRecorderHandle::clear()
{
    entry<void (*)()>("recorderClear")();
}

void ZelkamisRecorderHandle::setResult(const char* exportName, int code)
{
    entry<void (*)(const char*, int)>("recorderSetResult")(exportName, code);
}

void ZelkamisRecorderHandle::setTransactionDelayMs(int ms)
{
    entry<void (*)(int)>("recorderSetTransactionDelayMs")(ms);
}

int ZelkamisRecorderHandle::mostConcurrentCalls() const
{
    return entry<int (*)()>("recorderMostConcurrentCalls")();
}
