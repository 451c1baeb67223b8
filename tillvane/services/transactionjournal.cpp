/*
 * Keeps a SQLite journal of payment library calls, with one mutex guarding the database handle,
 * the set of in-flight row ids, the purge time and the failure flag. Every public call takes the
 * lock, and all but finish() call ensureOpen(), which opens the file lazily, switches on WAL and
 * full sync, creates the table and marks leftover running rows interrupted. A failed open leaves
 * the handle null, so the next call tries again. start() either inserts a running row or, for a
 * known key, returns the earlier row's outcome, waiting on m_finished while this process still
 * runs that key. finish() stores the answer and wakes those waiters; the queries share select().
 */
#include "transactionjournal.h"

#include "journaldays.h"
#include "owneronlyfile.h"
#include "programlog.h"
#include "resolveconfigpath.h"
#include "sqlitestatement.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <sqlite3.h>

namespace
{

// 86,400,000 ms. Being a qint64, it keeps m_keepDays * kDayMs in 64 bits: 30 days give
// 2,592,000,000, more than an int holds.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
// Another process reading the file (a backup, the sqlite3 shell) holds its
// lock briefly; wait that long before a statement gives up.
constexpr int kBusyTimeoutMs = 2000;

// Runs on each open; IF NOT EXISTS leaves an existing table and its rows alone. SQLite lets any
// number of rows have a NULL idempotency_key despite UNIQUE, so requests without a key never
// collide.
const char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    idempotency_key TEXT UNIQUE,
    order_no TEXT,
    path TEXT NOT NULL,
    request TEXT NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('running', 'answered', 'interrupted')),
    result_code INTEGER,
    answer TEXT,
    started_ms INTEGER NOT NULL,
    finished_ms INTEGER
);
CREATE INDEX IF NOT EXISTS transactions_order ON transactions (order_no);
CREATE INDEX IF NOT EXISTS transactions_started ON transactions (started_ms);
)";

// The order must match the positions recordAt() reads: id is column 0 and finished_ms column 9.
const char kColumns[]
    = "id, idempotency_key, order_no, path, request, state, result_code, answer, started_ms, finished_ms";

// Texts of NOT NULL columns: a request without body or path is stored empty.
QString nonNull(const QString& text)
{
    // A null QString would bind SQL NULL and break the NOT NULL constraint of path and request.
    return text.isNull() ? QStringLiteral("") : text;
}

// The clock used when the constructor is given an empty one.
qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Maps the current row of a query over kColumns onto a record by column position.
TransactionRecord recordAt(const SqliteStatement& row)
{
    TransactionRecord record;
    record.id = row.integer(0);
    record.key = row.text(1);
    record.order = row.text(2);
    record.path = row.text(3);
    record.request = row.text(4);
    record.state = row.text(5);
    // A NULL result_code or finished_ms leaves the optional empty, so a row not yet answered has
    // neither.
    if (!row.isNull(6))
        record.code = static_cast<int>(row.integer(6));
    record.answer = row.text(7);
    record.startedMs = row.integer(8);
    if (!row.isNull(9))
        record.finishedMs = row.integer(9);
    return record;
}

} // namespace

TransactionJournal* TransactionJournal::instance()
{
    // A function-local static: it is built once on the first call, even with several threads, and
    // closed at program exit. Both paths and the days kept are read only then.
    static TransactionJournal journal(resolveConfigPath(QStringLiteral("./journal.sqlite")),
        journalDaysIn(resolveConfigPath(QStringLiteral("./server.ini"))));
    return &journal;
}

TransactionJournal::TransactionJournal(const QString& filePath, int keepDays, Clock clock)
    : m_filePath(filePath)
    , m_keepDays(keepDays)
    , m_clock(clock ? std::move(clock) : Clock(systemClock))
{
    // Holds the lock as every other caller of ensureOpen() does. A failed open here is only
    // logged, and the next public call tries again.
    QMutexLocker lock(&m_mutex);
    ensureOpen();
}

TransactionJournal::~TransactionJournal()
{
    // Each SqliteStatement is a local of the method that made it, so none is left unfinalised
    // here. sqlite3_close on a null handle does nothing.
    sqlite3_close(m_db);
}

QString TransactionJournal::filePath() const
{
    return m_filePath;
}

