// How the V2 service binds the terminal library and talks to it, seen through a
// recording stand-in library in a private program folder.
#include "httprequest.h"
#include "httpresponse.h"
#include "logcapture.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "zelkamisrecorderhandle.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

using Keys = QMap<QString, QString>;

// This is the name as written in the settings. The log check in the first test shows the service
// resolves it against the program folder.
const QString recorderName = QStringLiteral("./librecorder.so");

class V2BindingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Installs a recorder at relativeName and names it in the settings.
    std::unique_ptr<ZelkamisRecorderHandle> installRecorder(
        const QString& dllName, const QString& relativeName, const char* source = RECORDER_LIBRARY)
    {
        // This only changes the in-memory map. The name reaches disk when startService writes the
        // settings, so call this before startService.
        config.insert(QStringLiteral("DllNameV2"), dllName);
        return std::make_unique<ZelkamisRecorderHandle>(folder.installLibrary(source, relativeName));
    }

    std::unique_ptr<MisServiceForKovraV2> startService()
    {
        // The settings are written right before construction, because the tests inspect library
        // calls made while the service was being constructed.
        folder.writeCommunicationConfig(config);
        return std::make_unique<MisServiceForKovraV2>(folder.path());
    }

    static QByteArray transact(MisServiceForKovraV2& service, const QString& body)
    {
        HttpRequest request;
        request.setMethod(QStringLiteral("POST"));
        request.setBody(body);
        HttpResponse response;
        // A 200 status is required whatever the library returned, because the outcome travels in
        // the JSON body's "code".
        EXPECT_FALSE(service.do_trans(&request, &response));
        EXPECT_EQ(response.statusCode(), 200);
        return response.body().toUtf8();
    }

    LogCapture log;
    ProgramFolder folder;
    // CommunityType "3" is the mode that gets no link setter (see the "unknown mode" case). Tests
    // that keep it therefore see only the loading calls and setCharset.
    Keys config { { QStringLiteral("CommunityType"), QStringLiteral("3") } };
};

TEST_F(V2BindingTest, LoadsTheLibraryAndPointsItAtItsOwnFolderAndTheProgramLogs)
{
    const auto recorder = installRecorder(recorderName, QStringLiteral("librecorder.so"));
    ASSERT_TRUE(recorder->isLoaded());
    const auto service = startService();

    const QStringList expected { QStringLiteral("getVersion()"), "setPath(" + folder.path() + "/)",
        "setLogPath(" + folder.path() + "/logs/)" };
    // The first three calls are always the loading sequence: the version query, the library's
    // folder and the logs folder, each path ending in "/".
    EXPECT_EQ(recorder->calls().mid(0, 3), expected);
    EXPECT_TRUE(log.contains(QStringLiteral("当前mis动态库版本:9.8.7.6")));
    // The log pairs the resolved absolute path with the configured relative name.
    EXPECT_TRUE(log.contains("DllNameV2:" + folder.path() + "/librecorder.so->./librecorder.so"));
}

