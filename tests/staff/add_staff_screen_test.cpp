// Staff account creation in the running module against the local stack: the form's checks, the
// store picker, the request, the backend's and the transport's failures, and a created account
// that signs in through the real sign-in screen.

#include "owner_stage.h"

#include "app_services.h"
#include "live_list_filter.h"

#include <firebase/auth.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QStyleHints>
#include <QTest>

// Each test function starts on the add-staff screen as init() leaves it: the owner signed in, the
// merchant dashboard beneath, and this screen pushed on top. The stores from initTestCase are
// shared by every test. QTest calls init() again before each test function and each data row, so
// no row sees another's form, scripts or recorded requests.
class AddStaffScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void checksStopBeforeAnyRequest_data();
    void checksStopBeforeAnyRequest();
    void storePickerListsAndSearchesTheOwnersStores();
    void aDeletedStoreStaysChosenWithoutAName();
    void createdAccountSignsIn_data();
    void createdAccountSignsIn();
    void failuresKeepTheForm_data();
    void failuresKeepTheForm();
    void typedPasswordAndConfirmationReachTheirFields();

private:
    QQuickItem* item(const QString& name) const
    {
        return m_stage.harness().findItem(name);
    }
    // True only when the object exists and its visible property is set; a missing popup reads as
    // not shown.
    bool isShown(const QString& name) const
    {
        QObject* shown = m_stage.harness().findObject(name);
        return shown && shown->property("visible").toBool();
    }
    QString message(const QString& dialog) const
    {
        return m_stage.harness().findObject(dialog)->property("message").toString();
    }
    // Empty both when the item is missing and when its text is empty.
    QString text(const QString& name) const
    {
        return item(name) ? item(name)->property("text").toString() : QString();
    }
    // The screen's state object; the tests read selectedStoreId, shownStores, busy and role from
    // it rather than from what is drawn.
    QObject* state() const
    {
        return m_stage.harness().findObject(QStringLiteral("addStaffState"));
    }
    // Sets the four fields' text properties directly, with no key presses, so blanks around the
    // values reach the screen exactly as given.
    void fill(const QString& name, const QString& email, const QString& password, const QString& confirmation);
    // Picks the store from the picker's sheet, as the owner taps it.
    void chooseStore(const QString& storeId);
    // Selects by value, as a user's choice would: the index comes from indexOfValue, then
    // currentIndex is set and activated is emitted. A failing QVERIFY here returns only from this
    // helper, though the test is still marked failed.
    void chooseRole(const QString& role);
    // Taps the button and waits for the error dialog; returns its message.
    QString failureShown();
    void closeErrorDialog();

    // Mutable so that the const helpers above can reach the harness, whose accessor is not const.
    mutable OwnerStage m_stage;
    // The ids of the two branch stores written in initTestCase, unique to this run.
    QString m_ikeja;
    QString m_lekki;
};

void AddStaffScreenTest::initTestCase()
{
    // start() already signs the owner in; the hq store's id is the storeId that start() wrote into
    // the owner's merchant user record.
    QVERIFY2(m_stage.start(), qPrintable(m_stage.error()));
    // Head Office carries role owner, ikeja has a name and lekki has none, so the picker has three
    // stores, one of them shown as Unnamed Store.
    QVERIFY(!m_stage.addStore("hq", {{"name", "Head Office"}, {"role", "owner"}}).isEmpty());
    m_ikeja = m_stage.addStore("ikeja", {{"name", "ikeja branch"}, {"role", "store"}});
    m_lekki = m_stage.addStore("lekki", {{"role", "store"}});
    QVERIFY(!m_ikeja.isEmpty() && !m_lekki.isEmpty());
}

