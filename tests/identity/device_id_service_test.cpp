// The installation's identity in the preferences store.

#include "device_id_service.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the computer's name. The first-use test expects it back as "TILL-2 (Windows)",
// with the platform "windows".
QString tillName()
{
    return QStringLiteral("TILL-2");
}
// A name source that yields nothing, so the service has to use its fallback name.
QString unreadableName()
{
    return {};
}
// Passed wherever the answer must come from the stored keys. Any call to it fails the test on the
// spot.
QString mustNotBeAsked()
{
    QTest::qFail("the computer name was asked for again", __FILE__, __LINE__);
    return {};
}

} // namespace

class DeviceIdServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. All tests share one temporary folder, so deleting the file makes
    // every test start with no stored keys.
    void init()
    {
        QVERIFY(m_folder.isValid());
        QFile::remove(path());
    }

    void firstUseWritesTheThreeKeys()
    {
        QSettings preferences(path(), QSettings::IniFormat);
        const DeviceInfo info = DeviceIdService::getDeviceInfo(preferences, tillName);

        // A lowercase version-4 UUID: groups of 8-4-4-4-12 hex digits, where the third group
        // starts with 4 and the fourth with 8, 9, a or b.
        static const QRegularExpression uuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QVERIFY2(uuidV4.match(info.deviceId).hasMatch(), qPrintable(info.deviceId));
        QCOMPARE(info.deviceName, QStringLiteral("TILL-2 (Windows)"));
        QCOMPARE(info.platform, QStringLiteral("windows"));

        // Kept on disk, and the same on every later call.
        QSettings reread(path(), QSettings::IniFormat);
        QCOMPARE(reread.value("brevlo_device_id").toString(), info.deviceId);
        QCOMPARE(reread.value("brevlo_device_name").toString(), info.deviceName);
        QCOMPARE(reread.value("brevlo_device_platform").toString(), info.platform);
        // A fresh QSettings reads the file back, and mustNotBeAsked fails if the name is looked up
        // again. Together they prove the values come from disk.
        const DeviceInfo again = DeviceIdService::getDeviceInfo(reread, mustNotBeAsked);
        QCOMPARE(again.deviceId, info.deviceId);
        QCOMPARE(again.deviceName, info.deviceName);
    }

    void anEmptyStoredIdIsReplaced()
    {
        QSettings preferences(path(), QSettings::IniFormat);
        preferences.setValue("brevlo_device_id", "");
        const QString id = DeviceIdService::getDeviceId(preferences);
        // 36 is 32 hex digits plus four dashes, so the empty value was replaced by a new id rather
        // than returned.
        QCOMPARE(id.size(), 36);
        QCOMPARE(preferences.value("brevlo_device_id").toString(), id);
    }

    void anUnreadableNameFallsBackAndIsKept()
    {
        QSettings preferences(path(), QSettings::IniFormat);
        QCOMPARE(DeviceIdService::getDeviceName(preferences, unreadableName), QStringLiteral("Unknown Device"));
        // Unlike the next test, here the platform key ends up written as "unknown", without the
        // name source being asked again.
        QCOMPARE(DeviceIdService::getPlatform(preferences, mustNotBeAsked), QStringLiteral("unknown"));
        QCOMPARE(preferences.value("brevlo_device_platform").toString(), QStringLiteral("unknown"));
    }

    void aStoredNameWithoutPlatformGivesUnknownAndStoresNothing()
    {
        QSettings preferences(path(), QSettings::IniFormat);
        // The stored name contains "(Windows)", but no platform key exists. The platform is not
        // taken from the name, and nothing is written.
        preferences.setValue("brevlo_device_name", "Front desk (Windows)");
        QCOMPARE(DeviceIdService::getPlatform(preferences, mustNotBeAsked), QStringLiteral("unknown"));
        QVERIFY(!preferences.contains("brevlo_device_platform"));
    }

    void aPreferencesStoreThatCannotBeWrittenIsAnError()
    {
        // A plain file takes the place of the folder the ini file would live in. The store cannot
        // be written there, so reading the id must throw.
        QFile blocker(m_folder.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSettings preferences(m_folder.filePath("not-a-folder/brevlo.ini"), QSettings::IniFormat);
        QVERIFY_THROWS_EXCEPTION(PreferencesError, DeviceIdService::getDeviceId(preferences));
    }

private:
    // The same ini file in the temporary folder for every test.
    [[nodiscard]] QString path() const
    {
        return m_folder.filePath("brevlo.ini");
    }
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(DeviceIdServiceTest)
#include "device_id_service_test.moc"
