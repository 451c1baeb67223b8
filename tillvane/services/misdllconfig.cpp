/*
 * Reads and writes section "POS_INFO" of an INI file that names the terminal link and the
 * transaction libraries. The constructors resolve a file name beside the program and load it,
 * fromPath loads a path as it is given, and reload reads the stored path again. When the file is
 * absent, loading leaves every field as it was; otherwise it fills each field and falls back to a
 * default for each key the section lacks. Saving goes through keyValues and writes either every
 * key or, through saveChangedSince, only the keys that differ from a snapshot; each write ends
 * with syncSettingsFile.
 */
#include "misdllconfig.h"

#include "programlog.h"
#include "resolveconfigpath.h"
#include "serviceport.h"
#include "syncsettingsfile.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

namespace
{
// These names are the keys as spelled in the file, so loading and saving both depend on them; a
// renamed constant would no longer find values that were already written.
const char kGroup[] = "POS_INFO";
const char kCommuModeKey[] = "CommunityType";
const char kTimeoutKey[] = "TransTimeout";
const char kHostPortKey[] = "Port";
const char kComPortKey[] = "ComNo";
const char kBaudKey[] = "BaudRate";
const char kHostIpKey[] = "Ip";
const char kUseDllV2Key[] = "Use_dll_v2";
const char kDllFileKey[] = "DllName";
const char kBtMacKey[] = "btMac";
const char kDllFile2Key[] = "DllNameV2";
const char kComDeviceKey[] = "ComDevice";
// The file is read and written as UTF-8, as a text editor on the system writes
// it, so a path edited by hand keeps its Chinese characters; the escapes
// (\x6536) that files from before hold read the same.
const char kFileCodec[] = "UTF-8";
}

MisDllConfig::MisDllConfig()
    : MisDllConfig(QStringLiteral("./CommunicationConfig.ini"))
{
}

// m_filePath first holds the unresolved name; load then replaces it through loadFrom with the
// resolved path, even when no file is found.
MisDllConfig::MisDllConfig(const QString& file)
    : m_filePath(file)
{
    load(file);
}

MisDllConfig MisDllConfig::fromPath(const QString& path)
{
    // The Unloaded constructor skips the default load, so no file beside the program is read
    // before the given path.
    MisDllConfig config { Unloaded {} };
    config.loadFrom(path);
    return config;
}

bool MisDllConfig::load(const QString& file)
{
    return loadFrom(resolveConfigPath(file));
}

bool MisDllConfig::reload()
{
    // The stored path is already resolved; resolving it again would put the
    // program's directory in front of an absolute path.
    return loadFrom(m_filePath);
}

bool MisDllConfig::loadFrom(const QString& path)
{
    qCDebug(programLog) << "MisDllConfig file path:" << path;
    m_filePath = path;
    // The path is stored before this check, so a later save or reload targets it even when the
    // file does not exist yet; m_loaded stays false then.
    if (path.isEmpty() || !QFile::exists(path))
        return false;

    m_loaded = true;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec(kFileCodec);
    settings.beginGroup(kGroup);
    // Each read falls back separately: for example, a section without "Port" gives m_hostPort
    // 20499, while the other keys keep the values the file holds.
    m_commuMode = settings.value(kCommuModeKey, iniValue(kDefaultCommunicationMode)).toInt();
    m_timout = settings.value(kTimeoutKey, 180).toInt();
    m_hostPort = settings.value(kHostPortKey, 20499).toInt();
    m_comPort = settings.value(kComPortKey, 1).toInt();
    m_comBaud = settings.value(kBaudKey, 9600).toInt();
    m_hostIP = settings.value(kHostIpKey, QString()).toString();
    m_useDllV2 = settings.value(kUseDllV2Key, kUseDllV2Default).toBool();
    m_dllFile = settings.value(kDllFileKey, QStringLiteral("./libkovramis.so")).toString();
    m_btMac = settings.value(kBtMacKey, QString()).toString();
    m_dllFile2 = settings.value(kDllFile2Key, QStringLiteral("./libzelkamisdll.so")).toString();
    m_comDevice = settings.value(kComDeviceKey, QString()).toString();
    qCDebug(programLog) << "m_dllFile2=" << m_dllFile2;
    settings.endGroup();
    return true;
}

QVector<MisDllConfig::KeyValue> MisDllConfig::keyValues() const
{
    // The order here is the order save writes; saveChangedSince pairs the two snapshots by index,
    // so both lists must come from this one function.
    return {
        { kCommuModeKey, m_commuMode },
        { kTimeoutKey, m_timout },
        { kHostIpKey, m_hostIP },
        { kHostPortKey, m_hostPort },
        { kComPortKey, m_comPort },
        { kBaudKey, m_comBaud },
        { kBtMacKey, m_btMac },
        { kDllFileKey, m_dllFile },
        { kDllFile2Key, m_dllFile2 },
        { kUseDllV2Key, m_useDllV2 },
        { kComDeviceKey, m_comDevice },
    };
}

void MisDllConfig::write(const QVector<KeyValue>& values) const
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setIniCodec(kFileCodec);
    settings.beginGroup(kGroup);
    for (const KeyValue& value : values)
        settings.setValue(QLatin1String(value.first), value.second);
    settings.endGroup();
    syncSettingsFile(settings);
}

void MisDllConfig::save() const
{
    write(keyValues());
}

void MisDllConfig::saveChangedSince(const MisDllConfig& before) const
{
    // A missing file holds nothing to preserve, so every key is written, defaults included.
    if (!QFile::exists(m_filePath)) {
        save();
        return;
    }
    const QVector<KeyValue> now = keyValues();
    const QVector<KeyValue> then = before.keyValues();
    QVector<KeyValue> changed;
    for (int i = 0; i < now.size(); ++i) {
        if (now[i].second != then[i].second)
            changed << now[i];
    }
    if (!changed.isEmpty())
        write(changed);
}

std::optional<CommunicationMode> MisDllConfig::communicationMode() const
{
    return communicationModeFromIni(m_commuMode);
}

QStringList MisDllConfig::missingLinkKeys() const
{
    const std::optional<CommunicationMode> mode = communicationMode();
    // A CommunityType that names no link is itself the only key reported; no other key is checked
    // then.
    if (!mode)
        return { kCommuModeKey };
    QStringList missing;
    switch (*mode) {
    case CommunicationMode::Serial:
        break;
    case CommunicationMode::Tcp:
        if (m_hostIP.trimmed().isEmpty())
            missing << kHostIpKey;
        // The terminal's TCP port has the range of the service's own.
        if (!servicePort(m_hostPort))
            missing << kHostPortKey;
        break;
    case CommunicationMode::Bluetooth:
        if (m_btMac.trimmed().isEmpty())
            missing << kBtMacKey;
        break;
    }
    return missing;
}

QString MisDllConfig::toString() const
{
    // One pass over the pattern: an address holding "%5" stays as typed.
    return QStringLiteral("m_commuMode:%1,m_timout:%2,m_hostPort:%3,m_hostIP:%4,m_comPort:%5,m_comBaud:%6")
        .arg(QString::number(m_commuMode), QString::number(m_timout), QString::number(m_hostPort), m_hostIP,
            QString::number(m_comPort), QString::number(m_comBaud));
}
