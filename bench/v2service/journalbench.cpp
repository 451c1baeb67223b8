// What the transaction journal costs: the median time of one v2 sign-on through
// the program's HTTP server with and without the journal, interleaved in one run,
// beside the journal's two commits of a transaction alone and one 4 KiB write with
// fdatasync in the same folder (what a full synchronous commit waits for at least
// once). Then the size of a journal holding 10,000 such transactions. The program's
// log is off, so that only the journal differs between the two HTTP series.
// Usage: v2service-journal-bench [count] [folder for the journal files]
#include "loopbackclients.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "simprocess.h"
#include "transactionjournal.h"
#include "v2testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const char signOn[] = R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})";
constexpr int kFilledTransactions = 10000;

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

bool syncedWrite(int fd)
{
    static const std::vector<char> page(4096, 'x');
    return ::pwrite(fd, page.data(), page.size(), 0) == static_cast<ssize_t>(page.size())
        && ::fdatasync(fd) == 0;
}

long long sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

// The bytes of the journal's files after kFilledTransactions keyed rows like this one.
void reportFilledSize(const QString& path, const QString& answer)
{
    QFile::remove(path);
    {
        TransactionJournal journal(path, 0);
        for (int i = 0; i < kFilledTransactions; ++i) {
            const auto start
                = journal.start(QStringLiteral("till-3-20261210-%1").arg(i, 6, 10, QLatin1Char('0')),
                    QString::number(i), QStringLiteral("/kovra/v2/sign/"), QString::fromLatin1(signOn));
            journal.finish(start.id, 0, answer);
        }
        std::printf("journal with %d transactions: %lld bytes, write-ahead log %lld bytes while open\n",
            kFilledTransactions, sizeOf(path), sizeOf(path + "-wal"));
    }
    std::printf("  after closing (checkpointed): %lld bytes\n", sizeOf(path));
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);

    const QString binFolder = QCoreApplication::applicationDirPath();
    SimProcess sim((binFolder + QStringLiteral("/terminal-sim")).toStdString(), {});
    ProgramFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("logs"));
    folder.installLibrary(
        binFolder + QStringLiteral("/libzelkamisdll.so"), QStringLiteral("libzelkamisdll.so"));
    folder.writeTerminalSettings(QStringLiteral("."), sim.port(), 5);
    folder.writeCommunicationConfig({ { "DllNameV2", "./libzelkamisdll.so" }, { "CommunityType", "1" },
        { "Ip", "127.0.0.1" }, { "Port", QString::number(sim.port()) }, { "TransTimeout", "5" } });
    // The journal's files on the disk under test: the folder given, or a temporary one.
    QTemporaryDir journalDir(argc > 2
            ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/journal-bench-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/journal-bench-XXXXXX"));
    TransactionJournal journal(journalDir.filePath(QStringLiteral("journal.sqlite")), 0);
    TransactionJournal commitsOnly(journalDir.filePath(QStringLiteral("commits.sqlite")), 0);
    const int syncFd = ::open(QFile::encodeName(journalDir.filePath(QStringLiteral("fsync.bin"))).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    MisServiceForKovraV2 plainService(folder.path());
    V2TestServer plainServer(&plainService);
    MisServiceForKovraV2 journaledService(folder.path(), &journal);
    V2TestServer journaledServer(&journaledService);
    if (!journalDir.isValid() || !plainServer.isListening() || !journaledServer.isListening() || syncFd < 0) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }

    const int plainPort = plainServer.serverPort();
    const int journaledPort = journaledServer.serverPort();
    std::string answer;
    Series series[] = {
        { "HTTP, journal off",
            [plainPort, &answer] {
                answer = postOverHttp(plainPort, "/kovra/v2/sign/", signOn);
                return answer.rfind(R"({"code":"00")", 0) == 0;
            },
            {} },
        { "HTTP, journal on",
            [journaledPort] {
                return postOverHttp(journaledPort, "/kovra/v2/sign/", signOn).rfind(R"({"code":"00")", 0)
                    == 0;
            },
            {} },
        { "journal start + finish",
            [&commitsOnly, &answer] {
                const auto start = commitsOnly.start(QString(), QStringLiteral("1"),
                    QStringLiteral("/kovra/v2/sign/"), QString::fromLatin1(signOn));
                return start.claim == TransactionJournal::Claim::Started
                    && commitsOnly.finish(start.id, 0, QString::fromStdString(answer));
            },
            {} },
        { "4 KiB write + fdatasync", [syncFd] { return syncedWrite(syncFd); }, {} },
    };
    // The servers need the main thread's event loop; the clients block in their own.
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
    ::close(syncFd);
    if (exitCode != 0)
        return exitCode;

    std::printf("v2 sign-on, median of %d, journal in %s:\n", count, qPrintable(journalDir.path()));
    for (Series& s : series)
        std::printf("  %-24s %8.3f ms\n", s.name, s.median());
    std::printf("  %-24s %8.3f ms\n", "added by the journal", series[1].median() - series[0].median());
    reportFilledSize(journalDir.filePath(QStringLiteral("filled.sqlite")), QString::fromStdString(answer));
    return 0;
}