TEST_F(V2BindingTest, HandsTheConfiguredLinkToTheLibrary)
{
    struct Case {
        const char* name;
        Keys keys;
        int setterResult; // what the mode's setter returns
        QStringList calls; // after the loading calls
        bool failureLogged;
    };
    // The refused serial case has setCOM return -1, and the sequence stops there: neither setOther
    // nor setTimeout runs, and one failure is logged. The TCP case checks that port 40000 and
    // timeout 70000 pass through unchanged.
    const Case cases[] = {
        { "serial, the device left to the port number",
            { { "CommunityType", "0" }, { "ComNo", "4" }, { "TransTimeout", "2" } }, 0,
            { "setCharset(utf-8)", "setCOM(COM4)", "setOther(device,)", "setTimeout(2)" }, false },
        { "serial, a chosen device",
            { { "CommunityType", "0" }, { "ComNo", "4" }, { "ComDevice", "/dev/ttyACM4" },
                { "TransTimeout", "2" } },
            0, { "setCharset(utf-8)", "setCOM(COM4)", "setOther(device,/dev/ttyACM4)", "setTimeout(2)" },
            false },
        { "serial refused", { { "CommunityType", "0" }, { "ComNo", "4" } }, -1,
            { "setCharset(utf-8)", "setCOM(COM4)" }, true },
        { "tcp above 32767",
            { { "CommunityType", "1" }, { "Ip", "127.0.0.1" }, { "Port", "40000" },
                { "TransTimeout", "70000" } },
            0, { "setCharset(utf-8)", "setEthernet(127.0.0.1,40000)", "setTimeout(70000)" }, false },
        { "bluetooth",
            { { "CommunityType", "2" }, { "btMac", "00:11:22:33:44:55" }, { "TransTimeout", "9" } }, 0,
            { "setCharset(utf-8)", "setBluetooth(00:11:22:33:44:55)", "setTimeout(9)" }, false },
        { "unknown mode", { { "CommunityType", "3" } }, 0, { "setCharset(utf-8)" }, true },
    };
    // Each case gets its own folder and recorder, so calls and settings stay separate. Only the
    // log is shared, hence the failure count is taken before and after.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder caseFolder;
        const QString library = caseFolder.installLibrary(RECORDER_LIBRARY, QStringLiteral("librecorder.so"));
        ZelkamisRecorderHandle recorder(library);
        // The same result is given to all three link setters, so whichever one the case's mode
        // calls returns it.
        for (const char* setter : { "setCOM", "setEthernet", "setBluetooth" })
            recorder.setResult(setter, c.setterResult);
        Keys keys = c.keys;
        keys.insert(QStringLiteral("DllNameV2"), recorderName);
        caseFolder.writeCommunicationConfig(keys);
        const int failuresBefore = log.count(QStringLiteral("dllv2 初始化通讯参数失败"));

        MisServiceForKovraV2 service(caseFolder.path());

        // mid(3) skips the three loading calls and compares only the link set-up.
        EXPECT_EQ(recorder.calls().mid(3), c.calls);
        EXPECT_EQ(
            log.count(QStringLiteral("dllv2 初始化通讯参数失败")) - failuresBefore, c.failureLogged ? 1 : 0);
    }
}

TEST_F(V2BindingTest, PathsUnderAFolderWithChineseCharactersReachTheLibraryAsUtf8Bytes)
{
    // The folder is created in the system temp with a Chinese name part. The check on the next
    // lines shows it appears as "/收银台-" followed by more characters.
    ProgramFolder chineseFolder(ProgramFolder::Place::SystemTemp, QStringLiteral("收银台"));
    ASSERT_TRUE(chineseFolder.isValid());
    ZelkamisRecorderHandle recorder(
        chineseFolder.installLibrary(RECORDER_LIBRARY, QStringLiteral("动态库/librecorder.so")));
    ASSERT_TRUE(recorder.isLoaded());
    // The settings file as written by hand, in UTF-8.
    chineseFolder.writeCommunicationConfig(
        { { "DllNameV2", "./动态库/librecorder.so" }, { "CommunityType", "0" }, { "ComNo", "4" },
            { "ComDevice", chineseFolder.filePath(QStringLiteral("终端")) } });

    MisServiceForKovraV2 service(chineseFolder.path());

    const std::string folder = chineseFolder.path().toStdString();
    ASSERT_NE(folder.find(u8"/收银台-"), std::string::npos);
    // The calls are compared as raw bytes, so every path must arrive UTF-8 encoded. The settings
    // have no TransTimeout, and setTimeout(180) is what the library receives then.
    const std::vector<std::string> expected { "getVersion()", "setPath(" + folder + u8"/动态库/)",
        "setLogPath(" + folder + "/logs/)", "setCharset(utf-8)", "setCOM(COM4)",
        "setOther(device," + folder + u8"/终端)", "setTimeout(180)" };
    EXPECT_EQ(recorder.callBytes(), expected);
}

