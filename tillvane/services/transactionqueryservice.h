#pragma once

#include "defaulthttpserver.h"

class TransactionJournal;
struct TransactionRecord;
class QJsonObject;

// The status of recorded transactions under "/tillvane/v1/transactions", with
// the cross-origin headers and pre-flight answer of the "/kovra/v2" family:
// - GET /tillvane/v1/transactions/<key>: the row recorded under that
//   Idempotency-Key (404 when there is none);
// - GET /tillvane/v1/transactions?order=<order number>: {"transactions":[...]},
//   every row of that order number, newest first (at most ?limit= rows);
// - GET /tillvane/v1/transactions[?limit=N]: the newest N rows (default 50).
// A limit outside 1 to 500 or an empty order is refused (400); a journal that
// cannot be read answers 503.
class TransactionQueryService : public DefaultHttpServer
{
public:
    explicit TransactionQueryService(TransactionJournal* journal);

    bool handle(HttpRequest* request, HttpResponse* response) override;
    const QList<RouteEntry>& routes() override;

    // A row as the query paths show it; times in ISO 8601 with the local offset.
    static QJsonObject toJson(const TransactionRecord& record);
    // Milliseconds since 1970 as local time, e.g. 2026-12-10T14:03:07.125+08:00.
    static QString isoTime(qint64 ms);

private:
    bool byKey(HttpRequest* request, HttpResponse* response);
    bool list(HttpRequest* request, HttpResponse* response);
    bool preflight(HttpRequest* request, HttpResponse* response);

    TransactionJournal* const m_journal;
};
