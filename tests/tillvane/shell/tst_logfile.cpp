/*
 * Checks that appendToFile creates a missing file and appends each line to it byte for byte, even
 * a 100000-byte one. It returns false when the file cannot be opened, here because its parent
 * folder does not exist.
 */
#include "logfile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace
{

TEST(LogFileAppend, CreatesAppendsAndReportsOnlyAnUnopenableFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("log_20200728.log"));
    const QByteArray path = nativeFilePath(name);

    EXPECT_TRUE(appendToFile(path, "first\r\n"));
    EXPECT_TRUE(appendToFile(path, QByteArray(100000, 'x') + "\r\n"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first\r\n" + QByteArray(100000, 'x') + "\r\n");

    EXPECT_FALSE(appendToFile(nativeFilePath(dir.filePath(QStringLiteral("missing/log.log"))), "lost\r\n"));
}

} // namespace
