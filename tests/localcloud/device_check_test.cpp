// The sign-in's device check on the local cloud: what it writes into the merchant user record in the
// Firestore emulator, how an account is bound to its device and locked, and how an unlock frees it.

#include "stack_calls.h"

#include <QTest>

namespace {

const std::string password = "device-pass-1";
// Seeded as lastLoginAt; a refused check must leave it exactly as it is.
const std::string longAgo = "2020-01-01T08:00:00Z";

} // namespace

// Each deviceCheck row rewrites the merchant user record before its call, so the rows do not
// depend on each other's results; the unlock test writes its own record too.
class DeviceCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void deviceCheck_data();
    void deviceCheck();
    void unlockFreesTheAccountForANewDevice();

private:
    Json check(const std::string& deviceId);
    Json storedRecord();

    StackCalls m_stack;
    std::string m_store;
    std::string m_uid;
    std::string m_idToken;
    std::string m_ownerUid;
    std::string m_ownerIdToken;
};

void DeviceCheckTest::initTestCase()
{
    QVERIFY2(m_stack.configured(), "the local stack's environment is not set");
    const std::string prefix = runPrefix();
    m_store = "device-" + prefix;
    m_uid = "device-staff-" + prefix;
    m_ownerUid = "device-owner-" + prefix;
    // Two users are made: the staff user whose device is checked, and the store's owner, who
    // performs the unlock.
    for (const std::string& uid : {m_uid, m_ownerUid})
        QVERIFY(m_stack.createUser(uid, uid + "@test.example", password));
    m_idToken = m_stack.idToken(m_uid + "@test.example", password);
    m_ownerIdToken = m_stack.idToken(m_ownerUid + "@test.example", password);
    QVERIFY(!m_idToken.empty() && !m_ownerIdToken.empty());
    QVERIFY(m_stack.putDocument("stores/" + m_store, {{"name", "Device Test Store"}, {"ownerId", m_ownerUid}}));
}

Json DeviceCheckTest::check(const std::string& deviceId)
{
    // Every check runs as the staff user with a fixed name and platform, so the accepted rows can
    // find those values stored.
    return m_stack
        .action({{"type", "device_check"},
                 {"uid", m_uid},
                 {"deviceId", deviceId},
                 {"deviceName", "TILL-7 (Windows)"},
                 {"platform", "windows"}},
                m_idToken)
        .body;
}

Json DeviceCheckTest::storedRecord()
{
    // If the document has no fields, this yields an empty object, and later lookups in it find
    // nothing.
    return m_stack.storedDocument("merchant_users/" + m_uid).value("fields", Json::object());
}

void DeviceCheckTest::deviceCheck_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("boundDevice"); // empty: none yet
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("sentDevice");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("lockedAfter");
    QTest::addColumn<QString>("deviceAfter");

    // Each row gives the role, the bound device, the lock state and the device sent, then the
    // expected acceptance, lock state and stored device afterwards.
    QTest::newRow("the first sign-in binds the device") << "staff"
                                                        << "" << false << "dev-A" << true << false << "dev-A";
    QTest::newRow("the bound device again") << "staff"
                                            << "dev-A" << false << "dev-A" << true << false << "dev-A";
    // A different device is refused and locks the account, while the bound device stays stored.
    QTest::newRow("another device locks the account") << "staff"
                                                      << "dev-A" << false << "dev-B" << false << true << "dev-A";
    // Once an account is locked, even its own bound device is refused.
    QTest::newRow("a locked account, even on its device") << "staff"
                                                          << "dev-A" << true << "dev-A" << false << true << "dev-A";
    QTest::newRow("a manager is bound too") << "manager"
                                            << "dev-A" << false << "dev-B" << false << true << "dev-A";
    // An owner is accepted on a new device; the stored device is replaced and nothing is locked.
    QTest::newRow("an owner signs in anywhere") << "owner"
                                                << "dev-A" << false << "dev-B" << true << false << "dev-B";
}

