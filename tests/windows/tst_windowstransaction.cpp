// Transactions through the DLL over TCP against terminal-sim on 127.0.0.1, with the
// faults the simulator can play, and the character set conversion on the way.
#include "support/windowslibraryfixture.h"

#include "zelkamisdll.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace
{

const char kRequest[] = R"({"CMD":"LOGON","EXT_ORDER_NO":"20200728123240"})";

class WindowsTransaction : public WindowsLibraryFixture
{
protected:
    // Each run refills the buffer, so an answer from an earlier run in the same test cannot be
    // read again.
    int run(const std::string& request = kRequest)
    {
        result.assign(ZELKAMIS_RESULT_CAPACITY + kGuardBytes, '#');
        return doTransaction(request.c_str(), result.data());
    }
    std::string answer() const { return std::string(result.data()); }
    Json::Value answerObject() const
    {
        Json::Value value;
        // If the answer does not parse, the value stays null; the lookups then give empty or false
        // values and the checks fail without a crash.
        Json::Reader().parse(answer(), value);
        return value;
    }

    // The extra bytes past ZELKAMIS_RESULT_CAPACITY make the buffer larger than the capacity the
    // library is told to respect.
    static constexpr std::size_t kGuardBytes = 64;
    std::vector<char> result;
};

TEST_F(WindowsTransaction, RunsATransactionAgainstTheSimulator)
{
    useSimulator("good");
    ASSERT_EQ(run(), ZELKAMIS_OK) << logs();
    EXPECT_TRUE(answerObject()["simulated"].asBool());
    EXPECT_EQ(answerObject()["CMD"].asString(), "LOGON");
    EXPECT_EQ(answerObject()["EXT_ORDER_NO"].asString(), "20200728123240");
    EXPECT_TRUE(logged("model=SIM-1,cid=SIMCID0001,tid=SIMTID01"));
    EXPECT_TRUE(logged("握手成功..."));
    EXPECT_TRUE(logged("[socketclient:"));
    EXPECT_TRUE(logged("断开主机成功"));
}

TEST_F(WindowsTransaction, AnswersThatArriveOddlyStillCount)
{
    // Each name selects a different simulator instance started by the runner; useSimulator
    // rewrites the settings before every run.
    for (const char* sim : { "plain", "stray", "pieces" }) {
        SCOPED_TRACE(sim);
        useSimulator(sim);
        EXPECT_EQ(run(), ZELKAMIS_OK) << logs();
        EXPECT_EQ(answerObject()["CMD"].asString(), "LOGON");
    }
}

TEST_F(WindowsTransaction, FaultsHaveTheirResultCodes)
{
    // Each case gives a simulator mode, the result code expected from it, and a text that must
    // appear in the log.
    const struct {
        const char* sim;
        int expected;
        const char* logged;
    } cases[] = {
        { "silent", ZELKAMIS_ERR_RECEIVE, "doBusiness收数据交互失败,ret=-5" },
        { "refuse", ZELKAMIS_ERR_HANDSHAKE, "握手失败,ret=0" },
        { "badetx", ZELKAMIS_ERR_FRAME, "parseMisData, ETX(03) is invalid" },
        { "closemid", ZELKAMIS_ERR_FRAME, "解析数据合法性失败" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sim);
        // A one-second timeout keeps the "silent" case, which waits for an answer that never
        // comes, short.
        useSimulator(c.sim, R"("timeout":1)");
        EXPECT_EQ(run(), c.expected);
        EXPECT_TRUE(logged(c.logged)) << logs();
        // The buffer was filled with '#', so an unchanged first byte shows that nothing was
        // written on failure.
        EXPECT_EQ(result[0], '#') << "the result is written only on success";
    }
}

TEST_F(WindowsTransaction, NoListenerMeansTheLinkDoesNotOpen)
{
    // Port 1 of the loopback address has no listener: the connect is refused.
    writeSettings(R"({"mode":"ETH","hostip":"127.0.0.1","port":1,"timeout":1})");
    EXPECT_EQ(run(), ZELKAMIS_ERR_OPEN);
    EXPECT_TRUE(logged("握手收数据交互失败,ret=-3")) << logs();
}

TEST_F(WindowsTransaction, HostNamesAreRefusedWithoutTraffic)
{
    // A host name instead of a dotted address is rejected while the settings are checked, before
    // any connection is attempted.
    writeSettings(R"({"mode":"ETH","hostip":"localhost","port":8000,"timeout":1})");
    EXPECT_EQ(run(), ZELKAMIS_ERR_OPEN);
    EXPECT_TRUE(logged("解析IP地址(localhost)合法性失败")) << logs();
}

TEST_F(WindowsTransaction, BluetoothWithoutAStackDoesNotOpen)
{
    // Wine has no Bluetooth: the socket of the Bluetooth family is refused.
    writeSettings(R"({"mode":"BT","mac":"00:11:22:33:44:55","timeout":1})");
    EXPECT_EQ(run(), ZELKAMIS_ERR_OPEN);
    EXPECT_TRUE(logged("bluetoothOpen, mac=00:11:22:33:44:55")) << logs();
    EXPECT_TRUE(logged("bluetoothOpen, socket fail!")) << logs();
}

TEST_F(WindowsTransaction, GbkCallersTextsAreConvertedBothWays)
{
    useSimulator("good", R"("timeout":2,"charset":"gbk")");
    // 中 in GB18030 is D6 D0, in UTF-8 E4 B8 AD.
    ASSERT_EQ(run("{\"CMD\":\"LOGON\",\"EXT_ORDER_NO\":\"\xD6\xD0\"}"), ZELKAMIS_OK) << logs();
    EXPECT_NE(answer().find("\"EXT_ORDER_NO\":\"\xD6\xD0\""), std::string::npos) << answer();
    // The answer is converted back, so the UTF-8 form of the character must not appear in it.
    EXPECT_EQ(answer().find("\xE4\xB8\xAD"), std::string::npos);
    EXPECT_TRUE(logged(">>>>>convert to utf-8>>>>>>>"));
    // The log shows the request's bytes after conversion, as hexadecimal.
    EXPECT_TRUE(logged("E4B8AD"));
}

TEST_F(WindowsTransaction, Utf8CallersTextsPassUnchanged)
{
    // The charset is written in upper case here; a request that is already UTF-8 still comes back
    // with the same bytes.
    useSimulator("good", R"("timeout":2,"charset":"GBK")");
    ASSERT_EQ(run("{\"CMD\":\"LOGON\",\"EXT_ORDER_NO\":\"\xE4\xB8\xAD\"}"), ZELKAMIS_OK) << logs();
    EXPECT_NE(answer().find("\"EXT_ORDER_NO\":\"\xE4\xB8\xAD\""), std::string::npos) << answer();
}

} // namespace
