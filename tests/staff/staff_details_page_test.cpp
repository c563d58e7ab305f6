// The staff details page in the running module against the local stack: the two records and their
// defaults, and editing, deleting and unlocking, which really change the records.

#include "owner_stage.h"

#include <QJsonArray>
#include <QTest>

// Each test writes its own staff members, with their sign-in accounts, through OwnerStage and
// opens the details page on them; most of them go in the one store from initTestCase. init() only
// clears scripted replies and recorded requests, and each test sets up the screens it needs
// through open() or showOnly.
class StaffDetailsPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsBothRecords();
    void missingFieldsShowDefaults_data();
    void missingFieldsShowDefaults();
    void cancelledDialogsSendNothing_data();
    void cancelledDialogsSendNothing();
    void editChangesNameAndRole();
    void unlockFreesTheDevice();
    void deleteRemovesTheAccountAndReturnsToTheStore();
    void refusalsAndFailuresKeepThePage_data();
    void refusalsAndFailuresKeepThePage();

private:
    // The store page is put beneath, so leaving the details page lands on it; the page gets the
    // store, staff id and owner uid as properties.
    void open(const QString& staffId);
    // Taps the button, then the dialog's confirming button.
    void confirm(const QString& button, const QString& dialog);
    // Empty when the snack bar is missing or hidden, so a wait on it ends only once a message
    // shows.
    QString snackBarText() const;

    // Mutable so that the const snackBarText() can reach the stage.
    mutable OwnerStage m_stage;
    QString m_store;
    QString m_lockedAt;
};

void StaffDetailsPageTest::initTestCase()
{
    // The module starts with the owner signed in; the Yaba store is the one most tests add staff
    // to.
    QVERIFY2(m_stage.start(), qPrintable(m_stage.error()));
    m_store = m_stage.addStore("yaba", {{"name", "Yaba Store"}, {"role", "store"}});
    QVERIFY(!m_store.isEmpty());
}

void StaffDetailsPageTest::init()
{
    QVERIFY(m_stage.cloud().clearScripts());
    QVERIFY(m_stage.cloud().clearRequests());
}

void StaffDetailsPageTest::open(const QString& staffId)
{
    m_stage.harness().showOnly("StoreDetailsPage", QStringLiteral("{storeId: '%1'}").arg(m_store));
    m_stage.harness().push(
        "StaffDetailsPage",
        QStringLiteral("{storeId: '%1', staffId: '%2', ownerUid: '%3'}").arg(m_store, staffId, m_stage.ownerUid()));
    QTRY_COMPARE(m_stage.harness().currentScreenName(), QStringLiteral("StaffDetailsPage"));
}

void StaffDetailsPageTest::confirm(const QString& button, const QString& dialog)
{
    m_stage.tap(button);
    QTRY_VERIFY(m_stage.isOpen(dialog));
    m_stage.tap(dialog + "Confirm");
}

QString StaffDetailsPageTest::snackBarText() const
{
    QObject* bar = m_stage.popup("noticeSnackBar");
    return bar && bar->property("visible").toBool() ? bar->property("message").toString() : QString();
}

void StaffDetailsPageTest::showsBothRecords()
{
    // Built in local time and stored as UTC, the last login must come back on the page in local
    // time with its milliseconds.
    const QDateTime lastLogin(QDate(2026, 2, 14), QTime(9, 30, 5, 120), Qt::LocalTime);
    const QString uid =
        m_stage.addStaff(m_store, "amaka", {{"name", "amaka Obi"}, {"email", "amaka@shop.test"}, {"role", "manager"}},
                         QVariantMap{{"role", "manager"},
                                     {"name", "YABA-TILL (Windows)"},
                                     {"platform", "windows"},
                                     {"deviceId", "0f1e2d3c"},
                                     {"lastLoginAt", lastLogin.toUTC()}});
    open(uid);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffName"), QStringLiteral("amaka Obi"), 10000);
    // The avatar letter is the name's first letter in upper case, and the role is shown in
    // capitals.
    QCOMPARE(m_stage.text("avatarLetter"), QStringLiteral("A"));
    QCOMPARE(m_stage.text("staffEmail"), QStringLiteral("amaka@shop.test"));
    QCOMPARE(m_stage.text("staffRole"), QStringLiteral("MANAGER"));
    QTRY_COMPARE(m_stage.text("lastLoginCardValue"), QStringLiteral("2026-02-14 09:30:05.120"));
    QCOMPARE(m_stage.text("deviceNameCardValue"), QStringLiteral("YABA-TILL (Windows)"));
    QCOMPARE(m_stage.text("platformCardValue"), QStringLiteral("windows"));
    QCOMPARE(m_stage.text("deviceIdCardValue"), QStringLiteral("0f1e2d3c"));
}

