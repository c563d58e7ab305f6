/*
 * Gives this installation a lasting id, display name and platform. Each is read from the given
 * QSettings, and created and saved on first use. Every save is synced at once, and a failed sync
 * throws PreferencesError, which getDeviceInfo passes on to its caller. Name and platform are
 * written together by getDeviceName, so getPlatform fills a missing platform by running it.
 */
#include "device_id_service.h"

#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {

const QString kDeviceIdKey = QStringLiteral("brevlo_device_id");
const QString kDeviceNameKey = QStringLiteral("brevlo_device_name");
const QString kPlatformKey = QStringLiteral("brevlo_device_platform");

// An empty stored value counts as missing.
QString stored(QSettings& preferences, const QString& key)
{
    return preferences.value(key).toString();
}

void store(QSettings& preferences, const QString& key, const QString& value)
{
    preferences.setValue(key, value);
    preferences.sync();
    if (preferences.status() != QSettings::NoError)
        throw PreferencesError("the preferences could not be saved");
}

} // namespace

QString DeviceIdService::systemComputerName()
{
    return QSysInfo::machineHostName();
}

QString DeviceIdService::getDeviceId(QSettings& preferences)
{
    if (QString id = stored(preferences, kDeviceIdKey); !id.isEmpty())
        return id;
    // A fresh random UUID in lower case without braces, saved so that later runs report the same
    // id.
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    store(preferences, kDeviceIdKey, id);
    return id;
}

QString DeviceIdService::getDeviceName(QSettings& preferences, ComputerName computerName)
{
    if (QString name = stored(preferences, kDeviceNameKey); !name.isEmpty())
        return name;
    const QString computer = computerName();
    // Example: host name "desk-1" gives "desk-1 (Windows)" and platform "windows"; an empty host
    // name gives "Unknown Device" and "unknown".
    QString name = computer.isEmpty() ? QStringLiteral("Unknown Device") : computer + QStringLiteral(" (Windows)");
    const QString platform = computer.isEmpty() ? QStringLiteral("unknown") : QStringLiteral("windows");
    store(preferences, kDeviceNameKey, name);
    store(preferences, kPlatformKey, platform);
    return name;
}

QString DeviceIdService::getPlatform(QSettings& preferences, ComputerName computerName)
{
    if (QString platform = stored(preferences, kPlatformKey); !platform.isEmpty())
        return platform;
    // If a name is already stored, getDeviceName returns early without writing a platform, so the
    // platform stays empty and "unknown" is returned.
    getDeviceName(preferences, computerName);
    const QString platform = stored(preferences, kPlatformKey);
    return platform.isEmpty() ? QStringLiteral("unknown") : platform;
}

DeviceInfo DeviceIdService::getDeviceInfo(QSettings& preferences, ComputerName computerName)
{
    DeviceInfo info;
    info.deviceId = getDeviceId(preferences);
    info.deviceName = getDeviceName(preferences, computerName);
    info.platform = getPlatform(preferences, computerName);
    return info;
}
