/*
 * Tests HttpRequestDecoder, which takes bytes from a ReceiveBuffer and returns a decoded
 * HttpRequest, null while the request is still incomplete, or throws to refuse it. DecoderFixture
 * appends bytes to one buffer and sorts each decode call into Pending, Decoded or Refused, keeping
 * the status a RefusedRequestException carries. The buffer lives across calls, so bytes left after
 * one request are the start of the next; decodeNext checks this without feeding more. The cases
 * cover requests in pieces, early rejection of first bytes that cannot start a method, header
 * parsing, Content-Length and chunked framing, Expect: 100-continue and the 1048576-byte body
 * limit.
 */
#include "httprequest.h"
#include "httprequestdecoder.h"
#include "logcapture.h"
#include "receivebuffer.h"
#include "refusedrequestexception.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

enum class Outcome { Pending, Decoded, Refused };

// Decodes the next request of the buffer and keeps it for inspection.
class DecoderFixture : public ::testing::Test
{
protected:
    // The buffer keeps what earlier feeds left, so each piece continues the same request.
    Outcome feed(const QByteArray& bytes)
    {
        buffer->append(bytes.constData(), bytes.size());
        return decodeNext();
    }

    // refusalStatus and pending are reset first, so both describe only this call and not an
    // earlier one.
    Outcome decodeNext()
    {
        refusalStatus = 0;
        pending = PendingRequest();
        try {
            request.reset(decoder.decode(*buffer, &pending));
        } catch (const RefusedRequestException& refusal) {
            request.reset();
            refusalStatus = refusal.statusCode();
            return Outcome::Refused;
        } catch (...) {
            request.reset();
            return Outcome::Refused;
        }
        // A null result means the buffer does not yet hold a whole request.
        return request ? Outcome::Decoded : Outcome::Pending;
    }

    LogCapture log;
    HttpRequestDecoder decoder;
    // Held by pointer so a test can swap in a fresh buffer, or a smaller one, between cases.
    std::unique_ptr<ReceiveBuffer> buffer = std::make_unique<ReceiveBuffer>();
    std::unique_ptr<HttpRequest> request;
    PendingRequest pending;
    // The status a refused request is to be answered with; 0 when it gets no answer.
    int refusalStatus = 0;
};

struct PiecesCase {
    const char* name;
    // Every piece but the last must leave the request pending, so a case proves the decoder waits
    // at each split point.
    QList<QByteArray> pieces; // each piece but the last leaves the request pending
    Outcome outcome;
    const char* logLine; // a message expected in the log, or empty
};

