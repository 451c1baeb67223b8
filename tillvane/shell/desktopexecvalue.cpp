/*
 * Builds desktop-entry values in two layers: desktopExecValue quotes a program path when needed
 * and doubles each percent sign, then passes the result through desktopStringValue, which applies
 * only the file format's backslash, newline and tab escapes.
 */
#include "desktopexecvalue.h"

namespace
{

// True as soon as any character of path is in the reserved set; an empty path needs no quotes.
bool needsQuoting(const QString& path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : path) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoted(const QString& path)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

QString desktopStringValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString desktopExecValue(const QString& path)
{
    // Example: a"b holds a reserved quote, so it becomes "a\"b"; the string escapes then double
    // that backslash, giving "a\\"b".
    QString value = needsQuoting(path) ? quoted(path) : path;
    value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The escapes of the file format itself come after the quoting rules.
    return desktopStringValue(value);
}
