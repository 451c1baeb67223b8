/*
 * Drives the "/kovra" HTTP service through sendToService and checks two things for each request:
 * the JSON answer, and the library calls the recording set-up traced, in their order. Each test
 * gets a fresh config for the full library and a freshly built service. A request that gets as far
 * as starting therefore traces the TCP set-up, then the transaction type and that path's setters,
 * then the three result calls. Parameterised tables cover every path's setter list and the
 * refusals for missing required members. The single tests cover bodies that are not JSON, failure
 * codes, extraction of the QR order, cutting of long result text, CORS preflight and unknown
 * routes.
 */
#include "kovramisdoublesetup.h"
#include "logcapture.h"
#include "misserviceforkovra.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// Transactions of the "/kovra" service against the recording library.

namespace
{

using Library = KovraMisDoubleSetup::Library;

// These are the set-up calls every traced request begins with. They must match the default TCP
// settings that writeConfig writes when given only the library kind.
const QStringList kTcpSetUp { "initTransaction()", "setCommuMode(1)", "setEhernetParameter(10.1.2.3,40000)",
    "setTimeout(60)" };
// A transaction that reached the terminal ends with these calls: start it, read the code, then
// read the text.
const QStringList kResultCalls { "startTrans()", "getTransResultCode()", "GetTransResultString()" };

class KovraTransaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside SetUp skips the test body, so no test runs against a service that
        // was never built.
        ASSERT_TRUE(setup.isValid());
        // The config is written before makeService because the service reads its settings when it
        // is built. Later changes need reloadConfig, as the library tests show.
        setup.writeConfig(Library::Full);
        service = setup.makeService();
    }

    HttpResponse post(const QString& path, const QByteArray& body)
    {
        // Tests pass only the transaction path, such as "/pay/". The trailing slash matters,
        // because "/kovra/pay" without it is answered as not found.
        return sendToService(*service, QStringLiteral("/kovra") + path, body);
    }

    // The log is declared first, so it is built before the service and catches what the service
    // logs while loading the library.
    LogCapture log;
    KovraMisDoubleSetup setup;
    std::unique_ptr<MisServiceForKovra> service;
};

TEST_F(KovraTransaction, PayHandsTheMembersOverInOrderAndAnswersSuccess)
{
    // Code 0 makes the answer code "00". The scripted text comes back as rspData.
    setup.scriptResult(0, "approved");

    HttpResponse response = post("/pay/", R"({"amount":"1","misTraceNo":"000001"})");

    // The body has no billInfo, yet setBillInfo is still called with empty text. So billInfo is
    // optional for pay, while amount and misTraceNo are required.
    const QStringList typeAndSetters { "setTransType(1)", "setTransAmount(1)", "setMisTraceNo(000001)",
        "setBillInfo()" };
    EXPECT_EQ(setup.trace(), kTcpSetUp + typeAndSetters + kResultCalls);
    EXPECT_EQ(response.statusCode(), 200);
    // The result text "approved" is not JSON, so it is placed in rspData exactly as returned.
    EXPECT_EQ(response.body(), R"({"code":"00","msg":"success","rspData":"approved"})");
    EXPECT_TRUE(log.contains("retCode: 0  message: approved"));
}

// One row of the path table. The body is sent as given, and typeAndSetters must match the trace
// exactly, count and order both.
struct PathCase {
    const char* name;
    const char* path;
    const char* body;
    QStringList typeAndSetters; // the calls between the set-up and startTrans
};

// Lets gtest print the path and body of a failing case instead of a byte dump of the struct.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.path << ' ' << c.body;
}

// Table cases are named by their name member.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    // gtest appends this to the test name, so every name in a table must be unique and made only
    // of letters, digits and underscores.
    return info.param.name;
}

class KovraPaths : public KovraTransaction, public ::testing::WithParamInterface<PathCase>
{
};

// Every member of the field table with a value naming it.
const char kAllMembers[]
    = R"({"amount":"A","misTraceNo":"M","cardNo":"C","expDate":"E","referenceNum":"R",)"
      R"("orgTermNo":"OT","orgTranDate":"OD","billInfo":"B","preInputItem":"P","tranDate":"T"})";

// Every path here is sent kAllMembers, so an extra setter in the trace means the path sent a
// member it should not use. A swapped pair means the order changed.
TEST_P(KovraPaths, SendTheTypeAndOnlyThePathsFieldsInTheirOrder)
{
    post(GetParam().path, GetParam().body);

    EXPECT_EQ(setup.trace(), kTcpSetUp + GetParam().typeAndSetters + kResultCalls);
}