void AddStaffScreenTest::init()
{
    // A scripted reply or recorded request left by the previous row would change this row's answer
    // or its request count.
    QVERIFY(m_stage.cloud().clearScripts());
    QVERIFY(m_stage.cloud().clearRequests());
    // The owner is signed in again each time because createdAccountSignsIn ends signed in as the
    // new staff account.
    QVERIFY(m_stage.signInOwner());
    // Beneath it, the owner's console that opened it.
    m_stage.harness().showOnly("MerchantDashboard");
    // The screens replaced go, with any dialog they left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_stage.harness().push("AddStaffScreen");
    QTRY_COMPARE(m_stage.harness().currentScreenName(), QStringLiteral("AddStaffScreen"));
    // The store picker showing is the sign that the screen has loaded, and loading is given up to
    // 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_stage.harness().requireItem("storePicker")->isVisible(), 20000);
}

void AddStaffScreenTest::fill(const QString& name, const QString& email, const QString& password,
                              const QString& confirmation)
{
    m_stage.harness().requireItem("nameField")->setProperty("text", name);
    m_stage.harness().requireItem("emailField")->setProperty("text", email);
    m_stage.harness().requireItem("passwordField")->setProperty("text", password);
    m_stage.harness().requireItem("confirmPasswordField")->setProperty("text", confirmation);
}

void AddStaffScreenTest::chooseStore(const QString& storeId)
{
    m_stage.harness().click(item("storePicker"));
    // The sheet lists the stores as the database delivers them.
    QTRY_VERIFY_WITH_TIMEOUT(isShown("storeSheet"), 20000);
    // Each entry is named storeEntry_ followed by the store id.
    QTRY_VERIFY_WITH_TIMEOUT(item("storeEntry_" + storeId), 20000);
    m_stage.harness().click(item("storeEntry_" + storeId));
    // Waiting for the sheet to close keeps the next tap from landing on it.
    QTRY_VERIFY(!isShown("storeSheet"));
}

void AddStaffScreenTest::chooseRole(const QString& role)
{
    QQuickItem* picker = item("rolePicker");
    int index = -1;
    // indexOfValue answers -1 for a value the picker does not offer.
    QMetaObject::invokeMethod(picker, "indexOfValue", Q_RETURN_ARG(int, index), Q_ARG(QVariant, role));
    QVERIFY(index >= 0);
    picker->setProperty("currentIndex", index);
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, index));
}

QString AddStaffScreenTest::failureShown()
{
    m_stage.harness().click(item("createButton"));
    // Without a dialog within 20 s, a text that no row expects is returned, so the caller's
    // QCOMPARE fails and prints it.
    if (!QTest::qWaitFor([this] { return isShown("noticeDialog"); }, 20000))
        return QStringLiteral("<no error dialog>");
    return message("noticeDialog");
}

void AddStaffScreenTest::closeErrorDialog()
{
    // Waiting for the dialog to close lets the next checks see the form rather than the dialog.
    m_stage.harness().click(item("noticeDialogOk"));
    QTRY_VERIFY(!isShown("noticeDialog"));
}

// Every row has a valid e-mail address, so each message comes from the named gap alone. Traced: a
// name of three blanks counts as empty. The password " 12345 " and the confirmation "12345" are
// both 12345 once trimmed, so only the length fails; five characters is too short, while six pass
// in createdAccountSignsIn. "secret1 x" still differs from secret1 after trimming. A missing store
// gives the same message as a blank field.
void AddStaffScreenTest::checksStopBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<QString>("message");
    QTest::newRow("no store") << "Ada"
                              << "secret1"
                              << "secret1" << false << "Fill all required fields";
    QTest::newRow("blank name") << "   "
                                << "secret1"
                                << "secret1" << true << "Fill all required fields";
    QTest::newRow("blank confirmation") << "Ada"
                                        << "secret1"
                                        << "  " << true << "Fill all required fields";
    QTest::newRow("five characters") << "Ada"
                                     << " 12345 "
                                     << "12345" << true << "Password too short";
    QTest::newRow("different confirmation") << "Ada"
                                            << "secret1"
                                            << "secret2" << true << "Passwords do not match";
    QTest::newRow("confirmation compared trimmed") << "Ada"
                                                   << "secret1"
                                                   << "secret1 x" << true << "Passwords do not match";
}

