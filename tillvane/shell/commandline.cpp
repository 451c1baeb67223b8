/*
 * Turns the program's arguments into flags and an error text, and supplies the usage and version
 * texts printed for them.
 */
#include "commandline.h"

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            line.help = true;
        else if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            line.version = true;
        else if (argument == QLatin1String("--headless"))
            line.headless = true;
        else if (line.error.isEmpty())
            line.error = argument.startsWith(QLatin1Char('-'))
                ? QStringLiteral("unknown option '%1'").arg(argument)
                : QStringLiteral("unexpected argument '%1'").arg(argument);
    }
    return line;
}

QString CommandLine::usage()
{
    return QStringLiteral("usage: tillvane [--headless | --help | --version]\n"
                          "Serves payment requests on 127.0.0.1 and passes them to the payment terminal.\n"
                          "\n"
                          "  (no option)   open the settings window, or sit in the tray when the settings\n"
                          "                have been saved before\n"
                          "  --headless    serve with the saved settings, without a window or a tray icon\n"
                          "                and without a display; ends on SIGTERM or SIGINT; exit status 2\n"
                          "                when there are no saved settings\n"
                          "  -h, --help    print this text\n"
                          "  -v, --version print the version\n");
}

QString CommandLine::versionText()
{
    // TILLVANE_VERSION must be a string literal, since it is joined to the text at compile time.
    return QStringLiteral("tillvane " TILLVANE_VERSION);
}
