#pragma once

#include <QString>

#include <optional>

// One row of the transaction journal: a request that reached a payment
// library call, and its answer once there is one.
struct TransactionRecord {
    qint64 id = 0;
    QString key; // the Idempotency-Key; null when the request had none
    QString order; // the order number found in the body; null when none
    QString path;
    QString request; // the request body as it came
    QString state; // "running", "answered" or "interrupted"
    std::optional<int> code; // the library's result code, once answered
    QString answer; // the answer body, once answered
    qint64 startedMs = 0; // milliseconds since 1970, UTC
    std::optional<qint64> finishedMs;
};

// The states a row goes through.
namespace TransactionState
{
inline const QString running = QStringLiteral("running");
inline const QString answered = QStringLiteral("answered");
inline const QString interrupted = QStringLiteral("interrupted");
} // namespace TransactionState