void AddStaffScreenTest::checksStopBeforeAnyRequest()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, withStore);
    QFETCH(QString, message);
    fill(name, m_stage.email("checked"), password, confirmation);
    if (withStore)
        chooseStore(m_ikeja);
    QCOMPARE(failureShown(), message);
    closeErrorDialog();
    // None of the checks may reach the backend: the local cloud records no createStaff request
    // since init cleared them.
    QCOMPARE(m_stage.cloud().requests("createStaff").size(), 0);
    // What was typed stays for the owner to correct.
    QCOMPARE(text("nameField"), name);
    QCOMPARE(text("passwordField"), password);
    // A store chosen before the failure stays chosen; without one, the selection stays empty.
    QCOMPARE(state()->property("selectedStoreId").toString(), withStore ? m_ikeja : QString());
}

void AddStaffScreenTest::storePickerListsAndSearchesTheOwnersStores()
{
    // A fresh screen shows no store and has Staff as its role.
    QCOMPARE(text("selectedStoreLabel"), QStringLiteral("Choose a store"));
    QCOMPARE(m_stage.harness().requireItem("rolePicker")->property("currentText").toString(), QStringLiteral("Staff"));
    m_stage.harness().click(item("storePicker"));
    QTRY_VERIFY(isShown("storeSheet"));
    // Only this owner's stores, a nameless one as "Unnamed Store".
    QTRY_COMPARE(state()->property("shownStores").toList().size(), 3);
    QTRY_VERIFY(ModuleHarness::visibleTexts(item("storeList")).contains("Unnamed Store"));
    // The search field does not take focus on opening, so it is focused by hand before typing.
    QVERIFY(!m_stage.harness().requireItem("storeSearchField")->hasActiveFocus());

    // Filtered a while after the typing stops, whatever the capitals.
    m_stage.harness().requireItem("storeSearchField")->forceActiveFocus();
    m_stage.type("IKEJA");
    // Straight after the last key all three stores are still listed, which shows the filter is not
    // applied on each key.
    QCOMPARE(state()->property("shownStores").toList().size(), 3);
    QTRY_COMPARE(state()->property("shownStores").toList().size(), 1);
    QTRY_VERIFY(item("storeEntry_" + m_ikeja));
    QVERIFY(!item("storeEntry_" + m_lekki));

    m_stage.harness().click(item("storeEntry_" + m_ikeja));
    QTRY_VERIFY(!isShown("storeSheet"));
    // The label shows the chosen store's name as stored, in its own case.
    QCOMPARE(text("selectedStoreLabel"), QStringLiteral("ikeja branch"));

    // Opened again: every store, the chosen one marked.
    m_stage.harness().click(item("storePicker"));
    QTRY_VERIFY(isShown("storeSheet"));
    // Reopening clears the earlier search text.
    QCOMPARE(text("storeSearchField"), QString());
    QTRY_COMPARE(state()->property("shownStores").toList().size(), 3);
    QTRY_VERIFY(item("storeEntry_" + m_ikeja) && item("storeEntry_" + m_lekki));
    QVERIFY(item("storeEntry_" + m_ikeja)->property("highlighted").toBool());
    QVERIFY(!item("storeEntry_" + m_lekki)->property("highlighted").toBool());
    // Escape closes the sheet.
    QTest::keyClick(m_stage.harness().window(), Qt::Key_Escape);
    QTRY_VERIFY(!isShown("storeSheet"));
}

void AddStaffScreenTest::aDeletedStoreStaysChosenWithoutAName()
{
    // The doomed store has only a name, no role, and is added after init, so the open screen must
    // pick it up from the database.
    const QString doomed = m_stage.addStore("doomed", {{"name", "Closing Soon"}});
    m_stage.harness().click(item("storePicker"));
    QTRY_VERIFY_WITH_TIMEOUT(item("storeEntry_" + doomed), 10000);
    m_stage.harness().click(item("storeEntry_" + doomed));
    QTRY_COMPARE(text("selectedStoreLabel"), QStringLiteral("Closing Soon"));

    // It is deleted directly in the emulator, bypassing the module, so the screen learns of it
    // only through the store listing.
    QVERIFY(m_stage.admin().deleteDocument(OwnerStage::kProject, "stores/" + doomed));
    QTRY_COMPARE_WITH_TIMEOUT(text("selectedStoreLabel"), QString(), 10000);
    // The label empties, yet the chosen id is kept.
    QCOMPARE(state()->property("selectedStoreId").toString(), doomed);
}

