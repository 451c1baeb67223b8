// V1 transactions in the journal and retries with an Idempotency-Key, against
// the recording stand-in of the older library.
#include "kovramisdoublesetup.h"
#include "logcapture.h"
#include "misserviceforkovra.h"
#include "transactionjournal.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Library = KovraMisDoubleSetup::Library;

// Sent again under the same key, this exact body is a replay. Changing the amount under that key
// is a conflict.
const QByteArray payment = R"({"amount":"100","misTraceNo":"000123"})";

class KovraJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setup.isValid());
        ASSERT_TRUE(folder.isValid());
        setup.writeConfig(Library::Full);
        // Each test gets its own journal file in the temporary folder, so rows() sees only this
        // test's transactions.
        journal = std::make_unique<TransactionJournal>(folder.filePath("journal.sqlite"), 90);
        // The service receives a raw pointer. The journal is declared before the service, so the
        // service is destroyed first and never outlives the journal.
        service = setup.makeService(journal.get());
    }

    HttpResponse post(const QString& path, const QByteArray& body, const QString& key = QString())
    {
        QHash<QString, QString> headers;
        // Only a null key leaves the header out. An empty but non-null string would still send an
        // empty Idempotency-Key.
        if (!key.isNull())
            headers.insert("Idempotency-Key", key);
        return sendToService(*service, "/kovra" + path, body, "POST", headers);
    }

    // Counts one entry for each transaction that actually reached startTrans.
    int transactionsStarted() const { return setup.trace().count("startTrans()"); }

    // A journal read that returns no value is treated as no rows.
    QList<TransactionRecord> rows() { return journal->newest(0).value_or(QList<TransactionRecord>()); }

    LogCapture log;
    KovraMisDoubleSetup setup;
    QTemporaryDir folder;
    std::unique_ptr<TransactionJournal> journal;
    std::unique_ptr<MisServiceForKovra> service;
};

TEST_F(KovraJournalTest, StartedTransactionsAreRecordedUnderTheirTraceNumber)
{
    // A failing code still makes a row. Its state is answered, and it keeps the code and the exact
    // answer body.
    setup.scriptResult(-3, "连接失败");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    HttpResponse failed = post("/pay/", payment);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // The missing amount is refused before startTrans, so this request must not add a row.
    HttpResponse missing = post("/pay/", R"({"misTraceNo":"000124"})");
    ASSERT_EQ(missing.body(), R"({"code":"01","msg":"缺少amount字段"})");

    const QList<TransactionRecord> recorded = rows();
    ASSERT_EQ(recorded.size(), 1) << "a request refused before startTrans is no transaction";
    EXPECT_EQ(recorded.first().order, "000123");
    EXPECT_EQ(recorded.first().path, "/kovra/pay/");
    EXPECT_EQ(recorded.first().request, QString::fromUtf8(payment));
    EXPECT_EQ(recorded.first().state, TransactionState::answered);
    EXPECT_EQ(recorded.first().code, -3);
    EXPECT_EQ(recorded.first().answer, failed.body());
    EXPECT_GE(recorded.first().startedMs, before);
    ASSERT_TRUE(recorded.first().finishedMs.has_value());
    EXPECT_GE(*recorded.first().finishedMs, recorded.first().startedMs);
    // finishedMs lies between the start time and the moment the request returned.
    EXPECT_LE(*recorded.first().finishedMs, after);

    post("/confirm/", "{}");
    // rows().first() is the confirm row just added, so newest() lists the latest transaction
    // first.
    EXPECT_TRUE(rows().first().order.isNull()) << "an operation without trace number has no order";
}

TEST_F(KovraJournalTest, RetriesWithTheKeyStartOneTransaction)
{
    setup.scriptResult(0, R"({"ref":"R1"})");
    HttpResponse first = post("/pay/", payment, "till-3-0042");
    HttpResponse again = post("/pay/", payment, "till-3-0042");
    // Same key with a different body gives 422 and starts nothing. The single row keeps the key.
    HttpResponse other = post("/pay/", R"({"amount":"200","misTraceNo":"000123"})", "till-3-0042");

    EXPECT_EQ(again.body(), first.body());
    EXPECT_EQ(again.header("Idempotent-Replayed"), "true");
    EXPECT_EQ(other.statusCode(), 422);
    EXPECT_EQ(transactionsStarted(), 1);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().key, "till-3-0042");
}

TEST_F(KovraJournalTest, WithoutAJournalKeysAreRefusedAndOtherPaymentsRun)
{
    // Reassigning destroys the journaled service and builds one without a journal. A request
    // carrying a key then gets 503, while a request without one runs normally.
    service = setup.makeService(nullptr);
    EXPECT_EQ(post("/pay/", payment, "k").statusCode(), 503);
    EXPECT_EQ(transactionsStarted(), 0);
    EXPECT_EQ(post("/pay/", payment).statusCode(), 200);
    EXPECT_EQ(transactionsStarted(), 1);
}

} // namespace