TEST_F(V2BindingTest, FindsTheLibraryByEveryFormOfItsName)
{
    struct Case {
        QString dllName;
        QString installedAt;
    };
    // A leading "/" is still resolved inside the program folder, as are "./sub/" and a bare name.
    const Case cases[] = {
        { "./sub/librecorder.so", "sub/librecorder.so" },
        { "librecorder.so", "librecorder.so" },
        { "/librecorder.so", "librecorder.so" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dllName.toStdString());
        ProgramFolder caseFolder;
        const QString library = caseFolder.installLibrary(RECORDER_LIBRARY, c.installedAt);
        ZelkamisRecorderHandle recorder(library);
        caseFolder.writeCommunicationConfig({ { "DllNameV2", c.dllName }, { "CommunityType", "3" } });

        MisServiceForKovraV2 service(caseFolder.path());

        // The expected folder keeps the trailing "/" because setPath receives the folder with its
        // separator.
        const QString libraryDir = library.left(library.lastIndexOf('/') + 1);
        EXPECT_TRUE(recorder.calls().contains("setPath(" + libraryDir + ")"));
    }
}

TEST_F(V2BindingTest, WithoutTheLibraryFileTransactionsAnswerLibraryNotLoaded)
{
    config.insert(QStringLiteral("DllNameV2"), QStringLiteral("./absent.so"));
    const auto service = startService();

    // The failed load logs the resolved path, and the link set-up then fails as well.
    EXPECT_TRUE(log.contains("loadLibrary " + folder.path() + "/absent.so failed."));
    EXPECT_TRUE(log.contains(QStringLiteral("dllv2 初始化通讯参数失败")));
    EXPECT_EQ(
        transact(*service, QStringLiteral(R"({"CMD":"SALE"})")), R"({"code":"02","msg":"动态库未加载"})");
    // Calling loadLibrary again still fails, because the file is still absent.
    EXPECT_FALSE(service->loadLibrary());
}

TEST_F(V2BindingTest, MissingExportsAreLoggedAndTheOthersStillUsed)
{
    // The log checks below show this recorder lacks the setCOM and setOther exports but has
    // setEthernet.
    const auto recorder
        = installRecorder(recorderName, QStringLiteral("librecorder.so"), RECORDER_PARTIAL_LIBRARY);
    config.insert(QStringLiteral("CommunityType"), QStringLiteral("0"));
    const auto service = startService();

    EXPECT_TRUE(log.contains(QStringLiteral("loadLibrary not fount setCOM()")));
    EXPECT_TRUE(log.contains(QStringLiteral("loadLibrary not fount setOther()")));
    EXPECT_FALSE(log.contains(QStringLiteral("loadLibrary not fount setEthernet()")));
    // With setCOM unresolved in serial mode, only setCharset runs and the set-up is reported
    // failed.
    EXPECT_EQ(recorder->calls().mid(3), QStringList { "setCharset(utf-8)" });
    EXPECT_TRUE(log.contains(QStringLiteral("dllv2 初始化通讯参数失败")));

    // The settings window saves TCP mode and tells the service.
    config.insert(
        { { "CommunityType", "1" }, { "Ip", "127.0.0.1" }, { "Port", "20499" }, { "TransTimeout", "5" } });
    folder.writeCommunicationConfig(config);
    recorder->clear();
    // reloadConfig rereads the settings and initTrans reruns the set-up. The recorder then sees no
    // loading calls, only setCharset and the TCP setters.
    EXPECT_TRUE(service->reloadConfig());
    service->initTrans();
    EXPECT_EQ(recorder->calls(),
        (QStringList { "setCharset(utf-8)", "setEthernet(127.0.0.1,20499)", "setTimeout(5)" }));
    EXPECT_EQ(transact(*service, QStringLiteral("{}")),
        R"({"code":"00","msg":"success","rspData":"{\"recorded\":true}"})");
}