// Traced: without a merchant user record the header still reads STAFF. Without a staff name, the
// avatar and the edit field take the device name (till-3 gives T), while the header name stays
// empty. Without a staff role the header reads STAFF, yet the edit dialog takes Manager from the
// merchant user record.
void StaffDetailsPageTest::missingFieldsShowDefaults_data()
{
    QTest::addColumn<QVariantMap>("staff");
    QTest::addColumn<QVariant>("user"); // QVariantMap, or invalid for no record
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("editName");
    QTest::addColumn<QString>("editRole");
    QTest::newRow("no merchant user record") << QVariantMap{{"name", "Tobi"}} << QVariant() << "T"
                                             << "STAFF"
                                             << "Tobi"
                                             << "Staff";
    QTest::newRow("no staff name: the device name")
        << QVariantMap{{"email", "x@shop.test"}} << QVariant(QVariantMap{{"name", "till-3 (Windows)"}}) << "T"
        << "STAFF"
        << "till-3 (Windows)"
        << "Staff";
    QTest::newRow("neither name") << QVariantMap{} << QVariant(QVariantMap{{"platform", "windows"}}) << "S"
                                  << "STAFF"
                                  << ""
                                  << "Staff";
    QTest::newRow("no staff role: the user record's")
        << QVariantMap{{"name", "Kemi"}} << QVariant(QVariantMap{{"role", "manager"}}) << "K"
        << "STAFF"
        << "Kemi"
        << "Manager";
}

void StaffDetailsPageTest::missingFieldsShowDefaults()
{
    QFETCH(QVariantMap, staff);
    QFETCH(QVariant, user);
    QFETCH(QString, avatar);
    QFETCH(QString, role);
    QFETCH(QString, editName);
    QFETCH(QString, editRole);
    // An invalid variant writes no merchant user record.
    const std::optional<QVariantMap> userFields =
        user.isValid() ? std::optional<QVariantMap>(user.toMap()) : std::nullopt;
    // A counter gives each row its own label, so each row's account has its own e-mail address.
    static int run = 0;
    const QString uid = m_stage.addStaff(m_store, QStringLiteral("defaults-%1").arg(++run), staff, userFields);
    QVERIFY(!uid.isEmpty());
    open(uid);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("avatarLetter"), avatar, 10000);
    // The header name is only the staff record's name, empty when absent, unlike the edit field.
    QCOMPARE(m_stage.text("staffName"), staff.value("name").toString());
    QCOMPARE(m_stage.text("staffRole"), role);
    // Without a merchant user record, each device card reads N/A.
    if (!user.isValid()) {
        for (const char* card : {"lastLoginCardValue", "deviceNameCardValue", "platformCardValue", "deviceIdCardValue"})
            QCOMPARE(m_stage.text(card), QStringLiteral("N/A"));
    }
    m_stage.tap("staffEditButton");
    QTRY_VERIFY(m_stage.isOpen("staffEditDialog"));
    // The fields take the record's values once the dialog has made them.
    QTRY_COMPARE(m_stage.text("staffNameField"), editName);
    QTRY_COMPARE(m_stage.harness().requireItem("staffRoleField")->property("currentText").toString(), editRole);
    // The dialog is cancelled, so nothing is sent.
    m_stage.tap("staffEditCancel");
    QTRY_VERIFY(!m_stage.isShown("staffEditDialog"));
}

// An empty cancel button means the dialog is dismissed by a click at 5,5 in the window, outside
// the dialog.
void StaffDetailsPageTest::cancelledDialogsSendNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("edit") << "staffEditButton"
                          << "staffEditDialog"
                          << "staffEditCancel";
    QTest::newRow("delete") << "staffDeleteButton"
                            << "staffDeleteDialog"
                            << "staffDeleteDialogCancel";
    QTest::newRow("unlock") << "unlockButton"
                            << "unlockDialog"
                            << "unlockDialogCancel";
    QTest::newRow("unlock, tap outside") << "unlockButton"
                                         << "unlockDialog"
                                         << "";
}

