// Median time of one v2 sign-on through the program's HTTP server, beside the same
// transaction through the library called directly and the bare exchange with
// terminal-sim, interleaved in one run. The difference between the first two is what
// the service adds. Messages go to the program's daily log, as in the program,
// unless "--log-off" is given; the library writes its own log into the program's
// "logs" folder, as the service tells it to, unless "--library-log-off" is given.
// "--nginx-port N" adds "/" of an nginx on that port, on a new connection each
// time, as a yardstick of the machine in the same run. "--http-only" runs the
// HTTP series alone, for counting its system calls.
// Usage: v2service-signon-bench [count] [--log-off] [--library-log-off]
//                               [--nginx-port N] [--http-only]
#include "logmessagehandler.h"
#include "loopbackclients.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "savelogsetting.h"
#include "simprocess.h"
#include "v2testserver.h"
#include "zelkamisdll.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const char signOn[] = R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})";

struct Series {
    const char* name;
    std::function<bool()> run;
    std::vector<double> millis;

    double median()
    {
        std::sort(millis.begin(), millis.end());
        return millis[millis.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv)
{
    int count = 200;
    bool logOn = true;
    bool libraryLogOn = true;
    bool httpOnly = false;
    int nginxPort = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log-off") == 0)
            logOn = false;
        else if (std::strcmp(argv[i], "--library-log-off") == 0)
            libraryLogOn = false;
        else if (std::strcmp(argv[i], "--http-only") == 0)
            httpOnly = true;
        else if (std::strcmp(argv[i], "--nginx-port") == 0 && i + 1 < argc)
            nginxPort = std::atoi(argv[++i]);
        else
            count = std::max(1, std::atoi(argv[i]));
    }
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication app(argc, argv);
    // Off through the switch of the window's log box, as the program runs with it.
    if (!logOn)
        SaveLogSetting::instance().setsaveLogFlag(false);

    // The library and terminal-sim beside this program, so that a copy of an
    // earlier build's bin folder measures that build.
    const QString binFolder = QCoreApplication::applicationDirPath();
    SimProcess sim((binFolder + QStringLiteral("/terminal-sim")).toStdString(), {});
    ProgramFolder folder;
    // The program's log folder, which the program makes with its first line; the
    // library writes into it and would fall back to another folder without it.
    QDir(folder.path()).mkdir(QStringLiteral("logs"));
    const QString library = folder.installLibrary(
        binFolder + QStringLiteral("/libzelkamisdll.so"), QStringLiteral("libzelkamisdll.so"));
    folder.writeTerminalSettings(QStringLiteral("."), sim.port(), 5);
    folder.writeCommunicationConfig({ { "DllNameV2", "./libzelkamisdll.so" }, { "CommunityType", "1" },
        { "Ip", "127.0.0.1" }, { "Port", QString::number(sim.port()) }, { "TransTimeout", "5" } });
    MisServiceForKovraV2 service(folder.path());
    V2TestServer server(&service);
    // The copy the service loaded; calls never overlap here, one series runs at a time.
    QLibrary loaded(library);
    const auto doTransaction = reinterpret_cast<int (*)(const char*, char*)>(loaded.resolve("doTransaction"));
    const auto setLogPath = reinterpret_cast<void (*)(const char*)>(loaded.resolve("setLogPath"));
    if (!server.isListening() || !doTransaction || !setLogPath) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    if (!libraryLogOn)
        setLogPath(""); // after the service has pointed it at the program's folder
    std::vector<char> result(ZELKAMIS_RESULT_CAPACITY);

    const int httpPort = server.serverPort();
    std::vector<Series> series {
        { "HTTP /kovra/v2/sign/",
            [httpPort] {
                const std::string body = postOverHttp(httpPort, "/kovra/v2/sign/", signOn);
                return body.rfind(R"({"code":"00")", 0) == 0;
            },
            {} },
        { "library doTransaction", [&] { return doTransaction(signOn, result.data()) == 0; }, {} },
        { "terminal-sim exchange", [&sim] { return exchangeWithTerminal(sim.port(), signOn); }, {} },
    };
    if (nginxPort > 0)
        series.push_back({ "nginx GET /",
            [nginxPort] { return getOverHttp(nginxPort, "/").find("hello world.") != std::string::npos; },
            {} });
    if (httpOnly)
        series.resize(1);
    // The server needs the main thread's event loop; the clients block in their own.
    int exitCode = 0;
    std::thread clients([&] {
        for (int i = -10; i < count && exitCode == 0; ++i) {
            for (Series& s : series) {
                const auto begin = Clock::now();
                if (!s.run()) {
                    std::fprintf(stderr, "%s failed\n", s.name);
                    exitCode = 1;
                    break;
                }
                if (i >= 0)
                    s.millis.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    clients.join();
    if (exitCode != 0)
        return exitCode;

    std::printf("v2 sign-on, median of %d, program log %s, library log %s:\n", count, logOn ? "on" : "off",
        libraryLogOn ? "on" : "off");
    for (Series& s : series)
        std::printf("  %-24s %8.3f ms\n", s.name, s.median());
    if (!httpOnly)
        std::printf("  %-24s %8.3f ms\n", "added by the service", series[0].median() - series[1].median());
    return 0;
}
