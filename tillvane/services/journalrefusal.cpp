/*
 * Writes a refusal as an answer object with code "01" and the given message, then sets the HTTP
 * status with an empty reason text.
 */
#include "journalrefusal.h"

#include "answerobject.h"
#include "httpresponse.h"

namespace JournalMessage
{
const QString unusable = QStringLiteral("交易记录不可用");
} // namespace JournalMessage

void writeJournalRefusal(HttpResponse* response, int status, const QString& message)
{
    AnswerObject(QStringLiteral("01"), message).writeTo(response, false);
    response->setStatus(status, QString());
}
