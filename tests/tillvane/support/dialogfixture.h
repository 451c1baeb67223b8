#pragma once

#include "dialogenvironment.h"
#include "tillvanedialog.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include <memory>

// A settings window built in the test program's private folder (see
// privateprogramcopy.h), where its settings files live, with the serial ports
// and the tray the test chooses.
class DialogFixture : public ::testing::Test
{
public:
    // The window's two settings files.
    static const QString serverIni;
    static const QString commIni;
    // INI files beside the program.
    static QString programFile(const QString& name);
    static void writeIni(const QString& name, const QString& group, const QVariantMap& values);
    static QVariant iniValue(const QString& name, const QString& group, const QString& key);
    // Copies a file (a library) beside the program under name, replacing any.
    static void installBesideProgram(const QString& sourcePath, const QString& name);
    // Both files the window loads, with a free loopback port for the service.
    static quint16 writeBothSettingsFiles();

    static quint16 freePort();
    // The entry that starts the test program with the system.
    static QString autostartEntry();

protected:
    static void SetUpTestSuite();
    // Every test starts without settings files, log or autostart entry.
    void SetUp() override;
    void TearDown() override;

    // Ports by name only, each at /dev/<name>.
    void buildDialog(const QStringList& serialPortNames = {}, bool trayAvailable = false);
    void buildDialogWithPorts(const QList<SerialPortEntry>& ports, bool trayAvailable = false);
    static QList<SerialPortEntry> portsNamed(const QStringList& names);

    template <class T> T* child(const char* objectName) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }
    bool actived(const char* panel) const;
    // Presses the connection test button; the text of the box it shows.
    QString runConnectionTest();

    std::unique_ptr<TillvaneDialog> dialog;
    // What the window finds when it lists the serial ports.
    QList<SerialPortEntry> serialPorts;
};
