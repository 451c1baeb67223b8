// The V2 service end to end: the program's HTTP server, the real terminal library
// and terminal-sim on loopback.
#include "logcapture.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "simprocess.h"
#include "v2testserver.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The exact bytes expected for any method and path the server has no route for; the tests compare
// whole bodies, so the spacing after each colon and the numeric code must match as written.
const QByteArray notFoundBody = R"({"code": 404, "msg": "not found"})";
// The refusal body for the sign path, compared byte for byte, so its compact form and string code
// "01" must match exactly.
const QByteArray wrongCommand = R"({"code":"01","msg":"交易类型错误"})";

// Each test calls start() once before it sends anything. Members are destroyed in reverse order:
// the server goes before the service it points at, the sim stops before the program folder is
// removed, and the log capture is still in place while the others shut down.
class V2TerminalTest : public ::testing::Test
{
protected:
    // terminal-sim with these options, the library beside the program pointed at it.
    void start(const std::vector<std::string>& simOptions = {}, int timeoutSeconds = 2)
    {
        // The folder has to exist before the library and the two settings files are written into
        // it.
        ASSERT_TRUE(folder.isValid());
        // The sim is started first because its port goes into both settings files written below.
        sim = std::make_unique<SimProcess>(TERMINAL_SIM_EXECUTABLE, simOptions);
        // The library is copied in under the same name that "DllNameV2" names below as
        // "./libzelkamisdll.so", so the two must change together.
        folder.installLibrary(ZELKAMISDLL_LIBRARY, QStringLiteral("libzelkamisdll.so"));
        folder.writeTerminalSettings(QStringLiteral("."), sim->port(), timeoutSeconds);
        // These values repeat the loopback address, the sim's port and the timeout written by
        // writeTerminalSettings, so both files lead to the same sim.
        folder.writeCommunicationConfig({ { "DllNameV2", "./libzelkamisdll.so" }, { "CommunityType", "1" },
            { "Ip", "127.0.0.1" }, { "Port", QString::number(sim->port()) },
            { "TransTimeout", QString::number(timeoutSeconds) } });
        // The service is built only after the library and both settings files are in the folder.
        service = std::make_unique<MisServiceForKovraV2>(folder.path());
        // The server holds a raw pointer to the service, so the service must outlive it, which the
        // member order gives.
        server = std::make_unique<V2TestServer>(service.get());
        ASSERT_TRUE(server->isListening());
    }

    ResponseParts post(const QByteArray& path, const QByteArray& body)
    {
        return server->exchange("POST", path, body);
    }

    // The terminal's answer carried in "rspData" of a successful answer.
    static QJsonObject terminalAnswer(const ResponseParts& response)
    {
        // The outer answer is parsed here, and "rspData" is then parsed a second time because it
        // carries the terminal's JSON as a string, not as a nested object.
        const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
        // EXPECT rather than ASSERT lets the helper still return an object, and the raw body is
        // printed when the code is wrong.
        EXPECT_EQ(answer.value("code").toString(), "00") << response.body.toStdString();
        EXPECT_EQ(answer.value("msg").toString(), "success");
        // If "rspData" is missing, toString() gives an empty string and fromJson() a null
        // document, so the caller gets an empty object and its checks fail instead of crashing.
        return QJsonDocument::fromJson(answer.value("rspData").toString().toUtf8()).object();
    }

    LogCapture log;
    ProgramFolder folder;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<MisServiceForKovraV2> service;
    std::unique_ptr<V2TestServer> server;
};

TEST_F(V2TerminalTest, DotransAnswersWithTheTerminalsTextInRspData)
{
    start();
    const ResponseParts response = post("/kovra/v2/dotrans/", R"({"CMD":"SALE","EXT_ORDER_NO":"42"})");

    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.values("Content-type"), QList<QByteArray> { "application/json;charset=utf-8" });
    // The prefix fixes both the member order (code, msg, rspData) and the compact form, and the
    // escaped quote after rspData shows the terminal's answer is embedded as escaped text.
    EXPECT_TRUE(response.body.startsWith(R"({"code":"00","msg":"success","rspData":"{\")"))
        << response.body.toStdString();
    const QJsonObject terminal = terminalAnswer(response);
    // "simulated" marks an answer made by terminal-sim, and the echoed CMD and EXT_ORDER_NO show
    // the request body reached it unchanged.
    EXPECT_TRUE(terminal.value("simulated").toBool());
    EXPECT_EQ(terminal.value("CMD").toString(), "SALE");
    EXPECT_EQ(terminal.value("EXT_ORDER_NO").toString(), "42");
}