// Lets gtest print a case by its name instead of dumping its raw bytes.
void PrintTo(const PiecesCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecoderPieces : public DecoderFixture, public ::testing::WithParamInterface<PiecesCase>
{
};

TEST_P(DecoderPieces, DecodesOnlyOnceTheLastPieceArrived)
{
    const PiecesCase& c = GetParam();
    for (int i = 0; i + 1 < c.pieces.size(); ++i)
        ASSERT_EQ(feed(c.pieces.at(i)), Outcome::Pending) << "piece " << i;
    EXPECT_EQ(feed(c.pieces.last()), c.outcome);
    if (*c.logLine) {
        EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
    }
}

// "GE", "OPTIONS " and a lower-case method followed by part of a path must wait, because they can
// still start a request line. "GETS /nowhere" and "HELO mail" are refused before any line end. A
// zero byte first is refused at once when no line end has arrived, but as a method-line error when
// a full line is there. A chunked body split between CR and LF still waits.
INSTANTIATE_TEST_SUITE_P(Table, DecoderPieces,
    ::testing::Values(
        PiecesCase { "whole_get", { "GET / HTTP/1.1\r\nHost: a\r\n\r\n" }, Outcome::Decoded, "" },
        PiecesCase { "in_pieces",
            { "PO", "ST /kovra/v2/dotrans/ HTTP/1.1\r\n", "Content-Length: 6\r\n", "Host: a\r\n", "\r\n",
                "{\"a\"", ":1}" },
            Outcome::Decoded, "decode http in thread: " },
        PiecesCase { "bare_lf_lines", { "GET / HTTP/1.1\nHost: a\n", "\n" }, Outcome::Decoded, "" },
        PiecesCase { "two_method_letters_wait", { "GE", "T / HTTP/1.1\r\n\r\n" }, Outcome::Decoded, "" },
        PiecesCase { "method_list_run_waits", { "OPTIONS ", "/ HTTP/1.1\r\n\r\n" }, Outcome::Decoded, "" },
        PiecesCase {
            "not_a_method", { "\x16\x03\x01\x02" }, Outcome::Refused, "received data is not http package." },
        PiecesCase { "request_line_split_in_its_path",
            { "GET", " /kovra/v2/dot", "rans/ HTTP/1.1\r\n", "\r\n" }, Outcome::Decoded, "" },
        PiecesCase {
            "lower_case_method_then_path_waits", { "post /a", "bc HTTP/1.1\r\n\r\n" }, Outcome::Decoded, "" },
        PiecesCase {
            "patch_method_then_path_waits", { "PATCH /a", "bc HTTP/1.1\r\n\r\n" }, Outcome::Decoded, "" },
        PiecesCase { "unknown_method_before_the_space", { "GETS /nowhere" }, Outcome::Refused,
            "received data is not http package." },
        PiecesCase { "eight_bytes_of_no_method", { "HELO mail" }, Outcome::Refused,
            "received data is not http package." },
        PiecesCase {
            "two_part_request_line", { "GET /\r\n\r\n" }, Outcome::Refused, "http method line error." },
        PiecesCase { "crlf_before_request_line", { "\r\nGET / HTTP/1.1\r\n\r\n" }, Outcome::Refused,
            "http method line error." },
        PiecesCase { "body_over_limit", { "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n" },
            Outcome::Refused, "decode body failed" },
        PiecesCase { "chunked_in_pieces",
            { "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "4\r", "\nab", "cd", "\r\n", "0\r\n",
                "\r", "\n" },
            Outcome::Decoded, "" },
        PiecesCase { "zero_byte_first_on_the_request_line", { QByteArray("\0GET / HTTP/1.1\r\n\r\n", 20) },
            Outcome::Refused, "http method line error." },
        PiecesCase { "zero_byte_first_before_any_line_end", { QByteArray("\0GET", 4) }, Outcome::Refused,
            "received data is not http package." },
        PiecesCase { "zero_byte_after_method_letters", { QByteArray("GE\0", 3) }, Outcome::Refused,
            "received data is not http package." },
        PiecesCase { "header_line_starting_with_zero_byte",
            { "GET / HTTP/1.1\r\n", QByteArray("\0X: y\r\n", 7), "\r\n" }, Outcome::Decoded, "" }),
    [](const ::testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

TEST_F(DecoderFixture, RequestLineGivesMethodUrlVersionAndQuery)
{
    // The method keeps its case, words after the version are ignored, and the query keeps its
    // escapes and its second '?'.
    ASSERT_EQ(feed("get /kovra/v2/dotrans/?a=1&b=%41?c HTTP/1.0 extra\r\n\r\n"), Outcome::Decoded);
    EXPECT_EQ(request->method(), "get");
    EXPECT_EQ(request->version(), "HTTP/1.0");
    EXPECT_EQ(request->url().path(), "/kovra/v2/dotrans/");
    EXPECT_EQ(request->query(), "a=1&b=%41?c");

    ASSERT_EQ(feed("GET /sign/ HTTP/1.1\r\n\r\n"), Outcome::Decoded);
    // With no '?' in the target, query() is expected to give the path.
    EXPECT_EQ(request->query(), "/sign/");
}

TEST_F(DecoderFixture, HeadersKeepNamesAsReceivedAndTheLastValue)
{
    // The names are trimmed but keep their case, so "connection" is stored and "Connection" is
    // not. Values are trimmed, the later X-A wins, and the line without a colon is skipped. That
    // leaves connection, X-A and Host, plus the inserted Content-Length: 4.
    ASSERT_EQ(feed("GET / HTTP/1.1\r\n connection :  keep-alive \r\nX-A: 1\r\nX-A: 2\r\nno colon here\r\n"
                   "Host: 127.0.0.1:8888\r\n\r\n"),
        Outcome::Decoded);
    const auto& headers = request->headers();
    EXPECT_EQ(headers.value("connection"), "keep-alive");
    EXPECT_FALSE(headers.contains("Connection"));
    EXPECT_EQ(headers.value("X-A"), "2");
    EXPECT_EQ(headers.value("Host"), "127.0.0.1:8888");
    EXPECT_EQ(headers.size(), 4); // "Content-Length" is inserted (empty) by the body step
}

TEST_F(DecoderFixture, ZeroOrAbsentContentLengthGiveEmptyBody)
{
    ASSERT_EQ(feed("POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n"), Outcome::Decoded);
    EXPECT_TRUE(request->body().isEmpty());
    // Even without a Content-Length header the decoder adds that name, with an empty value.
    ASSERT_EQ(feed("POST / HTTP/1.1\r\n\r\n"), Outcome::Decoded);
    EXPECT_TRUE(request->body().isEmpty());
    EXPECT_TRUE(request->headers().contains("Content-Length"));
}

TEST_F(DecoderFixture, BodyIsUtf8AndBytesAfterItStayForTheNextRequest)
{
    const QByteArray body = QString::fromUtf8("{\"msg\":\"签到\"}").toUtf8();
    // Content-Length counts UTF-8 bytes, so body.size() is larger than the character count; the
    // bytes after the body must remain for decodeNext.
    ASSERT_EQ(feed("POST /a HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                  + body + "GET /b HTTP/1.1\r\n\r\n"),
        Outcome::Decoded);
    EXPECT_EQ(request->body(), QString::fromUtf8("{\"msg\":\"签到\"}"));
    ASSERT_EQ(decodeNext(), Outcome::Decoded);
    EXPECT_EQ(request->url().path(), "/b");
}

TEST_F(DecoderFixture, ShortBodyTakesTheNextRequestAsBody)
{
    // 3 of 30 body bytes have arrived. The next 27 come from the following feed: "GET /b
    // HTTP/1.1\r\n\r\n" (19 bytes) plus "GET /c H" (8).
    EXPECT_EQ(feed("POST /a HTTP/1.1\r\nContent-Length: 30\r\n\r\nabc"), Outcome::Pending);
    ASSERT_EQ(feed("GET /b HTTP/1.1\r\n\r\nGET /c HTTP/1.1\r\n\r\n"), Outcome::Decoded);
    EXPECT_EQ(request->body(), "abcGET /b HTTP/1.1\r\n\r\nGET /c H");
}

TEST_F(DecoderFixture, ZeroByteEndsTheTextButItsBytesAreConsumed)
{
    // The value "b\0c" is expected to read as "b" and the 5-byte body "ab\0cd" as "ab", yet all 5
    // body bytes are consumed, so the next request starts at "GET /next".
    const char raw[]
        = "POST / HTTP/1.1\r\nX-A: b\0c\r\nContent-Length: 5\r\n\r\nab\0cdGET /next HTTP/1.1\r\n\r\n";
    // Dropping only the final terminator keeps the embedded zero bytes.
    ASSERT_EQ(feed(QByteArray(raw, sizeof raw - 1)), Outcome::Decoded);
    EXPECT_EQ(request->headers().value("X-A"), "b");
    EXPECT_EQ(request->body(), "ab");
    ASSERT_EQ(decodeNext(), Outcome::Decoded);
    EXPECT_EQ(request->url().path(), "/next");
}

// The headers that frame the body count whatever the case of their names; a
// body the decoder cannot frame without doubt is refused with 400 instead of
// leaving bytes behind to be read as the next request.
TEST_F(DecoderFixture, BodyFramingHeadersInAnyCaseAndChunkedBodies)
{
    struct Case {
        const char* name;
        QByteArray headers;
        QByteArray body; // sent after the header block, followed by the next request
        Outcome outcome;
        QString decodedBody;
        int refusalStatus;
    };
    // A repeated equal length is accepted, but differing lengths, a non-number or a negative one
    // give 400. A length beyond 64 bits is refused with no answer (status 0). Chunk sizes are hex:
    // "A" is 10 and "1a" is 26, the alphabet. In the last case 0x80000 plus the announced 0x80001
    // would pass the limit, giving 413.
    const Case cases[] = {
        { "lower-case content-length", "content-length: 3\r\n", "abc", Outcome::Decoded, "abc", 0 },
        { "upper-case content-length", "CONTENT-LENGTH: 3\r\n", "abc", Outcome::Decoded, "abc", 0 },
        { "same length twice", "Content-Length: 3\r\ncontent-length: 3\r\n", "abc", Outcome::Decoded, "abc",
            0 },
        { "two different lengths", "Content-Length: 3\r\ncontent-length: 5\r\n", "abcde", Outcome::Refused,
            "", 400 },
        { "one spelling twice, different lengths", "Content-Length: 3\r\nContent-Length: 5\r\n", "abcde",
            Outcome::Refused, "", 400 },
        { "one spelling twice, same length", "Content-Length: 3\r\nContent-Length: 3\r\n", "abc",
            Outcome::Decoded, "abc", 0 },
        { "length that is no number", "Content-Length: 3x\r\n", "abc", Outcome::Refused, "", 400 },
        { "negative length", "Content-Length: -3\r\n", "abc", Outcome::Refused, "", 400 },
        { "empty length", "Content-Length:\r\n", "", Outcome::Decoded, "", 0 },
        { "length beyond 64 bits", "Content-Length: 184467440737095516160\r\n", "abc", Outcome::Refused, "",
            0 },
        { "coding twice, chunked last", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
            "3\r\nabc\r\n0\r\n\r\n", Outcome::Refused, "", 400 },
        { "chunked", "Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", Outcome::Decoded,
            "abcde", 0 },
        { "chunked, names and value in other cases, hex sizes, extension, trailer",
            "transfer-encoding: Chunked\r\n",
            "A;name=value\r\n0123456789\r\n1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: t\r\n\r\n",
            Outcome::Decoded, "0123456789abcdefghijklmnopqrstuvwxyz", 0 },
        { "chunked with bare LF line ends", "Transfer-Encoding: chunked\r\n", "2\nab\n0\n\n",
            Outcome::Decoded, "ab", 0 },
        { "chunked without chunks", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", Outcome::Decoded, "", 0 },
        { "chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: 8\r\n",
            "3\r\nabc\r\n0\r\n\r\n", Outcome::Refused, "", 400 },
        { "length and chunked in lower case", "content-length: 8\r\ntransfer-encoding: chunked\r\n",
            "3\r\nabc\r\n0\r\n\r\n", Outcome::Refused, "", 400 },
        { "a coding other than chunked", "Transfer-Encoding: gzip, chunked\r\n", "3\r\nabc\r\n0\r\n\r\n",
            Outcome::Refused, "", 400 },
        { "chunk size that is not hex", "Transfer-Encoding: chunked\r\n", "xyz\r\nabc\r\n0\r\n\r\n",
            Outcome::Refused, "", 400 },
        { "empty chunk size", "Transfer-Encoding: chunked\r\n", "\r\nabc\r\n0\r\n\r\n", Outcome::Refused, "",
            400 },
        { "chunk size beyond 64 bits", "Transfer-Encoding: chunked\r\n",
            "10000000000000000\r\nabc\r\n0\r\n\r\n", Outcome::Refused, "", 400 },
        { "chunk longer than its size", "Transfer-Encoding: chunked\r\n", "3\r\nabcd\r\n0\r\n\r\n",
            Outcome::Refused, "", 400 },
        { "decoded body over the limit", "Transfer-Encoding: chunked\r\n",
            "80000\r\n" + QByteArray(0x80000, 'x') + "\r\n80001\r\n", Outcome::Refused, "", 413 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer per case keeps bytes left by a refused case out of the next one.
        buffer = std::make_unique<ReceiveBuffer>();
        // The trailing GET /next proves that the framing consumed exactly the body and nothing
        // past it.
        ASSERT_EQ(feed("POST /a HTTP/1.1\r\n" + c.headers + "\r\n" + c.body + "GET /next HTTP/1.1\r\n\r\n"),
            c.outcome);
        EXPECT_EQ(refusalStatus, c.refusalStatus);
        if (c.outcome != Outcome::Decoded)
            continue;
        EXPECT_EQ(request->body(), c.decodedBody);
        // The exact name is there for services, empty unless sent so.
        EXPECT_TRUE(request->headers().contains("Content-Length"));
        ASSERT_EQ(decodeNext(), Outcome::Decoded);
        EXPECT_EQ(request->url().path(), "/next");
    }
}

TEST_F(DecoderFixture, DecodedChunkedBodyLimitIs1048576Bytes)
{
    const QByteArray head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each half is one chunk of 0x80000 = 524288 bytes, so two of them reach exactly 1048576.
    const QByteArray half = "80000\r\n" + QByteArray(0x80000, 'x') + "\r\n";
    ASSERT_EQ(feed(head + half + half + "0\r\n\r\n"), Outcome::Decoded);
    EXPECT_EQ(request->body().size(), 1048576);

    // A further 1-byte chunk is refused with 413 as soon as its size line arrives, before any of
    // its data.
    EXPECT_EQ(feed(head + half + half + "1\r\n"), Outcome::Refused);
    EXPECT_EQ(refusalStatus, 413);
}

TEST_F(DecoderFixture, ExpectContinueIsReportedOnceTheHeadersAreCompleteAndWithinTheLimit)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Outcome outcome;
        bool awaitsContinue;
        int refusalStatus;
    };
    // awaitsContinue is set only once the header block is complete and the announced body fits.
    // Over the limit, the expectation turns the silent drop into a 413.
    const Case cases[] = {
        { "headers not complete", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n",
            Outcome::Pending, false, 0 },
        { "headers complete", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n",
            Outcome::Pending, true, 0 },
        { "names and value in other cases",
            "POST / HTTP/1.1\r\nexpect: 100-Continue\r\ncontent-length: 3\r\n\r\n", Outcome::Pending, true,
            0 },
        { "chunked body", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n",
            Outcome::Pending, true, 0 },
        { "no expectation", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\n", Outcome::Pending, false, 0 },
        { "exactly the limit", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1048576\r\n\r\n",
            Outcome::Pending, true, 0 },
        { "over the limit", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1048577\r\n\r\n",
            Outcome::Refused, false, 413 },
        // Without the expectation a body over the limit is dropped without an answer.
        { "over the limit, no expectation", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n",
            Outcome::Refused, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer = std::make_unique<ReceiveBuffer>();
        ASSERT_EQ(feed(c.bytes), c.outcome);
        EXPECT_EQ(pending.awaitsContinue, c.awaitsContinue);
        EXPECT_EQ(refusalStatus, c.refusalStatus);
    }
}

TEST_F(DecoderFixture, BodyLimitIs1048576Bytes)
{
    // Exactly 1048576 bytes decode; one more byte is refused and logged.
    const QByteArray head = "POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n";
    ASSERT_EQ(feed(head + QByteArray(1048576, 'x')), Outcome::Decoded);
    EXPECT_EQ(request->body().size(), 1048576);

    EXPECT_EQ(feed("POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n" + QByteArray(1048577, 'x')),
        Outcome::Refused);
    EXPECT_TRUE(log.contains("body length >  1048576  cannot receive"));
}

TEST_F(DecoderFixture, RequestsWrappingAroundASmallStorageDecodeWholeAndInOrder)
{
    // A 97-byte storage. Each request below is at most 47 bytes ("/p39" with a 6-byte body), so
    // each fits, but 40 of them pass the end of the storage many times; bodies cycle through
    // lengths 0 to 6.
    buffer = std::make_unique<ReceiveBuffer>(97);
    for (int i = 0; i < 40; ++i) {
        const QByteArray body = QByteArray(i % 7, 'b');
        const QByteArray path = "/p" + QByteArray::number(i);
        ASSERT_EQ(feed("POST " + path + " HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n" + body),
            Outcome::Decoded)
            << "request " << i;
        EXPECT_EQ(request->url().path(), path);
        EXPECT_EQ(request->body(), QString::fromLatin1(body));
    }
}

} // namespace
