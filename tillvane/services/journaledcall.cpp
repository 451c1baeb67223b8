/*
 * Ties one payment request to the transaction journal through its Idempotency-Key. The constructor
 * either answers the request itself, which isAnswered then reports, or keeps the id of a newly
 * started transaction. finish records the result code and response body for that id, and the
 * destructor records a finish without code when the caller never called finish. A request without
 * key goes on unjournaled when no journal can record it.
 */
#include "journaledcall.h"

#include "httprequest.h"
#include "httpresponse.h"
#include "journalrefusal.h"
#include "programlog.h"
#include "transactionjournal.h"

#include <QDebug>
#include <QHash>

#include <algorithm>

namespace
{

const QString kKeyHeader = QStringLiteral("Idempotency-Key");
const QString kReplayedHeader = QStringLiteral("Idempotent-Replayed");
const QString kExposeHeaders = QStringLiteral("Access-Control-Expose-Headers");
// Long enough for a UUID or a shop's own composite key, short enough to index.
constexpr int kMaxKeyLength = 255;

} // namespace

JournaledCall::JournaledCall(
    TransactionJournal* journal, HttpRequest* request, HttpResponse* response, const QString& order)
    : m_journal(journal)
    , m_response(response)
{
    const QString key = keyOf(request);
    // A present but invalid key is refused with 400 before the journal is touched.
    if (!key.isNull() && !isValidKey(key)) {
        m_answered = true;
        writeJournalRefusal(response, 400, QStringLiteral("Idempotency-Key须为1至255个可见ASCII字符"));
        return;
    }
    // Without a journal a keyed request gets 503, while one without key proceeds with m_id 0, so
    // finish records nothing.
    if (!journal) {
        if (!key.isNull()) {
            m_answered = true;
            writeJournalRefusal(response, 503, JournalMessage::unusable);
        }
        return;
    }

    const TransactionJournal::Start start
        = journal->start(key, order, request->url().path(QUrl::FullyDecoded), request->body());
    switch (start.claim) {
    case TransactionJournal::Claim::Started:
        m_id = start.id;
        return;
    case TransactionJournal::Claim::Answered:
        m_answered = true;
        qCDebug(programLog).noquote()
            << "Idempotency-Key" << key << "answered again from transaction" << start.id;
        // A finished transaction with the same key is answered from its stored answer instead of
        // running again.
        replay(start.answer);
        return;
    case TransactionJournal::Claim::Conflict:
        m_answered = true;
        writeJournalRefusal(response, 422, QStringLiteral("Idempotency-Key已用于另一笔请求"));
        return;
    case TransactionJournal::Claim::Interrupted:
        m_answered = true;
        writeJournalRefusal(
            response, 409, QStringLiteral("该Idempotency-Key的交易执行中被中断，结果未知，请核对终端记录"));
        return;
    case TransactionJournal::Claim::Unusable:
        // A payment without key goes on; the journal has logged why it cannot record it.
        if (!key.isNull()) {
            m_answered = true;
            writeJournalRefusal(response, 503, JournalMessage::unusable);
        }
        return;
    }
}

JournaledCall::~JournaledCall()
{
    if (!m_finished)
        finish(std::nullopt);
}

bool JournaledCall::isAnswered() const
{
    return m_answered;
}

void JournaledCall::finish(std::optional<int> code)
{
    m_finished = true;
    // Only the Started case sets m_id, so every other outcome records nothing here.
    if (m_id != 0)
        m_journal->finish(m_id, code, m_response->body());
}

void JournaledCall::replay(const QString& answer)
{
    m_response->setStatus(200, QString());
    m_response->setJson(answer);
    m_response->setHeader(kReplayedHeader, QStringLiteral("true"));
    // A web page may read the header only when it is exposed.
    const QString exposed = m_response->headers().value(kExposeHeaders);
    // Example: an existing "X-A" exposure becomes "X-A, Idempotent-Replayed".
    m_response->setHeader(
        kExposeHeaders, exposed.isEmpty() ? kReplayedHeader : exposed + ", " + kReplayedHeader);
}

QString JournaledCall::keyOf(HttpRequest* request)
{
    const QHash<QString, QString>& headers = request->headers();
    for (auto header = headers.cbegin(); header != headers.cend(); ++header) {
        // A null header value becomes an empty string, so a present key is told apart from an
        // absent one and then fails isValidKey.
        if (header.key().compare(kKeyHeader, Qt::CaseInsensitive) == 0)
            return header.value().isNull() ? QStringLiteral("") : header.value();
    }
    return QString();
}

bool JournaledCall::isValidKey(const QString& key)
{
    if (key.isEmpty() || key.size() > kMaxKeyLength)
        return false;
    // Allowed are 0x21 to 0x7E, printable ASCII without space: "abc-1" passes, "abc 1" fails.
    return std::all_of(
        key.cbegin(), key.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}
