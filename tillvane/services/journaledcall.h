#pragma once

#include <QString>

#include <optional>

class HttpRequest;
class HttpResponse;
class TransactionJournal;

// The journal's part in one payment request that is about to call the
// library. Built right before the call, it records the request and honours
// its Idempotency-Key header (1 to 255 visible ASCII characters):
// - a new key, or none: the call runs and is recorded (under the key);
// - a key answered before, with the same path and body: the recorded answer
//   is written again, with "Idempotent-Replayed: true";
// - a key whose first request still runs: waits for it, then as above;
// - a key of another path or body (422), of a request cut off by the end of
//   the program (409), a malformed key (400), a key while the journal is
//   unusable (503): a refusal is written.
// When isAnswered() is true the library must not be called. Otherwise the
// caller writes its answer and calls finish(); a call left unfinished is
// finished with the response as it stands when this object goes.
//
// Without a journal nothing is recorded and every key is refused as if the
// journal were unusable. A request without key runs whatever the journal's
// state.
class JournaledCall
{
public:
    JournaledCall(
        TransactionJournal* journal, HttpRequest* request, HttpResponse* response, const QString& order);
    ~JournaledCall();
    JournaledCall(const JournaledCall&) = delete;
    JournaledCall& operator=(const JournaledCall&) = delete;

    bool isAnswered() const;
    // Stores the response's body as the answer, with the library's result
    // code (none when the library gave none).
    void finish(std::optional<int> code);

    // The request's Idempotency-Key header (its name in any letter case); a
    // null text when there is none.
    static QString keyOf(HttpRequest* request);
    static bool isValidKey(const QString& key);

private:
    void replay(const QString& answer);

    TransactionJournal* const m_journal;
    HttpResponse* const m_response;
    qint64 m_id = 0;
    bool m_answered = false;
    bool m_finished = false;
};
