#pragma once

#include <QString>

#include <stdexcept>

class QSettings;

// This installation's identity, kept in the preferences store and sent with every device check.
struct DeviceInfo {
    QString deviceId;
    QString deviceName;
    QString platform;
};

// The preferences store could not be read or written.
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DeviceIdService {
public:
    DeviceIdService() = delete;

    // The computer's name; empty when it cannot be read.
    using ComputerName = QString (*)();
    static QString systemComputerName();

    static QString getDeviceId(QSettings& preferences);
    static QString getDeviceName(QSettings& preferences, ComputerName computerName = systemComputerName);
    static QString getPlatform(QSettings& preferences, ComputerName computerName = systemComputerName);
    // Id, then name, then platform, each after the previous one has been stored.
    static DeviceInfo getDeviceInfo(QSettings& preferences, ComputerName computerName = systemComputerName);
};