void StaffDetailsPageTest::cancelledDialogsSendNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, cancel);
    static int run = 0;
    const QString uid =
        m_stage.addStaff(m_store, QStringLiteral("cancel-%1").arg(++run), {{"name", "Femi"}}, QVariantMap{});
    open(uid);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffName"), QStringLiteral("Femi"), 10000);
    m_stage.tap(button);
    QTRY_VERIFY(m_stage.isOpen(dialog));
    if (cancel.isEmpty())
        QTest::mouseClick(m_stage.harness().window(), Qt::LeftButton, {}, QPoint(5, 5));
    else
        m_stage.tap(cancel);
    QTRY_VERIFY(!m_stage.isShown(dialog));
    // For one second no request of any type may reach the local cloud; qWaitFor returns false when
    // that time runs out.
    QVERIFY(!QTest::qWaitFor([this] { return !m_stage.cloud().requests().isEmpty(); }, 1000));
    // The page body is shown again and the page remains.
    QVERIFY(m_stage.harness().requireItem("staffBody")->isVisible());
    QCOMPARE(m_stage.harness().currentScreenName(), QStringLiteral("StaffDetailsPage"));
}

void StaffDetailsPageTest::editChangesNameAndRole()
{
    // Both records start with role manager.
    const QString uid =
        m_stage.addStaff(m_store, "edit", {{"name", "Musa"}, {"email", "musa@shop.test"}, {"role", "manager"}},
                         QVariantMap{{"role", "manager"}});
    open(uid);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffRole"), QStringLiteral("MANAGER"), 10000);

    // Saved unchanged, the role stays "manager".
    m_stage.tap("staffEditButton");
    QTRY_VERIFY(m_stage.isOpen("staffEditDialog"));
    // Only the name is changed, with blanks around it; the role field is left as the dialog filled
    // it.
    m_stage.harness().requireItem("staffNameField")->setProperty("text", "  Musa Bello ");
    m_stage.tap("staffEditSave");
    QTRY_COMPARE_WITH_TIMEOUT(snackBarText(), QStringLiteral("Staff updated successfully"), 20000);
    QJsonArray sent = m_stage.cloud().requests("edit_staff");
    QCOMPARE(sent.size(), 1);
    // The request carries the trimmed name, the unchanged manager role, and the owner's uid in its
    // uid field.
    QCOMPARE(
        sent[0].toObject()["body"].toString(),
        QString(
            R"({"type":"edit_staff","storeId":"%1","staffId":"%2","uid":"%3","name":"Musa Bello","role":"manager"})")
            .arg(m_store, uid, m_stage.ownerUid()));
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffName"), QStringLiteral("Musa Bello"), 10000);

    // Made counter staff: both records follow.
    m_stage.tap("staffEditButton");
    QTRY_VERIFY(m_stage.isOpen("staffEditDialog"));
    QQuickItem* role = m_stage.item("staffRoleField");
    // Index 0 of the role field is staff, as the result below shows; setting it and emitting
    // activated acts as the user's pick.
    role->setProperty("currentIndex", 0);
    QMetaObject::invokeMethod(role, "activated", Q_ARG(int, 0));
    m_stage.tap("staffEditSave");
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffRole"), QStringLiteral("STAFF"), 20000);
    // Both the staff record and the merchant user record now read staff.
    QCOMPARE(storedText(m_stage.stored(QStringLiteral("stores/%1/staff/%2").arg(m_store, uid)), "role"),
             QStringLiteral("staff"));
    QCOMPARE(storedText(m_stage.stored("merchant_users/" + uid), "role"), QStringLiteral("staff"));
}