bool TransactionJournal::ensureOpen()
{
    // Already open: nothing to redo. Only failure paths ever reset m_db to null.
    if (m_db)
        return true;
    QString reason;
    // sqlite3_open_v2 below gets no SQLITE_OPEN_CREATE, so it opens only a file that exists after
    // this step.
    if (!prepareOwnerOnlyFile(m_filePath, &reason)) {
        reportFailure(reason);
        return false;
    }
    if (sqlite3_open_v2(QFile::encodeName(m_filePath).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        // SQLite can hand back a handle even when the open fails, and that handle must still be
        // closed. A null handle means it could not allocate one.
        reportFailure(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Without a busy timeout, any moment of lock contention would fail the statement at once.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (!prepareSchema()) {
        reportFailure(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Re-arms reportFailure() so that a later failure is logged again.
    m_failureReported = false;
    // Counts the rows that the final UPDATE of prepareSchema() just marked interrupted.
    const int interrupted = sqlite3_changes(m_db);
    if (interrupted > 0)
        qCDebug(programLog).noquote()
            << QStringLiteral("transaction journal: %1 transaction(s) interrupted by the end of the program")
                   .arg(interrupted);
    // Runs on every open and sets m_lastPurgeMs, so purgeIfDue() then waits a full day.
    purge();
    return true;
}

bool TransactionJournal::prepareSchema()
{
    // WAL keeps readers off the writer's back; FULL makes every commit reach
    // the disk before the library call starts or its answer goes out.
    SqliteStatement wal(m_db, "PRAGMA journal_mode=WAL");
    if (wal.step() != SQLITE_ROW || wal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return false;
    if (sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // sqlite3_exec runs every statement in kSchema, the table and both indexes.
    if (sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Left for last, so that sqlite3_changes() counts the rows it marks.
    return SqliteStatement(m_db, "UPDATE transactions SET state = 'interrupted' WHERE state = 'running'")
        .run();
}

void TransactionJournal::purgeIfDue()
{
    // Example: last purge at 1,000 and clock at 86,401,000 gives exactly kDayMs, so it purges.
    if (m_clock() - m_lastPurgeMs >= kDayMs)
        purge();
}

void TransactionJournal::purge()
{
    const qint64 now = m_clock();
    m_lastPurgeMs = now;
    // Zero or negative keeps every row, but the time is still recorded so the check waits another
    // day.
    if (m_keepDays <= 0)
        return;
    // Running rows are never deleted, however old, so a call still in flight keeps its row.
    SqliteStatement purge(m_db, "DELETE FROM transactions WHERE started_ms < ? AND state != 'running'");
    // Example: keepDays 30 deletes rows that started more than 2,592,000,000 ms before now.
    purge.bind(1, now - m_keepDays * kDayMs);
    if (!purge.run())
        reportFailure(sqlite3_errmsg(m_db));
    else if (sqlite3_changes(m_db) > 0)
        qCDebug(programLog).noquote()
            << QStringLiteral("transaction journal: %1 row(s) older than %2 days deleted")
                   .arg(sqlite3_changes(m_db))
                   .arg(m_keepDays);
}

void TransactionJournal::reportFailure(const QString& reason)
{
    // Logs once per run of failures. A successful open or insert clears the flag.
    if (m_failureReported)
        return;
    m_failureReported = true;
    qWarning().noquote() << QStringLiteral("transaction journal %1 unusable: %2").arg(m_filePath, reason);
}

void TransactionJournal::reportFailure(const char* what)
{
    reportFailure(QString::fromUtf8(what));
}

TransactionJournal::Start TransactionJournal::start(
    const QString& key, const QString& order, const QString& path, const QString& request)
{
    // The lock is held for the whole claim. m_finished.wait() releases it while sleeping and takes
    // it back before returning.
    QMutexLocker lock(&m_mutex);
    if (!ensureOpen())
        return {};
    purgeIfDue();
    // Re-reads the row after every wake-up, because the row may have been answered or may still be
    // running.
    while (!key.isNull()) {
        const std::optional<QList<TransactionRecord>> found
            = select("WHERE idempotency_key = ?", [&key](SqliteStatement& s) { s.bind(1, key); });
        if (!found)
            return {};
        if (found->isEmpty())
            break;
        const TransactionRecord& row = found->first();
        // The same key with another path or body is refused and its row id returned, whatever its
        // state.
        if (row.path != path || row.request != request)
            return { Claim::Conflict, row.id, {} };
        if (row.state == TransactionState::answered)
            return { Claim::Answered, row.id, row.answer };
        if (row.state == TransactionState::interrupted)
            return { Claim::Interrupted, row.id, {} };
        if (!m_inFlight.contains(row.id))
            return { Claim::Unusable, row.id, {} }; // finished, but its answer could not be stored
        // Woken by any finish(), even one for another key. The loop then checks this key's row
        // again.
        m_finished.wait(&m_mutex);
    }

    SqliteStatement insert(m_db,
        "INSERT INTO transactions (idempotency_key, order_no, path, request, state, started_ms) "
        "VALUES (?, ?, ?, ?, 'running', ?)");
    // A null key or order binds SQL NULL.
    insert.bind(1, key).bind(2, order).bind(3, nonNull(path)).bind(4, nonNull(request)).bind(5, m_clock());
    if (!insert.run()) {
        reportFailure(sqlite3_errmsg(m_db));
        // The default Start: Unusable with id 0, which finish() ignores.
        return {};
    }
    m_failureReported = false;
    // The rowid is per connection and is read under the lock, so it belongs to this insert.
    const qint64 id = sqlite3_last_insert_rowid(m_db);
    // Marks the row as in flight, so that a start() with the same key waits for it instead of
    // answering Unusable.
    m_inFlight.insert(id);
    return { Claim::Started, id, {} };
}

bool TransactionJournal::finish(qint64 id, std::optional<int> code, const QString& answer)
{
    // Id 0 comes from a Start that recorded nothing, so there is no row to update.
    if (id == 0)
        return false;
    QMutexLocker lock(&m_mutex);
    // finish() does not try to reopen.
    if (!m_db)
        return false;
    SqliteStatement update(m_db,
        "UPDATE transactions SET state = 'answered', result_code = ?, answer = ?, finished_ms = ? "
        "WHERE id = ?");
    if (code)
        update.bind(1, qint64(*code));
    else
        update.bindNull(1);
    update.bind(2, nonNull(answer)).bind(3, m_clock()).bind(4, id);
    const bool stored = update.run();
    if (!stored)
        reportFailure(sqlite3_errmsg(m_db));
    // Whatever became of the row, nobody may wait for it any longer.
    m_inFlight.remove(id);
    // Wakes every waiter, since several start() calls may wait on different keys.
    m_finished.wakeAll();
    return stored;
}

std::optional<QList<TransactionRecord>> TransactionJournal::byKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    if (!ensureOpen())
        return std::nullopt;
    purgeIfDue();
    return select("WHERE idempotency_key = ?", [&key](SqliteStatement& s) { s.bind(1, key); });
}

std::optional<QList<TransactionRecord>> TransactionJournal::byOrder(const QString& order, int limit)
{
    QMutexLocker lock(&m_mutex);
    if (!ensureOpen())
        return std::nullopt;
    purgeIfDue();
    // A limit of 0 or below binds -1, which SQLite takes as no limit.
    return select("WHERE order_no = ? ORDER BY started_ms DESC, id DESC LIMIT ?",
        [&order, limit](SqliteStatement& s) { s.bind(1, order).bind(2, qint64(limit > 0 ? limit : -1)); });
}

std::optional<QList<TransactionRecord>> TransactionJournal::newest(int limit)
{
    QMutexLocker lock(&m_mutex);
    if (!ensureOpen())
        return std::nullopt;
    purgeIfDue();
    return select("ORDER BY started_ms DESC, id DESC LIMIT ?",
        [limit](SqliteStatement& s) { s.bind(1, qint64(limit > 0 ? limit : -1)); });
}

std::optional<QList<TransactionRecord>> TransactionJournal::select(
    const char* condition, const std::function<void(SqliteStatement&)>& bind)
{
    // condition becomes part of the SQL text. Values reach the statement only through bind, as
    // each caller here does.
    const QByteArray sql = QByteArray("SELECT ") + kColumns + " FROM transactions " + condition;
    SqliteStatement query(m_db, sql.constData());
    // If preparing failed, step() fails too, so the error is reported below rather than here.
    bind(query);
    QList<TransactionRecord> rows;
    int rc = query.step();
    for (; rc == SQLITE_ROW; rc = query.step())
        rows.append(recordAt(query));
    // Any result other than SQLITE_DONE, even after some rows, throws away the rows read and
    // answers nothing.
    if (rc != SQLITE_DONE) {
        reportFailure(sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    return rows;
}