// Each role, with the screen its new account lands on after signing in.
void AddStaffScreenTest::createdAccountSignsIn_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("dashboard");
    QTest::newRow("staff") << "staff"
                           << "StaffDashboard";
    QTest::newRow("manager") << "manager"
                             << "ManagerDashboardScreen";
}

void AddStaffScreenTest::createdAccountSignsIn()
{
    QFETCH(QString, role);
    QFETCH(QString, dashboard);
    const QString email = m_stage.email("new-" + role);
    QObject* console = m_stage.harness().findObject(QStringLiteral("dashboardState"));
    // The console's count reads "..." until it has loaded, and it must be a number before it can
    // serve as the count to compare against.
    QTRY_VERIFY_WITH_TIMEOUT(console->property("staffCountText").toString() != "...", 20000);
    const int staffBefore = console->property("staffCountText").toInt();
    // Six characters within blanks: sent without them.
    fill("  Ngozi Eze ", " " + email + " ", "  abc123 ", "abc123");
    chooseStore(m_ikeja);
    // Staff is the picker's default, so only manager needs choosing.
    if (role == "manager")
        chooseRole(role);
    m_stage.harness().click(item("createButton"));
    QTRY_VERIFY_WITH_TIMEOUT(isShown("successDialog"), 20000);
    QCOMPARE(message("successDialog"), QStringLiteral("Staff account created successfully."));

    // The body is compared as one string, so the field order and the trimmed name, e-mail and
    // password are all part of the check.
    const QJsonArray sent = m_stage.cloud().requests("createStaff");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].toObject()["body"].toString(),
             QString(R"({"type":"createStaff","ownerUid":"%1","storeId":"%2","name":"Ngozi Eze","email":"%3",)"
                     R"("password":"abc123","role":"%4"})")
                 .arg(m_stage.ownerUid(), m_ikeja, email, role));

    // The backend's records: the staff record of the store and the merchant user record.
    const QString uid = m_stage.staffUidByEmail(m_ikeja, email);
    QVERIFY(!uid.isEmpty());
    const QJsonObject staff = m_stage.stored(QStringLiteral("stores/%1/staff/%2").arg(m_ikeja, uid));
    QCOMPARE(storedText(staff, "name"), QStringLiteral("Ngozi Eze"));
    QCOMPARE(storedText(staff, "email"), email);
    QCOMPARE(storedText(staff, "role"), role);
    const QJsonObject user = m_stage.stored("merchant_users/" + uid);
    QCOMPARE(storedText(user, "role"), role);
    QCOMPARE(storedText(user, "storeId"), m_ikeja);

    // "OK" closes the dialog and the screen, back to the console.
    m_stage.harness().click(item("successDialogOk"));
    QTRY_COMPARE(m_stage.harness().currentScreenName(), QStringLiteral("MerchantDashboard"));
    // The console shown now (looked up again: the one found first may have been a screen on its way out).
    console = m_stage.harness().findObject(QStringLiteral("dashboardState"));
    QVERIFY(console);
    // The console lists and counts the new member at once, with no search typed.
    const auto* listed = console->property("staff").value<LiveListFilter*>();
    QVERIFY(listed);
    const auto listsNewMember = [&] {
        for (int row = 0; row < listed->count(); ++row) {
            if (listed->get(row).value("email").toString() == email)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listsNewMember(), 20000);
    // The count rose, and it equals the number of rows listed.
    QVERIFY(console->property("staffCountText").toInt() > staffBefore);
    QCOMPARE(console->property("staffCountText").toInt(), listed->count());

    // The new account signs in through the sign-in screen and reaches its dashboard.
    AppServices::instance().auth()->signOut();
    QVERIFY(m_stage.harness().signIn(email, "abc123", dashboard));
    QCOMPARE(m_stage.harness().currentScreen()->property("storeId").toString(), m_ikeja);
}

