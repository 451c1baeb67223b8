#pragma once

#include "communicationmode.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// How the program reaches the payment terminal and which transaction
// libraries it loads: section "POS_INFO" of CommunicationConfig.ini beside
// the program. A plain value; each owner keeps its own copy and reads the
// fields directly.
class MisDllConfig
{
public:
    // Loads "./CommunicationConfig.ini".
    MisDllConfig();
    // Starts from the defaults below, then loads file (placed beside the program).
    explicit MisDllConfig(const QString& file);
    // Starts from the defaults below, then loads the file at path as it
    // stands (not placed beside the program).
    static MisDllConfig fromPath(const QString& path);

    // Reads file (placed beside the program); false when there is no such
    // file, in which case every field stays as it was.
    bool load(const QString& file);
    // Reads the file of the last load again.
    bool reload();
    // Writes every key to the file of the last load.
    void save() const;
    // Writes only the keys whose value differs from before (the values as
    // the owner loaded or last saved them), so that whatever else the file
    // holds now, a hand edit included, stays; every key when the file does
    // not exist yet.
    void saveChangedSince(const MisDllConfig& before) const;

    // The communication fields in one line, for the log.
    QString toString() const;

    // The keys that the configured link to the terminal needs and that hold
    // no usable value: "Ip" and "Port" for TCP/IP, "btMac" for Bluetooth,
    // "CommunityType" itself when it names no link (a serial link always has
    // its port number). Empty when the link is complete.
    QStringList missingLinkKeys() const;

    // The link m_commuMode names; none when it names no link.
    std::optional<CommunicationMode> communicationMode() const;

    // Whether the connection test uses the v2 library: true unless the file
    // says otherwise, also before the file exists (a first run), since every
    // install has the v2 library beside the program.
    static constexpr bool kUseDllV2Default = true;

    bool m_useDllV2 = kUseDllV2Default; // the connection test uses the v2 library
    int m_commuMode = iniValue(kDefaultCommunicationMode); // "CommunityType" as written
    int m_timout = 180; // terminal time-out in seconds
    int m_hostPort = 20499; // TCP port of the terminal
    QString m_hostIP; // IP address of the terminal
    int m_comPort = 1; // serial port number
    // The serial device chosen in the window ("/dev/ttyUSB0"); empty: the
    // library picks the device for port number m_comPort.
    QString m_comDevice;
    int m_comBaud = 9600; // serial baud rate
    QString m_dllFile = QStringLiteral("libkovramis.so"); // v1 transaction library
    QString m_dllFile2 = QStringLiteral("./libzelkamisdll.so"); // v2 transaction library
    QString m_btMac; // Bluetooth address of the terminal
    QString m_filePath; // resolved path of the settings file
    bool m_loaded = false; // some load found the file

private:
    using KeyValue = QPair<const char*, QVariant>;
    // Every key with its value, in the order save writes them.
    QVector<KeyValue> keyValues() const;
    void write(const QVector<KeyValue>& values) const;

    struct Unloaded {
    };
    explicit MisDllConfig(Unloaded) { }
    bool loadFrom(const QString& path);
};