// Each path has its own order: CardRevoke sets the amount after referenceNum, and Confirm sets
// only the type. PrintCountEmptyBody shows that misTraceNo is optional for printcount and goes out
// as empty text. PathInCapitals shows that routes match regardless of case. A non-string member,
// or a JSON array as the body, yields empty text or no members rather than a refusal.
INSTANTIATE_TEST_SUITE_P(EveryPath, KovraPaths,
    ::testing::Values(PathCase { "Pay", "/pay/", kAllMembers,
                          { "setTransType(1)", "setTransAmount(A)", "setMisTraceNo(M)", "setBillInfo(B)" } },
        PathCase { "CardPay", "/cardpay/", kAllMembers,
            { "setTransType(1)", "setTransAmount(A)", "setMisTraceNo(M)", "setCardNo(C)", "setExpDate(E)",
                "setBillInfo(B)" } },
        PathCase { "CardRevoke", "/cardrevoke/", kAllMembers,
            { "setTransType(2)", "setMisTraceNo(M)", "setReferenceNum(R)", "setTransAmount(A)",
                "setOrgTranDate(OD)", "setOrgTermNo(OT)", "setBillInfo(B)", "setCardNo(C)",
                "setExpDate(E)" } },
        PathCase { "QrPay", "/qrpay/", kAllMembers,
            { "setTransType(3)", "setMisTraceNo(M)", "setPreInputItem(P)", "setTranDate(T)",
                "setBillInfo(B)" } },
        PathCase { "QrRevoke", "/qrrevoke/", kAllMembers,
            { "setTransType(4)", "setMisTraceNo(M)", "setPreInputItem(P)", "setOrgTranDate(OD)",
                "setBillInfo(B)" } },
        PathCase { "QrQuery", "/qrquery/", kAllMembers,
            { "setTransType(8)", "setMisTraceNo(M)", "setPreInputItem(P)", "setTranDate(T)",
                "setBillInfo(B)" } },
        PathCase { "Sign", "/sign/", kAllMembers, { "setTransType(5)", "setMisTraceNo(M)" } },
        PathCase { "Settle", "/settle/", kAllMembers, { "setTransType(6)", "setMisTraceNo(M)" } },
        PathCase { "Balance", "/balance/", kAllMembers, { "setTransType(7)", "setMisTraceNo(M)" } },
        PathCase { "Reprint", "/reprint/", kAllMembers,
            { "setTransType(9)", "setMisTraceNo(M)", "setReferenceNum(R)" } },
        PathCase { "PrintCount", "/printcount/", kAllMembers, { "setTransType(10)", "setMisTraceNo(M)" } },
        PathCase { "PrintCountEmptyBody", "/printcount/", "{}", { "setTransType(10)", "setMisTraceNo()" } },
        PathCase { "Confirm", "/confirm/", kAllMembers, { "setTransType(11)" } },
        PathCase { "PathInCapitals", "/PAY/", R"({"amount":"1","misTraceNo":"2"})",
            { "setTransType(1)", "setTransAmount(1)", "setMisTraceNo(2)", "setBillInfo()" } },
        // A member that is not a string counts as present and goes as empty text.
        PathCase { "NumberNullAndObjectAsEmptyText", "/pay/",
            R"({"amount":1,"misTraceNo":null,"billInfo":{"a":"b"}})",
            { "setTransType(1)", "setTransAmount()", "setMisTraceNo()", "setBillInfo()" } },
        PathCase { "BoolAndArrayAsEmptyText", "/pay/", R"({"amount":true,"misTraceNo":["1"]})",
            { "setTransType(1)", "setTransAmount()", "setMisTraceNo()", "setBillInfo()" } },
        // Text outside Latin-1 reaches the library as its UTF-8 bytes.
        PathCase { "Utf8Text", "/pay/", R"({"amount":"1","misTraceNo":"2","billInfo":"桌号 7 · café"})",
            { "setTransType(1)", "setTransAmount(1)", "setMisTraceNo(2)", "setBillInfo(桌号 7 · café)" } },
        // A JSON array is read as an object without members.
        PathCase { "ArrayBody", "/confirm/", "[1,2]", { "setTransType(11)" } }),
    caseName<PathCase>);

// callsMade holds the setters that ran before the check stopped at the missing member. Nothing
// past that point is called.
struct MissingFieldCase {
    const char* name;
    const char* path;
    const char* body;
    const char* answer;
    QStringList callsMade; // after the communication set-up
};