// Three rows script the createStaff answer; in the fourth the local cloud answers itself, and the
// label owner makes the e-mail the owner's, which is already in use. Traced: status 200 with
// success false shows "Exception: Staff creation failed", not the backend's error text. A 400 with
// no error shows "Failed to create staff". A 502 HTML body is reported as not JSON, with its
// status.
void AddStaffScreenTest::failuresKeepTheForm_data()
{
    QTest::addColumn<QJsonObject>("scripted"); // empty: the local cloud's own answer
    QTest::addColumn<QString>("emailLabel");
    QTest::addColumn<QString>("message");
    QTest::newRow("200 refused with an error")
        << QJsonObject{{"status", 200}, {"body", R"({"success":false,"error":"Store is full"})"}} << "scripted"
        << "Exception: Staff creation failed";
    QTest::newRow("400 without error") << QJsonObject{{"status", 400}, {"body", R"({"success":false})"}} << "scripted"
                                       << "Exception: Failed to create staff";
    QTest::newRow("reply not JSON") << QJsonObject{{"status", 502}, {"body", "<html>Bad gateway</html>"}} << "scripted"
                                    << "FormatException: the server's reply is not JSON (status 502)";
    QTest::newRow("e-mail address in use") << QJsonObject{} << "owner"
                                           << "Exception: Email already in use";
}

void AddStaffScreenTest::failuresKeepTheForm()
{
    QFETCH(QJsonObject, scripted);
    QFETCH(QString, emailLabel);
    QFETCH(QString, message);
    if (!scripted.isEmpty()) {
        // The type makes the script answer only createStaff requests.
        scripted.insert("type", "createStaff");
        QVERIFY(m_stage.cloud().script(scripted));
    }
    fill("Ada Obi", m_stage.email(emailLabel), "secret1", "secret1");
    chooseStore(m_ikeja);
    chooseRole("manager");
    QCOMPARE(failureShown(), message);
    // After the failure the screen is no longer busy, the button works again, and the screen,
    // fields, store and role stay as they were.
    QVERIFY(!state()->property("busy").toBool());
    QVERIFY(m_stage.harness().requireItem("createButton")->isEnabled());
    closeErrorDialog();
    QCOMPARE(m_stage.harness().currentScreenName(), QStringLiteral("AddStaffScreen"));
    QCOMPARE(text("nameField"), QStringLiteral("Ada Obi"));
    QCOMPARE(state()->property("selectedStoreId").toString(), m_ikeja);
    QCOMPARE(state()->property("role").toString(), QStringLiteral("manager"));
}

// Tab from the password passes its show/hide button by: what is typed next is the confirmation.
void AddStaffScreenTest::typedPasswordAndConfirmationReachTheirFields()
{
    item("passwordField")->forceActiveFocus();
    // Each round types six characters one key at a time, then Tab; the second Tab only leaves the
    // confirmation field, whose text is checked below.
    for (const QByteArray& typed : {QByteArrayLiteral("abc123"), QByteArrayLiteral("abc123")}) {
        for (const char key : typed)
            QTest::keyClick(m_stage.harness().window(), key);
        QTest::keyClick(m_stage.harness().window(), Qt::Key_Tab);
    }
    QCOMPARE(text("passwordField"), QStringLiteral("abc123"));
    QCOMPARE(text("confirmPasswordField"), QStringLiteral("abc123"));
}

// QTEST_MAIN provides main(); the .moc include is needed because this Q_OBJECT class is declared
// in the .cpp.
QTEST_MAIN(AddStaffScreenTest)
#include "add_staff_screen_test.moc"