void StaffDetailsPageTest::unlockFreesTheDevice()
{
    // The merchant user record is locked to a device, with its id, name and platform.
    const QString uid = m_stage.addStaff(m_store, "locked", {{"name", "Emeka"}, {"email", "emeka@shop.test"}},
                                         QVariantMap{{"role", "staff"},
                                                     {"deviceLocked", true},
                                                     {"deviceId", "old-device"},
                                                     {"name", "OLD-TILL (Windows)"},
                                                     {"platform", "windows"}});
    open(uid);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("deviceIdCardValue"), QStringLiteral("old-device"), 10000);
    m_stage.tap("unlockButton");
    QTRY_VERIFY(m_stage.isOpen("unlockDialog"));
    // The confirmation names the staff member's e-mail address below the question.
    QCOMPARE(m_stage.popup("unlockDialog")->property("text").toString(),
             QStringLiteral("Are you sure you want to unlock this staff device?\n\nemeka@shop.test"));
    m_stage.tap("unlockDialogConfirm");
    QTRY_COMPARE_WITH_TIMEOUT(snackBarText(), QStringLiteral("Device unlocked successfully"), 20000);
    // The request carries the owner as requester, the staff uid, the store and the e-mail.
    QCOMPARE(
        m_stage.cloud().requests("unlock_device")[0].toObject()["body"].toString(),
        QString(R"({"type":"unlock_device","requesterUid":"%1","uid":"%2","storeId":"%3","email":"emeka@shop.test"})")
            .arg(m_stage.ownerUid(), uid, m_store));
    const QJsonObject user = m_stage.stored("merchant_users/" + uid);
    // Defaulting to true makes a missing deviceLocked field fail the check; the device id must be
    // gone too.
    QCOMPARE(user.value("deviceLocked").toObject().value("booleanValue").toBool(true), false);
    QVERIFY(!user.contains("deviceId"));
    // The freed binding shows through the live record.
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("deviceIdCardValue"), QStringLiteral("N/A"), 10000);
    // The staff account still signs in with its password after the unlock, and the owner is signed
    // in again afterwards.
    QVERIFY(m_stage.canSignIn(m_stage.email("locked"), OwnerStage::kPassword));
}

void StaffDetailsPageTest::deleteRemovesTheAccountAndReturnsToTheStore()
{
    // A store of its own, so that the row is on screen to be tapped.
    const QString store = m_stage.addStore("leaving-store", {{"name", "Oshodi"}});
    const QString uid =
        m_stage.addStaff(store, "leaving", {{"name", "Sade"}, {"email", "sade@shop.test"}, {"role", "staff"}},
                         QVariantMap{{"role", "staff"}});
    // Opened from the store's staff list, with the store, the staff member and the owner.
    m_stage.harness().showOnly("StoreDetailsPage", QStringLiteral("{storeId: '%1'}").arg(store));
    // The row appears once the store's staff have loaded.
    QTRY_VERIFY_WITH_TIMEOUT(m_stage.item("staffRow_" + uid), 10000);
    m_stage.tap("staffRow_" + uid);
    QTRY_COMPARE(m_stage.harness().currentScreenName(), QStringLiteral("StaffDetailsPage"));
    QQuickItem* page = m_stage.harness().currentScreen();
    QCOMPARE(page->property("storeId").toString(), store);
    QCOMPARE(page->property("staffId").toString(), uid);
    QCOMPARE(page->property("ownerUid").toString(), m_stage.ownerUid());
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffName"), QStringLiteral("Sade"), 10000);
    // The delete starts only after navigation has settled on the page.
    QTRY_VERIFY(m_stage.harness().navigationSettled());

    confirm("staffDeleteButton", "staffDeleteDialog");
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.harness().currentScreenName(), QStringLiteral("StoreDetailsPage"), 20000);
    QTRY_COMPARE(snackBarText(), QStringLiteral("Staff deleted"));
    // Both records and the sign-in account are gone, and the store's list drops the row.
    QVERIFY(!m_stage.exists(QStringLiteral("stores/%1/staff/%2").arg(store, uid)));
    QVERIFY(!m_stage.exists("merchant_users/" + uid));
    QVERIFY(!m_stage.canSignIn(m_stage.email("leaving"), OwnerStage::kPassword));
    QTRY_VERIFY_WITH_TIMEOUT(!m_stage.item("staffRow_" + uid), 10000);
}

