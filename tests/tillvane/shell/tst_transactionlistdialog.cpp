// The 交易记录 window: the newest transactions with their columns, and the
// interrupted ones standing out.
#include "transactionjournal.h"
#include "transactionlistdialog.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Each test works on a journal.sqlite in a fresh folder. Calling open() again opens the same file,
// so a test can drop the journal and reopen it.
class TransactionListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::unique_ptr<TransactionJournal> open()
    {
        return std::make_unique<TransactionJournal>(folder.filePath("journal.sqlite"), 90);
    }

    // This returns the text of every column in the row, and it relies on every cell holding an
    // item.
    static QStringList rowTexts(QTableWidget* table, int row)
    {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->item(row, column)->text();
        return texts;
    }

    QTemporaryDir folder;
};

TEST_F(TransactionListTest, ShowsTheNewestTransactionsFirstAndMarksTheInterruptedOnes)
{
    auto journal = open();
    // This transaction is started and never finished before the journal is dropped, which makes it
    // the interrupted one after reopening.
    journal->start("cut", "A-1", "/kovra/v2/dotrans/", "{}");
    journal.reset(); // ended during the call
    journal = open();
    // This row is finished with -3 and a reply, so it shows as answered with that code and
    // message.
    const auto failed = journal->start(QString(), "000123", "/kovra/pay/", "{}");
    journal->finish(failed.id, -3, R"({"code":"02","msg":"-3-连接失败"})");
    // This one is still open in the current journal, so it shows as in progress.
    journal->start(QString(), QString(), "/kovra/v2/sign/", "{}");

    TransactionListDialog list(journal.get());
    auto* table = list.findChild<QTableWidget*>("tw_transactions");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(list.windowTitle(), "交易记录");
    ASSERT_EQ(table->rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({ "时间", "路径", "订单号", "状态", "结果码", "消息" }));

    // Rows come in the reverse order of starting, and mid(1) drops the time column, whose value
    // changes from run to run.
    EXPECT_EQ(rowTexts(table, 0).mid(1), QStringList({ "/kovra/v2/sign/", "", "进行中", "", "" }));
    EXPECT_EQ(
        rowTexts(table, 1).mid(1), QStringList({ "/kovra/pay/", "000123", "已应答", "-3", "-3-连接失败" }));
    EXPECT_EQ(rowTexts(table, 2).mid(1),
        QStringList({ "/kovra/v2/dotrans/", "A-1", "已中断，请核对终端", "", "" }));
    EXPECT_TRUE(QDateTime::fromString(table->item(2, 0)->text(), "yyyy-MM-dd hh:mm:ss").isValid());

    // The interrupted row looks different from the others, in every column.
    for (int column = 0; column < table->columnCount(); ++column) {
        // Row 1 is the answered row, used as the ordinary row to compare with.
        EXPECT_NE(table->item(2, column)->background(), table->item(1, column)->background());
        EXPECT_TRUE(table->item(2, column)->font().bold());
        EXPECT_FALSE(table->item(1, column)->font().bold());
    }
    // With an interrupted row present the notice has text, while the empty journal in the next
    // test leaves it empty.
    EXPECT_FALSE(list.findChild<QLabel*>("lab_journalNotice")->text().isEmpty());
}

TEST_F(TransactionListTest, RefreshShowsRowsRecordedSinceItOpened)
{
    auto journal = open();
    TransactionListDialog list(journal.get());
    auto* table = list.findChild<QTableWidget*>("tw_transactions");
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(list.findChild<QLabel*>("lab_journalNotice")->text().isEmpty());

    journal->start(QString(), "B-2", "/kovra/v2/dotrans/", "{}");
    // A row started after the window opened appears only once refresh is pressed. Column 2 is the
    // order number.
    list.findChild<QPushButton*>("btn_refresh")->click();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 2)->text(), "B-2");
}

TEST_F(TransactionListTest, UnusableJournalIsSaidInTheWindow)
{
    // A folder at the database's path makes the journal unusable.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("journal.sqlite")));
    auto journal = open();
    TransactionListDialog list(journal.get());
    EXPECT_EQ(list.findChild<QTableWidget*>("tw_transactions")->rowCount(), 0);
    EXPECT_EQ(list.findChild<QLabel*>("lab_journalNotice")->text(), "交易记录不可用，详见日志。");
}

} // namespace