TEST_F(V2BindingTest, LibraryResultCodesBecomeAnswers)
{
    struct Case {
        int code;
        QByteArray answer;
    };
    // Code 0 wraps the library's output as a JSON string in rspData. -5 takes its message from the
    // table, and -12, outside the table, is prefixed with its number.
    const Case cases[] = {
        { 0, R"({"code":"00","msg":"success","rspData":"{\"recorded\":true}"})" },
        { -5, R"({"code":"02","msg":"接收数据失败"})" },
        { -12, R"({"code":"02","msg":"-12:未定义的错误码"})" },
    };
    const auto recorder = installRecorder(recorderName, QStringLiteral("librecorder.so"));
    const auto service = startService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        recorder->setResult("doTransaction", c.code);
        EXPECT_EQ(transact(*service, QStringLiteral("{}")), c.answer);
    }
}

TEST_F(V2BindingTest, RequestTextReachesTheLibraryAsUtf8)
{
    const auto recorder = installRecorder(recorderName, QStringLiteral("librecorder.so"));
    const auto service = startService();
    const QString body = QStringLiteral(R"({"CMD":"SALE","MEMO":"收银台 1 号 €"})");
    transact(*service, body);
    // The body holds Chinese characters and the euro sign, so an encoding other than UTF-8 would
    // change what the recorder saw.
    EXPECT_EQ(recorder->calls().last(), "doTransaction(" + body + ")");
}

TEST_F(V2BindingTest, CallsIntoTheLibraryNeverOverlap)
{
    const auto recorder = installRecorder(recorderName, QStringLiteral("librecorder.so"));
    const auto service = startService();
    // A 300 ms transaction keeps the library busy long enough for the settings save to arrive
    // during it.
    recorder->setTransactionDelayMs(300);
    recorder->clear();

    // A request on a connection thread while the settings window saves.
    std::thread connection([&service] { transact(*service, QStringLiteral("{}")); });
    // This waits up to 5 s for the transaction's call to be recorded, so the reload starts while
    // the library is inside it.
    const bool transactionStarted
        = QTest::qWaitFor([&recorder] { return !recorder->calls().isEmpty(); }, 5000);
    service->reloadConfig();
    service->initTrans();
    EXPECT_EQ(recorder->calls(), QStringList { "doTransaction({})" })
        << "the save returned without waiting and left the set-up to the next transaction";
    connection.join();
    transact(*service, QStringLiteral("{}"));

    ASSERT_TRUE(transactionStarted);
    EXPECT_EQ(
        recorder->calls(), (QStringList { "doTransaction({})", "setCharset(utf-8)", "doTransaction({})" }));
    // At no moment was more than one call inside the library.
    EXPECT_EQ(recorder->mostConcurrentCalls(), 1);
}

TEST(V2ResultMessage, CoversTheLibraryCodesAndNamesOthers)
{
    // Codes 0 to -9 and -999 have fixed texts. Any other code, positive or negative, becomes
    // "<code>:" followed by the undefined-code text.
    const QPair<int, QString> cases[] = {
        { 0, "执行成功" },
        { -1, "执行失败" },
        { -2, "入参数据解析错" },
        { -3, "打开通讯串口或者连接主机失败" },
        { -4, "发送数据失败" },
        { -5, "接收数据失败" },
        { -6, "通信参数未初始化" },
        { -7, "握手失败" },
        { -8, "解析交易数据失败" },
        { -9, "加载动态库文件失败" },
        { -999, "动态库未加载" },
        { 5, "5:未定义的错误码" },
        { -12, "-12:未定义的错误码" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MisServiceForKovraV2::resultMessage(c.first), c.second) << c.first;
}

} // namespace
