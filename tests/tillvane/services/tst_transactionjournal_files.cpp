// The journal's files: an owner-only database in WAL mode, and a journal that
// cannot be opened or written, which says so once and answers as unusable.
#include "logcapture.h"
#include "transactionjournal.h"
#include "unprivilegedrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

namespace
{

using Claim = TransactionJournal::Claim;

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file never compares equal to 0600.
mode_t permissionsOf(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Opens its own read-only connection with the SQLite C API and asks for journal_mode; the result
// stays empty if the open, the prepare or the step fails.
QString journalModeOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString mode;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // Both calls accept a null handle, and sqlite3_open_v2 can return a handle even when it fails,
    // so closing here covers every path.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return mode;
}

TEST(TransactionJournalFiles, DatabaseAndItsCompanionsAreForTheOwnerOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("journal.sqlite");
    {
        // A file left readable by everyone is tightened as well.
        QFile loose(path);
        ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
        // The file is made in advance with read for others, to check that an existing file is
        // tightened to the owner too.
        loose.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    TransactionJournal journal(path, 90);
    // One start writes a row before the mode and the three files are checked.
    ASSERT_EQ(journal.start("k", QString(), "/p/", "{}").claim, Claim::Started);

    // WAL mode is kept in the database file, so a second connection reads it back as "wal".
    EXPECT_EQ(journalModeOf(path), "wal");
    for (const char* suffix : { "", "-wal", "-shm" }) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(QFile::exists(path + suffix));
        EXPECT_EQ(permissionsOf(path + suffix), mode_t(0600));
    }
}

TEST(TransactionJournalFiles, JournalThatCannotBeOpenedIsUnusableAndSaysSoOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder where the file should be: not even root can open it.
    const QString path = folder.filePath("journal.sqlite");
    // A directory at the database path makes the open fail.
    ASSERT_TRUE(QDir().mkdir(path));

    LogCapture log;
    TransactionJournal journal(path, 90);
    // Keyless and keyed starts are both refused, and the queries return an empty optional rather
    // than an empty list.
    EXPECT_EQ(journal.start(QString(), QString(), "/kovra/pay/", "{}").claim, Claim::Unusable);
    EXPECT_EQ(journal.start("k", QString(), "/kovra/pay/", "{}").claim, Claim::Unusable);
    EXPECT_FALSE(journal.byKey("k").has_value());
    EXPECT_FALSE(journal.newest(10).has_value());
    // Four calls on the unusable journal leave exactly one log line that names the path.
    EXPECT_EQ(log.count("transaction journal " + path + " unusable: "), 1)
        << log.lines().join('\n').toStdString();
}

TEST(TransactionJournalFiles, ReadOnlyFileOrFolderMakesTheJournalUnusable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QFileDevice::Permissions readable
        = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions traversable
        = readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The temporary folder becomes readable and traversable by all, and writable only by its
    // owner.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), traversable | QFileDevice::WriteOwner));

    // A journal file that exists but is read-only, in a writable folder...
    ASSERT_TRUE(QDir(folder.path()).mkdir("readonly-file"));
    const QString readOnlyFile = folder.filePath("readonly-file/journal.sqlite");
    {
        // This block makes the file with one row and closes it before its permissions are
        // narrowed.
        TransactionJournal made(readOnlyFile, 90);
        made.start("old", QString(), "/p/", "{}");
    }
    // The file becomes read-only for everyone, while its folder is writable by all, so only the
    // file itself blocks writing.
    QFile::setPermissions(readOnlyFile, readable);
    QFile::setPermissions(folder.filePath("readonly-file"),
        traversable | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    // ...and a folder that does not let the file be made.
    ASSERT_TRUE(QDir(folder.path()).mkdir("readonly-folder"));
    // This folder can be entered but not written, so no database file can be made in it.
    QFile::setPermissions(folder.filePath("readonly-folder"), traversable);

    for (const QString& path : { readOnlyFile, folder.filePath("readonly-folder/journal.sqlite") }) {
        SCOPED_TRACE(path.toStdString());
        // The starts run inside runUnprivileged, and the test expects a true result from it for
        // each path.
        EXPECT_TRUE(runUnprivileged([&path] {
            TransactionJournal journal(path, 90);
            return journal.start(QString(), QString(), "/kovra/pay/", "{}").claim == Claim::Unusable
                && journal.start("k", QString(), "/kovra/pay/", "{}").claim == Claim::Unusable;
        }));
    }
    // The failed open in the read-only folder leaves no file behind.
    EXPECT_FALSE(QFile::exists(folder.filePath("readonly-folder/journal.sqlite")));
}

} // namespace