void DeviceCheckTest::deviceCheck()
{
    QFETCH(QString, role);
    QFETCH(QString, boundDevice);
    QFETCH(bool, locked);
    QFETCH(QString, sentDevice);
    QFETCH(bool, accepted);
    QFETCH(bool, lockedAfter);
    QFETCH(QString, deviceAfter);

    // lastLoginAt is written in the "$timestamp" form, and the refused rows later read it back as
    // a timestampValue equal to longAgo.
    Json record{{"uid", m_uid},
                {"role", role.toStdString()},
                {"storeId", m_store},
                {"deviceLocked", locked},
                {"lastLoginAt", {{"$timestamp", longAgo}}}};
    // With no bound device, the deviceId field is left out altogether rather than stored empty.
    if (!boundDevice.isEmpty())
        record["deviceId"] = boundDevice.toStdString();
    QVERIFY(m_stack.putDocument("merchant_users/" + m_uid, record));

    const std::string before = nowTimestamp();
    Json reply = check(sentDevice.toStdString());
    QCOMPARE(text(reply["success"]), accepted ? QStringLiteral("true") : QStringLiteral("false"));
    QVERIFY(!text(reply["message"]).isEmpty());

    Json stored = storedRecord();
    // The lock state is compared as the Firestore typed value, for example {"booleanValue":true}.
    QCOMPARE(text(stored["deviceLocked"]), QString::fromStdString(Json{{"booleanValue", lockedAfter}}.dump()));
    QCOMPARE(text(stored["deviceId"]["stringValue"]), deviceAfter);
    const std::string lastLogin = text(stored["lastLoginAt"]["timestampValue"]).toStdString();
    if (accepted) {
        // An accepted check must move lastLoginAt to no earlier than the call, compared at whole
        // seconds.
        QVERIFY2(lastLogin.substr(0, 19) >= before.substr(0, 19), lastLogin.c_str());
        QCOMPARE(text(stored["name"]["stringValue"]), QStringLiteral("TILL-7 (Windows)"));
        QCOMPARE(text(stored["platform"]["stringValue"]), QStringLiteral("windows"));
    } else {
        QCOMPARE(lastLogin, longAgo);
    }
}

void DeviceCheckTest::unlockFreesTheAccountForANewDevice()
{
    // The account is seeded locked to dev-A with an old name, so the test can see that the unlock
    // removes both.
    QVERIFY(m_stack.putDocument("merchant_users/" + m_uid, {{"uid", m_uid},
                                                            {"role", "staff"},
                                                            {"storeId", m_store},
                                                            {"deviceLocked", true},
                                                            {"deviceId", "dev-A"},
                                                            {"name", "OLD-TILL (Windows)"}}));
    // The owner sends the unlock with their own token and uid as requesterUid, for the staff
    // user's uid, store and email.
    Json unlocked = m_stack
                        .action({{"type", "unlock_device"},
                                 {"requesterUid", m_ownerUid},
                                 {"uid", m_uid},
                                 {"storeId", m_store},
                                 {"email", m_uid + "@test.example"}},
                                m_ownerIdToken)
                        .body;
    QCOMPARE(text(unlocked["success"]), QStringLiteral("true"));
    Json stored = storedRecord();
    QCOMPARE(text(stored["deviceLocked"]), QStringLiteral(R"({"booleanValue":false})"));
    // The unlock deletes the deviceId and name fields rather than blanking them.
    QVERIFY(!stored.contains("deviceId"));
    QVERIFY(!stored.contains("name"));

    // With the account unlocked, a new device is accepted and becomes the bound one.
    QCOMPARE(text(check("dev-B")["success"]), QStringLiteral("true"));
    QCOMPARE(text(storedRecord()["deviceId"]["stringValue"]), QStringLiteral("dev-B"));
}

QTEST_GUILESS_MAIN(DeviceCheckTest)
#include "device_check_test.moc"
