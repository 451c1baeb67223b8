#pragma once

#include <QString>

class HttpResponse;

// Answers of the journal's paths and of the Idempotency-Key header that are
// not a payment answer: the HTTP status with {"code":"01","msg":message}.
void writeJournalRefusal(HttpResponse* response, int status, const QString& message);

namespace JournalMessage
{
// The journal could not be read or written.
extern const QString unusable;
} // namespace JournalMessage