void PrintTo(const MissingFieldCase& c, std::ostream* os)
{
    *os << c.path << ' ' << c.body;
}

// Reuses KovraTransaction's SetUp, so every row starts with a fresh service.
class KovraMissingField : public KovraTransaction, public ::testing::WithParamInterface<MissingFieldCase>
{
};

TEST_P(KovraMissingField, AnswersTheFieldsMessageWithoutStartingTheTransaction)
{
    HttpResponse response = post(GetParam().path, GetParam().body);

    EXPECT_EQ(response.statusCode(), 200);
    EXPECT_EQ(response.body(), QString::fromUtf8(GetParam().answer));
    // The TCP set-up still runs before the members are checked. A refusal therefore traces set-up
    // plus partial setters, but never startTrans or the result calls.
    EXPECT_EQ(setup.trace(), kTcpSetUp + GetParam().callsMade);
}

// Members are checked in setter order. In CardRevokeWithoutReferenceNum, setMisTraceNo(9) runs and
// then the check stops at referenceNum, before setTransAmount, even though amount is present.
INSTANTIATE_TEST_SUITE_P(RequiredMembers, KovraMissingField,
    ::testing::Values(MissingFieldCase { "PayWithoutAmount", "/pay/", R"({"misTraceNo":"000001"})",
                          R"({"code":"01","msg":"缺少amount字段"})", { "setTransType(1)" } },
        MissingFieldCase { "CardRevokeWithoutReferenceNum", "/cardrevoke/",
            R"({"misTraceNo":"9","amount":"1"})", R"({"code":"01","msg":"缺少referenceNum字段"})",
            { "setTransType(2)", "setMisTraceNo(9)" } },
        MissingFieldCase { "QrPayWithoutPreInputItem", "/qrpay/", R"({"misTraceNo":"9"})",
            R"({"code":"01","msg":"缺少preInputItem字段"})", { "setTransType(3)", "setMisTraceNo(9)" } },
        MissingFieldCase { "SignWithEmptyObject", "/sign/", "{}",
            R"({"code":"01","msg":"缺少misTraceNo字段"})", { "setTransType(5)" } }),
    caseName<MissingFieldCase>);

TEST_F(KovraTransaction, BodyThatIsNotJsonGetsTheParsersTextAndNoCall)
{
    // The three bodies are plain garbage, an unterminated object and an empty body. The expected
    // message comes from Qt's own parser on the same bytes, so the test does not depend on its
    // wording.
    for (const QByteArray& body : { QByteArray("abc"), QByteArray(R"({"amount":"1")"), QByteArray() }) {
        QJsonParseError error;
        QJsonDocument::fromJson(body, &error);

        HttpResponse response = post("/pay/", body);

        EXPECT_EQ(response.statusCode(), 200) << body.constData();
        EXPECT_EQ(response.body(), QStringLiteral(R"({"code":"01","msg":"%1"})").arg(error.errorString()))
            << body.constData();
        EXPECT_TRUE(log.contains(error.errorString())) << body.constData();
    }
    // An unparsable body leaves the trace fully empty, not even initTransaction. So the body is
    // parsed before the link set-up, unlike the missing-member case.
    EXPECT_EQ(setup.trace(), QStringList());
}

TEST_F(KovraTransaction, FailureCodeGivesCodeAndTextAsMessage)
{
    // A non-zero code gives "02", with msg built as code, a hyphen, then text. For example, -3
    // with its text gives "-3-" followed by the text. The "%1 %2" row checks that the text is
    // copied literally and not treated as QString::arg placeholders.
    const struct {
        int code;
        const char* text;
        const char* answer;
    } cases[] = {
        { -3, "连接失败", R"({"code":"02","msg":"-3-连接失败"})" },
        { 7, "", R"({"code":"02","msg":"7-"})" },
        { -1, "%1 %2", R"({"code":"02","msg":"-1-%1 %2"})" },
    };
    // The same service is reused; each iteration only rescripts the result.
    for (const auto& c : cases) {
        setup.scriptResult(c.code, c.text);
        HttpResponse response = post("/sign/", R"({"misTraceNo":"1"})");
        EXPECT_EQ(response.statusCode(), 200) << c.code;
        EXPECT_EQ(response.body(), QString::fromUtf8(c.answer)) << c.code;
    }
}

