// One program per folder: a second claim of the same folder fails and makes
// the first one ask for its window; other folders are independent, and a
// folder is free again once its program has ended.
#include "singleinstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The lock and the socket go to the temporary folder: a private one here.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(folder.isValid());
        previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override { qputenv("TMPDIR", previousTemp); }

    QStringList tempEntries() const
    {
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir temp;
    QTemporaryDir folder;
    QByteArray previousTemp;
};

} // namespace

TEST_F(SingleInstanceTest, ASecondStartOfTheFolderFailsAndAsksTheFirstForItsWindow)
{
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    const QString spellings[] = {folder.path(), folder.path() + "/.", folder.path() + "/../" + QDir(folder.path()).dirName()};
    for (const QString& spelling : spellings) {
        SingleInstance second(spelling);
        EXPECT_EQ(second.serverName(), first.serverName()) << spelling.toStdString();
        EXPECT_FALSE(second.claim()) << spelling.toStdString();
        const int before = shows.count();
        EXPECT_TRUE(shows.count() > before || shows.wait(5000)) << spelling.toStdString();
    }
}

TEST_F(SingleInstanceTest, OtherFoldersRunSideBySideAndAnEndedProgramFreesItsFolder)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.claim());
        SingleInstance elsewhere(other.path());
        EXPECT_NE(elsewhere.serverName(), first.serverName());
        EXPECT_TRUE(elsewhere.claim());
    }
    SingleInstance again(folder.path());
    EXPECT_TRUE(again.claim()) << "the folder's program has ended";
}

TEST_F(SingleInstanceTest, ASecondStartWritesNothing)
{
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    const QStringList tempBefore = tempEntries();
    ASSERT_EQ(tempBefore.size(), 2) << "the lock and the socket";
    {
        SingleInstance second(folder.path());
        EXPECT_FALSE(second.claim());
    }
    EXPECT_EQ(tempEntries(), tempBefore);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
