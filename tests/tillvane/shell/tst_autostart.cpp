/*
 * Checks two parts of autostart support. desktopExecValue turns a program path into a desktop
 * entry's Exec value, and setAutoStart writes or removes an autostart entry. The fixture points
 * XDG_CONFIG_HOME at a fresh temporary folder for each test, so the entry lands there and is
 * checked there.
 */
#include "autostart.h"
#include "desktopexecvalue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

TEST(DesktopExecValue, QuotesAndEscapesWhatTheEntryFormatReserves)
{
    // The expected values are C++ literals, so "\\\\$" is two backslashes before $. For example,
    // "/srv/$HOME/tillvane" must become "/srv/\\$HOME/tillvane" inside double quotes. A % is
    // doubled but needs no quotes, and non-ASCII text passes unchanged.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        { "/opt/tillvane/bin/tillvane", "/opt/tillvane/bin/tillvane" },
        { "/home/shop user/tillvane", "\"/home/shop user/tillvane\"" },
        { "/srv/100%/tillvane", "/srv/100%%/tillvane" },
        { "/srv/$HOME/tillvane", "\"/srv/\\\\$HOME/tillvane\"" },
        { "/srv/say \"hi\"/tillvane", "\"/srv/say \\\\\"hi\\\\\"/tillvane\"" },
        { "/srv/back\\slash/tillvane", "\"/srv/back\\\\\\\\slash/tillvane\"" },
        { "/srv/收银/tillvane", "/srv/收银/tillvane" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

class AutoStartEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome.isValid());
        // The old value is kept so that TearDown can put it back for the tests that follow.
        previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous); }

    QString entryPath() const
    {
        // The entry's file name follows applicationName(), the same value the test expects in the
        // entry's Name key.
        return configHome.path() + "/autostart/" + QCoreApplication::applicationName() + ".desktop";
    }

    QTemporaryDir configHome;
    QByteArray previous;
};

TEST_F(AutoStartEntry, OnWritesAnEntryThatRunsThisProgramAndOffRemovesIt)
{
    setAutoStart(true);
    ASSERT_TRUE(QFile::exists(entryPath()));
    // A desktop entry has ini syntax, so QSettings can read its keys from the "Desktop Entry"
    // group.
    QSettings entry(entryPath(), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), QCoreApplication::applicationName());
    EXPECT_EQ(entry.value("Exec").toString(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(entry.value("Path").toString(), QCoreApplication::applicationDirPath())
        << "started at login in its own folder, not in the home folder";

    // Switching it on again and off twice in a row must leave the same state as a single call.
    setAutoStart(true);
    EXPECT_TRUE(QFile::exists(entryPath()));

    setAutoStart(false);
    EXPECT_FALSE(QFile::exists(entryPath()));
    setAutoStart(false);
    EXPECT_FALSE(QFile::exists(entryPath()));
}
