#pragma once

#include "transactionrecord.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <optional>

class SqliteStatement;
struct sqlite3;

// The durable record of every request that reached a payment library call,
// kept in a SQLite database (WAL, full synchronous commits, owner-only file).
// A row is written "running" before the call and "answered" with the answer
// after it; rows still "running" when the journal is opened were cut off by
// the end of the program and become "interrupted".
//
// Safe to use from any thread: one lock serialises every statement. A journal
// that cannot be opened or written says so once in the log and answers every
// call as unusable; it tries to open its file again on the next call.
class TransactionJournal
{
public:
    // Milliseconds since 1970, UTC.
    using Clock = std::function<qint64()>;

    // The program's journal: "journal.sqlite" beside its settings files,
    // keeping rows for the "JournalDays" of server.ini. Opened on first use.
    static TransactionJournal* instance();

    // Opens (creating when missing) the database at filePath. Rows that
    // started more than keepDays days ago are deleted now and then once a day
    // (0 keeps every row).
    TransactionJournal(const QString& filePath, int keepDays, Clock clock = {});
    ~TransactionJournal();
    TransactionJournal(const TransactionJournal&) = delete;
    TransactionJournal& operator=(const TransactionJournal&) = delete;

    enum class Claim {
        Started, // a new "running" row; run the call, then finish(id, ...)
        Answered, // the key's request was answered before: answer holds it
        Conflict, // the key belongs to another path or body
        Interrupted, // the key's request was cut off; its outcome is unknown
        Unusable, // nothing could be read or written
    };
    struct Start {
        Claim claim = Claim::Unusable;
        qint64 id = 0;
        QString answer;
    };

    // Records the start of a library call. A null key records a new row. A
    // key already in the journal records nothing: a request still running
    // under it is waited for, then its row decides the claim.
    Start start(const QString& key, const QString& order, const QString& path, const QString& request);
    // Stores the answer of a started row (a null code when the library gave
    // none). Id 0 (nothing was recorded) is ignored. False when not stored.
    bool finish(qint64 id, std::optional<int> code, const QString& answer);

    // Nothing when the journal is unusable.
    std::optional<QList<TransactionRecord>> byKey(const QString& key);
    // The rows of an order number, newest first; at most limit when limit > 0.
    std::optional<QList<TransactionRecord>> byOrder(const QString& order, int limit);
    std::optional<QList<TransactionRecord>> newest(int limit);

    QString filePath() const;

private:
    bool ensureOpen();
    bool prepareSchema();
    // Deletes the rows older than the days kept.
    void purge();
    // purge() when a day has passed since the last one.
    void purgeIfDue();
    void reportFailure(const QString& reason);
    void reportFailure(const char* what);
    // The rows matching condition (the SQL after FROM), its parameters bound by bind.
    std::optional<QList<TransactionRecord>> select(
        const char* condition, const std::function<void(SqliteStatement&)>& bind);

    const QString m_filePath;
    const int m_keepDays;
    const Clock m_clock;

    QMutex m_mutex;
    QWaitCondition m_finished;
    sqlite3* m_db = nullptr;
    QSet<qint64> m_inFlight; // rows started by this process and not finished yet
    qint64 m_lastPurgeMs = 0;
    bool m_failureReported = false;
};