TEST_F(V2TerminalTest, EveryTransactionPathRunsTheBodyAsItCame)
{
    struct Case {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    // The cases cover a body with no CMD at all, an upper-case path (routing ignores letter case),
    // a GET, and the sign path with its one accepted command.
    const Case cases[] = {
        { "POST", "/kovra/v2/cardpay/", R"({"AMOUNT":"000000000100"})" },
        { "POST", "/KOVRA/V2/DOTRANS/", R"({"CMD":"SALE"})" },
        { "GET", "/kovra/v2/balance/", R"({"CMD":"BALANCE"})" },
        { "POST", "/kovra/v2/sign/", R"({"CMD":"LOGON"})" },
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QJsonObject terminal = terminalAnswer(server->exchange(c.method, c.path, c.body));
        EXPECT_TRUE(terminal.value("simulated").toBool());
        // The two values are compared as QJsonValue: for the cardpay body neither side has "CMD",
        // both are undefined, and the check still holds.
        EXPECT_EQ(terminal.value("CMD"), QJsonDocument::fromJson(c.body).object().value("CMD"));
    }
}

TEST_F(V2TerminalTest, PathsOutsideTheTableAreNotFound)
{
    // A path without its trailing slash, a method outside the table, a bare prefix and an unknown
    // operation all get the not-found body.
    const QPair<QByteArray, QByteArray> cases[] = {
        { "POST", "/kovra/v2/dotrans" },
        { "PUT", "/kovra/v2/dotrans/" },
        { "OPTIONS", "/kovra/v2" },
        { "POST", "/kovra/v2/refund/" },
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        EXPECT_EQ(server->exchange(c.first, c.second, R"({"CMD":"SALE"})").body, notFoundBody);
    }
}

TEST_F(V2TerminalTest, SignRunsOnlyTheLogonCommand)
{
    // Lower-case command, form encoding, a JSON array, a missing CMD, a numeric CMD and an empty
    // body are each refused with status 200, so the refusal lives only in the body.
    const QByteArray refused[] = {
        R"({"CMD":"logon"})",
        "CMD=LOGON",
        R"([{"CMD":"LOGON"}])",
        R"({"EXT_ORDER_NO":"1"})",
        R"({"CMD":1})",
        "",
    };
    start();
    for (const QByteArray& body : refused) {
        SCOPED_TRACE(body.toStdString());
        const ResponseParts response = post("/kovra/v2/sign/", body);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(response.body, wrongCommand);
    }
    // After all the refusals, a proper LOGON still reaches the terminal.
    EXPECT_TRUE(terminalAnswer(post("/kovra/v2/sign/", R"({"CMD":"LOGON"})")).value("simulated").toBool());
}

TEST_F(V2TerminalTest, SilentTerminalAnswersReceiveFailed)
{
    // A one-second timeout keeps the silent-terminal case short; the answer uses code "02" rather
    // than the refusal code "01".
    start({ "--fault", "silent" }, 1);
    EXPECT_EQ(post("/kovra/v2/dotrans/", R"({"CMD":"SALE"})").body, R"({"code":"02","msg":"接收数据失败"})");
}

TEST_F(V2TerminalTest, LargeAnswerComesBackWhole)
{
    start({ "--answer-size", "6000" });
    const ResponseParts response = post("/kovra/v2/dotrans/", R"({"CMD":"SALE"})");
    const QString rspData = QJsonDocument::fromJson(response.body).object().value("rspData").toString();
    // The size is counted on the UTF-8 of the unescaped "rspData", so 6000 means the terminal's
    // whole answer arrived, and the parse below shows it is still complete JSON.
    EXPECT_EQ(rspData.toUtf8().size(), 6000);
    EXPECT_TRUE(QJsonDocument::fromJson(rspData.toUtf8()).object().value("simulated").toBool());
}

TEST_F(V2TerminalTest, ChineseRequestTextReachesTheTerminal)
{
    start();
    // The order number mixes CJK characters and the euro sign, all multi-byte in UTF-8.
    const QString orderNo = QStringLiteral("订单-二〇二六-€");
    const QJsonObject terminal = terminalAnswer(
        post("/kovra/v2/dotrans/", R"({"CMD":"SALE","EXT_ORDER_NO":")" + orderNo.toUtf8() + "\"}"));
    EXPECT_EQ(terminal.value("EXT_ORDER_NO").toString(), orderNo);
}

} // namespace
