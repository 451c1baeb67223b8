#include "commandline.h"
#include "filelocations.h"
#include "headlessservice.h"
#include "heldlogmessages.h"
#include "logmessagehandler.h"
#include "programfiles.h"
#include "programlog.h"
#include "quitonterminationsignals.h"
#include "secondstart.h"
#include "singleinstance.h"
#include "startup.h"
#include "tillvanedialog.h"

#include <QAbstractSocket>
#include <QApplication>
#include <QFile>
#include <QThread>
#include <QtDebug>

#include <cstdio>

namespace
{

// Without the style sheet the window still works, unstyled.
void applyStyleSheet(QApplication& app)
{
    QFile file(QStringLiteral(":/Ubuntu.qss"));
    if (file.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(file.readAll()));
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Without a display the window cannot open, and Qt would end the program with
// an abort. A platform named in the environment or on the command line
// (offscreen, say) needs none.
bool windowHasNoDisplay(const QStringList& arguments)
{
    for (const char* variable : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" }) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return false;
    }
    return !arguments.contains(QStringLiteral("-platform"))
        && !arguments.contains(QStringLiteral("--platform"));
}

int refuseArguments(const QString& error)
{
    std::fprintf(stderr, "tillvane: %s\n%s", error.toLocal8Bit().constData(),
        CommandLine::usage().toLocal8Bit().constData());
    return kCannotRunExitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    // Decided before any application object exists: printing the help or
    // running headless must not need a display. Qt's own options (-platform,
    // -style) are unknown here and are looked at again once QApplication has
    // taken them out.
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine early = CommandLine::parse(arguments);
    if (early.help) {
        std::fputs(CommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (early.version) {
        std::printf("%s\n", CommandLine::versionText().toLocal8Bit().constData());
        return 0;
    }

    // Socket errors cross threads in queued connections.
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    // Held from before the application object, so Qt's own start-up messages
    // are logged too, once this start turns out to be the settings folder's
    // only one.
    holdLogMessages();
    if (early.headless) {
        if (!early.error.isEmpty())
            return refuseArguments(early.error);
        return runHeadless(argc, argv);
    }
    if (windowHasNoDisplay(arguments)) {
        if (!early.error.isEmpty())
            return refuseArguments(early.error);
        std::fputs("tillvane: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set);\n"
                   "use tillvane --headless to serve without one\n",
            stderr);
        return kCannotRunExitCode;
    }

    // The widgets paint without OpenGL; left to itself, the X11 platform loads
    // the system's OpenGL driver at start-up, which more than doubles the
    // program's resident memory. (Other platforms ignore the variable.)
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    QApplication app(argc, argv);
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    if (!line.error.isEmpty())
        return refuseArguments(line.error);
    // A second start for the same settings shows the running program's window
    // (or says why it cannot) and ends, touching no file.
    SingleInstance instance(FileLocations::current().settingsDirectory(), SingleInstance::Mode::Window);
    if (!instance.claim())
        return endSecondStart(instance);
    releaseLogMessages(logMessageHandler);
    Q_INIT_RESOURCE(resources);
    quitOnTerminationSignals();
    prepareProgramFiles(&app);
    applyStyleSheet(app);

    TillvaneDialog dialog;
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QObject::connect(&instance, &SingleInstance::showRequested, &dialog, &TillvaneDialog::showWindow);
    startUp(dialog);

    qCDebug(programLog) << "main thread: " << QThread::currentThread()
                        << " id:" << QThread::currentThreadId();
    return app.exec();
}
