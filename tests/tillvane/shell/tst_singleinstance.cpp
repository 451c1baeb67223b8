// One program per settings folder: a second claim of the same folder fails and
// learns which kind of program holds it; only a window start asks a running
// window for its window. Other folders are independent, a folder is free again
// once its program has ended, and the lock and the socket live in the user's
// runtime folder when there is one.
#include "singleinstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace
{

using Mode = SingleInstance::Mode;

// The first program, with an event loop of its own as a running program has,
// so that a later start in this thread can wait for its answer.
class RunningInstance
{
public:
    RunningInstance(const QString& settingsDir, Mode mode)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_instance = std::make_unique<SingleInstance>(settingsDir, mode);
                m_claimed = m_instance->claim();
                // Counted where it is emitted; the count is atomic.
                QObject::connect(m_instance.get(), &SingleInstance::showRequested, [this] { ++m_shows; });
            },
            Qt::BlockingQueuedConnection);
    }

    ~RunningInstance()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_instance.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool claimed() const { return m_claimed; }
    QString serverName() const { return m_instance->serverName(); }
    int shows() const { return m_shows; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<SingleInstance> m_instance;
    bool m_claimed = false;
    std::atomic<int> m_shows { 0 };
};

// The runtime folder and the temporary folder: private ones here.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(folder.isValid());
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        previousTemp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        qputenv("TMPDIR", previousTemp);
    }

    static QStringList entries(const QTemporaryDir& dir)
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir runtime;
    QTemporaryDir temp;
    QTemporaryDir folder;
    QByteArray previousRuntime;
    QByteArray previousTemp;
};

} // namespace

TEST_F(SingleInstanceTest, ASecondStartOfTheFolderFailsAndAsksTheFirstForItsWindow)
{
    const RunningInstance first(folder.path(), Mode::Window);
    ASSERT_TRUE(first.claimed());

    const QString spellings[]
        = { folder.path(), folder.path() + "/.", folder.path() + "/../" + QDir(folder.path()).dirName() };
    for (const QString& spelling : spellings) {
        SingleInstance second(spelling, Mode::Window);
        EXPECT_EQ(second.serverName(), first.serverName()) << spelling.toStdString();
        const int before = first.shows();
        EXPECT_FALSE(second.claim()) << spelling.toStdString();
        EXPECT_EQ(second.refusal(), QString()) << "the running window shows itself";
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.shows() > before; }, 5000)) << spelling.toStdString();
    }
}

TEST_F(SingleInstanceTest, ASecondStartInServiceModeOrBesideOneIsRefusedWithoutAWindow)
{
    const struct {
        Mode first;
        Mode second;
        const char* refusal;
    } cases[] = {
        { Mode::Window, Mode::Headless, "with its window" },
        { Mode::Headless, Mode::Window, "in service mode" },
        { Mode::Headless, Mode::Headless, "in service mode" },
    };
    for (const auto& c : cases) {
        const RunningInstance first(folder.path(), c.first);
        ASSERT_TRUE(first.claimed());
        SingleInstance second(folder.path(), c.second);
        EXPECT_FALSE(second.claim());
        EXPECT_TRUE(second.refusal().contains(c.refusal)) << second.refusal().toStdString();
        EXPECT_TRUE(second.refusal().contains(folder.path())) << second.refusal().toStdString();
        EXPECT_EQ(first.shows(), 0) << c.refusal;
    }
}

TEST_F(SingleInstanceTest, OtherFoldersRunSideBySideAndAnEndedProgramFreesItsFolder)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        SingleInstance first(folder.path(), Mode::Window);
        ASSERT_TRUE(first.claim());
        SingleInstance elsewhere(other.path(), Mode::Window);
        EXPECT_NE(elsewhere.serverName(), first.serverName());
        EXPECT_TRUE(elsewhere.claim());
    }
    SingleInstance again(folder.path(), Mode::Headless);
    EXPECT_TRUE(again.claim()) << "the folder's program has ended";
}

// A settings folder that a first run has yet to create is the same folder
// once it exists, also when reached through a link.
TEST_F(SingleInstanceTest, AFolderKeepsItsNameOnceCreated)
{
    const QString linked = temp.path() + "/linked";
    ASSERT_TRUE(QFile::link(folder.path(), linked));
    SingleInstance before(linked + "/config/tillvane", Mode::Window);
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/config/tillvane"));
    SingleInstance after(folder.path() + "/config/tillvane", Mode::Window);
    EXPECT_EQ(before.serverName(), after.serverName());
}

TEST_F(SingleInstanceTest, ASecondStartWritesNothing)
{
    SingleInstance first(folder.path(), Mode::Window);
    ASSERT_TRUE(first.claim());
    const QStringList runtimeBefore = entries(runtime);
    ASSERT_EQ(runtimeBefore.size(), 2) << "the lock and the socket";
    {
        SingleInstance second(folder.path(), Mode::Window);
        EXPECT_FALSE(second.claim());
    }
    EXPECT_EQ(entries(runtime), runtimeBefore);
    EXPECT_EQ(entries(temp), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Without a runtime folder (unset, or not an absolute path) they go to the
// temporary folder.
TEST_F(SingleInstanceTest, TheLockAndTheSocketGoToTheRuntimeFolderWhenThereIsOne)
{
    const struct {
        const char* runtimeVariable; // nullptr: unset; "=": this test's runtime folder
        bool inRuntime;
    } cases[] = { { "=", true }, { nullptr, false }, { "", false }, { "relative/run", false } };
    for (const auto& c : cases) {
        if (!c.runtimeVariable)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR",
                QByteArray(c.runtimeVariable) == "=" ? QFile::encodeName(runtime.path())
                                                     : QByteArray(c.runtimeVariable));
        SingleInstance instance(folder.path(), Mode::Headless);
        ASSERT_TRUE(instance.claim());
        EXPECT_EQ(entries(runtime).size(), c.inRuntime ? 2 : 0) << c.runtimeVariable;
        EXPECT_EQ(entries(temp).size(), c.inRuntime ? 0 : 2) << c.runtimeVariable;
        EXPECT_TRUE(instance.serverName().startsWith((c.inRuntime ? runtime : temp).path() + '/'))
            << instance.serverName().toStdString();
    }
}