// When the result text is a JSON object containing the label followed by digits, qrcodeOrder is
// added with those digits. In the second row, "NO.12345" yields "12345". The object is then
// written back compact, with its keys sorted, as the a/b row shows. Text that is not JSON, an
// array, or a label without digits is returned unchanged.
TEST_F(KovraTransaction, ResultTextBecomesRspDataWithTheQrOrderAddedWhenFound)
{
    const struct {
        const char* name;
        const char* resultText;
        const char* rspData;
    } cases[] = {
        { "no label", R"({"msg":"ok"})", R"({"msg":"ok"})" },
        { "label in an object", R"({"msg":"二维码订单号：NO.12345", "x":"1"})",
            R"({"msg":"二维码订单号：NO.12345","qrcodeOrder":"12345","x":"1"})" },
        { "label and digits right after it", R"({"b":"二维码订单号：778899 end","a":2})",
            R"({"a":2,"b":"二维码订单号：778899 end","qrcodeOrder":"778899"})" },
        { "label, not JSON", "二维码订单号：42 paid", "二维码订单号：42 paid" },
        { "label without digits", R"({"msg":"二维码订单号：none"})", R"({"msg":"二维码订单号：none"})" },
        { "label in an array", R"(["二维码订单号：42"])", R"(["二维码订单号：42"])" },
        { "empty", "", "" },
    };
    for (const auto& c : cases) {
        setup.scriptResult(0, c.resultText);

        HttpResponse response = post("/qrquery/", R"({"misTraceNo":"1"})");

        // rspData is compared as a string, so the compact form and key order of the rewritten
        // object are part of what is checked.
        const QJsonObject answer = QJsonDocument::fromJson(response.body().toUtf8()).object();
        EXPECT_EQ(answer.value("code").toString(), "00") << c.name;
        EXPECT_EQ(answer.value("rspData").toString(), QString::fromUtf8(c.rspData)) << c.name;
    }
}

TEST_F(KovraTransaction, LabelledTextThatIsNotJsonLogsTheParserError)
{
    setup.scriptResult(0, "二维码订单号：42 paid");
    QJsonParseError error;
    // Parsing the same text here gives the parser's exact error message to look for in the log.
    QJsonDocument::fromJson("二维码订单号：42 paid", &error);

    post("/qrquery/", R"({"misTraceNo":"1"})");

    // The parse failure must be logged exactly once for the request, and the answer still
    // succeeds.
    EXPECT_EQ(log.count(error.errorString()), 1);
}

TEST_F(KovraTransaction, LongResultTextIsCutAtTheBufferEnd)
{
    setup.scriptResult(0, QByteArray(5000, 'x'));

    HttpResponse response = post("/confirm/", "{}");

    const QJsonObject answer = QJsonDocument::fromJson(response.body().toUtf8()).object();
    // The 5000-byte result is cut, and only its first 2047 bytes reach rspData.
    EXPECT_EQ(answer.value("rspData").toString(), QString(2047, 'x'));
}

TEST_F(KovraTransaction, PreflightAnswersOkWithoutCallingTheLibrary)
{
    // An OPTIONS request to a transaction path is a CORS preflight. It is answered "ok" with the
    // four headers set to "*", it makes no library call, and it logs one "timestamap:" line.
    HttpResponse response = sendToService(*service, "/kovra/pay/", "", "OPTIONS");

    EXPECT_EQ(response.statusCode(), 200);
    EXPECT_EQ(response.body(), "ok");
    for (const char* header : { "Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
             "Access-Control-Allow-Headers", "Access-Control-Request-Headers" })
        EXPECT_EQ(response.header(header), "*") << header;
    EXPECT_EQ(setup.trace(), QStringList());
    EXPECT_EQ(log.count("timestamap:"), 1);
}

TEST_F(KovraTransaction, PathOrMethodOutsideTheTableGetsNotFound)
{
    // The exact string is compared, including its spaces and its numeric code, which differ from
    // the string codes of the other answers.
    const QString notFound = R"({"code": 404, "msg": "not found"})";
    // These cover the three ways to miss the route table: a method other than POST, a path missing
    // its trailing slash, and an unknown path. None of them reaches the library.
    EXPECT_EQ(sendToService(*service, "/kovra/pay/", "{}", "DELETE").body(), notFound);
    EXPECT_EQ(sendToService(*service, "/kovra/pay", R"({"amount":"1","misTraceNo":"2"})").body(), notFound);
    EXPECT_EQ(sendToService(*service, "/kovra/refund/", "{}").body(), notFound);
    EXPECT_EQ(setup.trace(), QStringList());
}

} // namespace