// Traced: a refusal without error text gives a message for each action (Update failed, Failed to
// unlock device, Delete failed). When error text is present, that text shows. Status 500 with
// success true still counts as done. A reply that is not JSON is reported with its status after
// "Error: ". A dropped connection shows "Error: " followed by some detail. A 401 that persists
// ends with the session-expired message.
void StaffDetailsPageTest::refusalsAndFailuresKeepThePage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("scripted");
    QTest::addColumn<QString>("message");
    // Builds a scripted answer from a status and a body.
    auto reply = [](int status, const char* body) { return QJsonObject{{"status", status}, {"body", body}}; };
    QTest::newRow("edit refused without error")
        << "edit_staff" << reply(200, R"({"success":false})") << "Update failed";
    QTest::newRow("edit refused with error")
        << "edit_staff" << reply(403, R"({"success":false,"error":"Not your store"})") << "Not your store";
    QTest::newRow("edit done with status 500")
        << "edit_staff" << reply(500, R"({"success":true})") << "Staff updated successfully";
    QTest::newRow("unlock refused without error")
        << "unlock_device" << reply(400, R"({"success":false})") << "Failed to unlock device";
    QTest::newRow("delete refused without error")
        << "delete_staff" << reply(404, R"({"success":false})") << "Delete failed";
    QTest::newRow("delete reply not JSON") << "delete_staff" << reply(502, "Bad gateway")
                                           << "Error: FormatException: the server's reply is not JSON (status 502)";
    QTest::newRow("unlock connection dropped") << "unlock_device" << QJsonObject{{"drop", true}} << "Error: ";
    QJsonObject sessionRefused = reply(401, R"({"success":false,"error":"Unauthorized"})");
    sessionRefused.insert("times", 2); // before and after the token's refresh
    QTest::newRow("edit: session refused")
        << "edit_staff" << sessionRefused << "Your session has expired. Please sign in again.";
}

void StaffDetailsPageTest::refusalsAndFailuresKeepThePage()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, scripted);
    QFETCH(QString, message);
    static int run = 0;
    // Each row gets its own staff member, so a delete that went through in one row cannot affect
    // another.
    const QString uid = m_stage.addStaff(m_store, QStringLiteral("refused-%1").arg(++run),
                                         {{"name", "Bayo"}, {"role", "staff"}}, QVariantMap{{"role", "staff"}});
    open(uid);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffName"), QStringLiteral("Bayo"), 10000);
    // Held back a moment, so the page is seen busy.
    scripted.insert("type", action);
    scripted.insert("delayMs", 600);
    QVERIFY(m_stage.cloud().script(scripted));

    // Edit saves the dialog as filled; delete and unlock confirm their dialogs.
    if (action == "edit_staff") {
        m_stage.tap("staffEditButton");
        QTRY_VERIFY(m_stage.isOpen("staffEditDialog"));
        m_stage.tap("staffEditSave");
    } else {
        confirm(action == "delete_staff" ? "staffDeleteButton" : "unlockButton",
                action == "delete_staff" ? "staffDeleteDialog" : "unlockDialog");
    }
    // While the request waits, the busy indicator replaces the page body.
    QTRY_VERIFY(m_stage.harness().requireItem("busyIndicator")->isVisible());
    QVERIFY(!m_stage.harness().requireItem("staffBody")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!snackBarText().isEmpty(), 20000);
    // An expected message ending in ": " is a prefix, and some detail must follow it.
    if (message.endsWith(": "))
        QVERIFY2(snackBarText().startsWith(message) && snackBarText().size() > message.size(),
                 qPrintable(snackBarText()));
    else
        QCOMPARE(snackBarText(), message);
    // Afterwards the body is back, the page remains, and the staff record still exists, even after
    // a failed delete.
    QVERIFY(m_stage.harness().requireItem("staffBody")->isVisible());
    QVERIFY(!m_stage.harness().requireItem("busyIndicator")->isVisible());
    QCOMPARE(m_stage.harness().currentScreenName(), QStringLiteral("StaffDetailsPage"));
    QVERIFY(m_stage.exists(QStringLiteral("stores/%1/staff/%2").arg(m_store, uid)));
}

// QTEST_MAIN provides main(); the .moc include builds the meta-object code for the class declared
// in this file.
QTEST_MAIN(StaffDetailsPageTest)
#include "staff_details_page_test.moc"
