// The sign-in screen in the running module against the local stack: every outcome of an
// attempt, the login notification and the password-reset sheet.

#include "app_services.h"
#include "emulator_admin.h"
#include "local_cloud_control.h"
#include "module_harness.h"

#include <firebase/auth.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

namespace {

const QString kPassword = QStringLiteral("counter-pass-1");

QJsonObject text(const QString& value)
{
    return QJsonObject{{QStringLiteral("stringValue"), value}};
}

} // namespace

// Drives the sign-in screen against the local stack. Accounts are made once per run under a random
// prefix. Before each test, init clears the cloud's scripts and logged requests, signs out and
// opens a fresh sign-in screen.
class SignInTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void attemptOutcomes_data();
    void attemptOutcomes();
    void emptyFieldsSendNothing();
    void typingAnEmailRemovesTheError();
    void keyboardAloneSignsIn();
    void errorBoxLeavesTheButtonInPlace();
    void busyButtonShowsItsSpinner();
    void notificationIsSentOnlyAfterAnAuthorisedCheck();
    void aHungOrFailingMailScriptStillLetsTheUserIn_data();
    void aHungOrFailingMailScriptStillLetsTheUserIn();
    void resetSheet();

private:
    // Every e-mail carries this run's prefix, so each run signs in as users it created itself.
    [[nodiscard]] QString account(const QString& label) const
    {
        return m_prefix + label + "@test.brevlo";
    }
    void addAccount(const QString& label, const QJsonObject& record, bool withRecord = true);
    void openSignIn();
    void attempt(const QString& email, const QString& password);
    [[nodiscard]] QString shownError() const;
    // Keys typed into the window, one character after the other.
    void typeKeys(const QString& text) const;
    // Reads the auth client's session rather than the screen, so a case can show an error while
    // the user stays signed in.
    [[nodiscard]] bool signedIn() const
    {
        return AppServices::instance().auth()->currentUser().has_value();
    }

    // Sets the cloud's scripted replies and reads its log of requests; initTestCase fails when its
    // address is not valid.
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    // Made in initTestCase once the endpoints are known; it creates users and writes their
    // records.
    std::unique_ptr<EmulatorAdmin> m_admin;
    // One running module serves every test; init only resets the screens on it.
    std::unique_ptr<ModuleHarness> m_harness;
    QString m_prefix;
};

void SignInTest::addAccount(const QString& label, const QJsonObject& record, bool withRecord)
{
    // An empty uid means the user could not be created; a failed check ends this helper and marks
    // the running test failed.
    const QString uid = m_admin->createUser(account(label), kPassword);
    QVERIFY(!uid.isEmpty());
    // With withRecord false the user exists but has no merchant_users record, which is the "no
    // record" case.
    if (withRecord)
        QVERIFY(m_admin->writeDocument(QStringLiteral("demo-brevlo"), "merchant_users/" + uid, record));
}

void SignInTest::initTestCase()
{
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    QVERIFY2(endpoints && m_cloud.isValid(), "the local stack's environment is not set");
    m_admin = std::make_unique<EmulatorAdmin>(*endpoints);
    // Id128 gives hex digits without braces. Its first ten plus a dash make a prefix such as
    // "1a2b3c4d5e-", so account("owner") starts "1a2b3c4d5e-owner".
    m_prefix = QUuid::createUuid().toString(QUuid::Id128).left(10) + "-";

    addAccount("owner", {{"role", text("owner")}, {"storeId", text("store-1")}});
    addAccount("manager", {{"role", text("manager")}, {"storeId", text("store-1")}});
    addAccount("staff", {{"role", text("staff")}, {"storeId", text("store-2")}});
    // The role "Owner" with a capital O is meant to differ from "owner": attemptOutcomes expects
    // it to open the staff dashboard.
    addAccount("capital", {{"role", text("Owner")}, {"storeId", text("store-1")}});
    // Each of these three accounts lacks one thing: the role, a non-empty role, or the store.
    addAccount("norole", {{"storeId", text("store-1")}});
    addAccount("emptyrole", {{"role", text("")}, {"storeId", text("store-1")}});
    addAccount("nostore", {{"role", text("staff")}});
    addAccount("norecord", {}, false);

    // Started only after all accounts exist, and kept for every test.
    m_harness = std::make_unique<ModuleHarness>();
    QVERIFY(m_harness->start());
}

void SignInTest::init()
{
    // Cleared first so a test sees only its own scripts and requests, then signed out so no
    // session carries over from the previous test.
    QVERIFY(m_cloud.clearScripts());
    QVERIFY(m_cloud.clearRequests());
    AppServices::instance().auth()->signOut();
    openSignIn();
}

void SignInTest::openSignIn()
{
    // A fresh sign-in over the entry screen, as "Continue as Merchant" leaves it.
    m_harness->showOnly("MerchantEntryScreen");
    QTRY_VERIFY(m_harness->navigationSettled());
    QTRY_VERIFY(m_harness->findItem("continueButton"));
    m_harness->click(m_harness->findItem("continueButton"));
    QTRY_COMPARE(m_harness->currentScreenName(), QStringLiteral("MerchantLoginScreen"));
    QTRY_VERIFY(m_harness->navigationSettled());
}

void SignInTest::attempt(const QString& email, const QString& password)
{
    // The text is set directly rather than typed, so padding spaces reach the screen exactly as
    // given.
    m_harness->requireItem("emailField")->setProperty("text", email);
    m_harness->requireItem("passwordField")->setProperty("text", password);
    QQuickItem* button = m_harness->findItem("loginButton");
    m_harness->click(button);
    // Done when the screen has gone or the button is usable again.
    QTRY_VERIFY_WITH_TIMEOUT(m_harness->currentScreenName() != "MerchantLoginScreen" || button->isEnabled(), 20000);
}

void SignInTest::typeKeys(const QString& text) const
{
    // Each character is sent as its Latin-1 key; the account e-mails and kPassword are plain
    // ASCII.
    for (const QChar character : text)
        QTest::keyClick(m_harness->window(), character.toLatin1());
}

QString SignInTest::shownError() const
{
    QQuickItem* box = m_harness->findItem("errorBox");
    // Returns empty when the box is missing or hidden, so cases with no error compare against an
    // empty string.
    return box && box->isVisible() ? m_harness->requireItem("errorText")->property("text").toString() : QString();
}

void SignInTest::attemptOutcomes_data()
{
    QTest::addColumn<QString>("label"); // the account; "" for an e-mail that has none
    QTest::addColumn<QString>("password");
    QTest::addColumn<QJsonObject>("deviceCheck"); // scripted reply; empty: the cloud's own
    QTest::addColumn<QString>("error"); // expected error; empty when a dashboard opens
    QTest::addColumn<QString>("dashboard");
    // Whether the auth session remains after the attempt, whatever the screen shows.
    QTest::addColumn<bool>("staysSignedIn");

    // An empty object scripts nothing, and the cloud answers the device check itself.
    const QJsonObject own;
    // Builds a scripted device-check reply from an HTTP status and a raw body.
    auto reply = [](int status, const char* body) {
        return QJsonObject{{"status", status}, {"body", QString::fromUtf8(body)}};
    };
    QTest::newRow("owner") << "owner" << kPassword << own << ""
                           << "MerchantDashboard" << true;
    QTest::newRow("manager") << "manager" << kPassword << own << ""
                             << "ManagerDashboardScreen" << true;
    QTest::newRow("staff") << "staff" << kPassword << own << ""
                           << "StaffDashboard" << true;
    QTest::newRow("Owner is counter staff") << "capital" << kPassword << own << ""
                                            << "StaffDashboard" << true;
    QTest::newRow("wrong password") << "owner"
                                    << "not-it" << own << "Incorrect password."
                                    << "" << false;
    QTest::newRow("unknown user") << "" << kPassword << own << "No account exists with this email."
                                  << "" << false;
    QTest::newRow("no record") << "norecord" << kPassword << own << "No merchant account found."
                               << "" << false;
    QTest::newRow("no role") << "norole" << kPassword << own << "Merchant account role is missing."
                             << "" << false;
    QTest::newRow("empty role") << "emptyrole" << kPassword << own << "Merchant account role is missing."
                                << "" << false;
    QTest::newRow("no store") << "nostore" << kPassword << own << "Merchant store information is missing."
                              << "" << false;
    QTest::newRow("device refused with message")
        << "staff" << kPassword << reply(403, R"j({"success":false,"message":"Device locked. Ask your manager."})j")
        << "Device locked. Ask your manager."
        << "" << false;
    // A message that is not a string is treated as an unreadable reply, not shown.
    QTest::newRow("device refused with a list for its message")
        << "staff" << kPassword << reply(403, R"j({"success":false,"message":["a"]})j")
        << "The server's reply could not be understood."
        << "" << false;
    QTest::newRow("device refused without message")
        << "staff" << kPassword << reply(200, R"j({"success":false})j") << "This device is not authorized."
        << "" << false;
    // Status 500 refuses the device even with success true; the body's message is shown when there
    // is one, else the default refusal.
    QTest::newRow("500 with success true and message")
        << "staff" << kPassword << reply(500, R"j({"success":true,"message":"Server busy"})j") << "Server busy"
        << "" << false;
    QTest::newRow("500 with success true")
        << "staff" << kPassword << reply(500, R"j({"success":true})j") << "This device is not authorized."
        << "" << false;
    // A body that is not a JSON object, whether HTML or a list, gives the same error.
    QTest::newRow("reply not JSON") << "staff" << kPassword << reply(200, "<html>gateway</html>")
                                    << "Invalid server response."
                                    << "" << false;
    QTest::newRow("reply a JSON list") << "staff" << kPassword << reply(200, "[1,2]") << "Invalid server response."
                                       << "" << false;
    // Only this failure leaves the user signed in: the screen shows an error but the session is
    // kept.
    QTest::newRow("connection dropped") << "staff" << kPassword << QJsonObject{{"drop", true}}
                                        << "Login failed. Please try again."
                                        << "" << true;
}

void SignInTest::attemptOutcomes()
{
    QFETCH(QString, label);
    QFETCH(QString, password);
    QFETCH(QJsonObject, deviceCheck);
    QFETCH(QString, error);
    QFETCH(QString, dashboard);
    QFETCH(bool, staysSignedIn);

    if (!deviceCheck.isEmpty()) {
        // The type is added here so the table rows hold only the reply itself.
        deviceCheck.insert("type", "device_check");
        QVERIFY(m_cloud.script(deviceCheck));
    }
    // "nobody" is never created, which makes the unknown-user case.
    const QString email = label.isEmpty() ? account("nobody") : account(label);
    // Surrounding spaces are not part of what is sent.
    attempt("  " + email + " ", " " + password + "  ");

    QCOMPARE(shownError(), error);
    if (!dashboard.isEmpty()) {
        QTRY_COMPARE(m_harness->currentScreenName(), dashboard);
        QCOMPARE(m_harness->stackDepth(), 2); // the entry screen stays beneath
        // Only the staff account is on store-2. "capital" also opens the staff dashboard but
        // carries store-1.
        QCOMPARE(m_harness->currentScreen()->property("storeId").toString(),
                 label == "staff" ? QStringLiteral("store-2") : QStringLiteral("store-1"));
    } else {
        QCOMPARE(m_harness->currentScreenName(), QStringLiteral("MerchantLoginScreen"));
    }
    QCOMPARE(signedIn(), staysSignedIn);

    const QJsonArray checks = m_cloud.requests("device_check");
    // With no dashboard and no script, the attempt failed before any device check, so none may be
    // logged.
    if (dashboard.isEmpty() && deviceCheck.isEmpty())
        QCOMPARE(checks.size(), 0);
    for (const auto& check : checks) {
        const QJsonObject body = QJsonDocument::fromJson(check.toObject().value("body").toString().toUtf8()).object();
        // Each check body has exactly five keys. Three are checked here, and their values tie the
        // test to a Windows run.
        QCOMPARE(body.keys().size(), qsizetype(5));
        QVERIFY(!body["deviceId"].toString().isEmpty());
        QVERIFY(body["deviceName"].toString().endsWith(" (Windows)"));
        QCOMPARE(body["platform"].toString(), QStringLiteral("windows"));
    }
}

void SignInTest::emptyFieldsSendNothing()
{
    attempt("", "");
    QCOMPARE(shownError(), QStringLiteral("Please enter your email."));
    attempt("   ", "secret");
    QCOMPARE(shownError(), QStringLiteral("Please enter your email."));
    attempt(account("owner"), "   ");
    QCOMPARE(shownError(), QStringLiteral("Please enter your password."));
    // A blank field stops the attempt on the screen itself: the unfiltered log shows no request of
    // any kind.
    QCOMPARE(m_cloud.requests().size(), 0);
    QVERIFY(!signedIn());
}

void SignInTest::typingAnEmailRemovesTheError()
{
    attempt("", "");
    QVERIFY(!shownError().isEmpty());
    // A key typed in the password field leaves the error; only an edit to the e-mail field clears
    // it.
    m_harness->requireItem("passwordField")->forceActiveFocus();
    QTest::keyClick(m_harness->window(), Qt::Key_X);
    QVERIFY(!shownError().isEmpty());
    m_harness->requireItem("emailField")->forceActiveFocus();
    QTest::keyClick(m_harness->window(), Qt::Key_A);
    QCOMPARE(shownError(), QString());
}

void SignInTest::keyboardAloneSignsIn()
{
    // Typing starts in the e-mail field; Tab and Enter move on; Enter in the password field signs in.
    QTRY_VERIFY(m_harness->requireItem("emailField")->hasActiveFocus());
    typeKeys(account("owner"));
    QCOMPARE(m_harness->requireItem("emailField")->property("text").toString(), account("owner"));
    QTest::keyClick(m_harness->window(), Qt::Key_Tab);
    QVERIFY(m_harness->requireItem("passwordField")->hasActiveFocus());
    // "[" makes a one-character wrong password.
    QTest::keyClick(m_harness->window(), Qt::Key_BracketLeft); // a wrong first try
    QTest::keyClick(m_harness->window(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(shownError(), QStringLiteral("Incorrect password."), 20000);
    QTRY_VERIFY(m_harness->requireItem("loginButton")->isEnabled());

    m_harness->requireItem("emailField")->forceActiveFocus();
    // Enter in the e-mail field moves to the password field instead of signing in.
    QTest::keyClick(m_harness->window(), Qt::Key_Return);
    QVERIFY(m_harness->requireItem("passwordField")->hasActiveFocus());
    // Cleared so the retyped password does not follow the wrong "[".
    m_harness->requireItem("passwordField")->setProperty("text", QString());
    typeKeys(kPassword);
    // The keypad Enter signs in as well as Return.
    QTest::keyClick(m_harness->window(), Qt::Key_Enter);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->currentScreenName(), QStringLiteral("MerchantDashboard"), 20000);
}

void SignInTest::errorBoxLeavesTheButtonInPlace()
{
    QQuickItem* button = m_harness->findItem("loginButton");
    // The button's scene y before the error box shows, compared after it.
    const qreal before = button->mapToScene(QPointF()).y();
    attempt("", "");
    QCOMPARE(shownError(), QStringLiteral("Please enter your email."));
    QCOMPARE(button->mapToScene(QPointF()).y(), before);
}

void SignInTest::busyButtonShowsItsSpinner()
{
    // The device check answers late, so the attempt stays busy until the test has looked.
    QVERIFY(m_cloud.script({{"type", "device_check"},
                            {"delayMs", 10000},
                            {"status", 403},
                            {"body", R"j({"success":false,"message":"Locked"})j"}}));
    m_harness->requireItem("emailField")->setProperty("text", account("staff"));
    m_harness->requireItem("passwordField")->setProperty("text", kPassword);
    QQuickItem* button = m_harness->findItem("loginButton");
    QQuickItem* spinner = m_harness->findItem("loginBusyIndicator");
    QVERIFY(!spinner->isVisible());
    m_harness->click(button);
    // The logged request shows the attempt is in flight before the button and spinner are checked.
    QTRY_VERIFY_WITH_TIMEOUT(m_cloud.requests("device_check").size() == 1, 20000);
    QVERIFY(!button->isEnabled());
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->property("running").toBool());
    QVERIFY(spinner->width() > 0 && spinner->opacity() > 0);
    // The delayed 403 arrives, the button is usable again and the spinner hides.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
    QVERIFY(!spinner->isVisible());
    QCOMPARE(shownError(), QStringLiteral("Locked"));
}

void SignInTest::notificationIsSentOnlyAfterAnAuthorisedCheck()
{
    QVERIFY(m_cloud.script(
        {{"type", "device_check"}, {"status", 403}, {"body", R"j({"success":false,"message":"Locked"})j"}}));
    attempt(account("staff"), kPassword);
    QCOMPARE(shownError(), QStringLiteral("Locked"));
    // A refused device gets no login e-mail.
    QCOMPARE(m_cloud.requestsTo("/email/send_merchant_login_email.php").size(), 0);

    // Reopened so the manager's attempt starts on a fresh screen after the refused one.
    openSignIn();
    attempt(" " + account("manager"), kPassword);
    QTRY_COMPARE(m_harness->currentScreenName(), QStringLiteral("ManagerDashboardScreen"));
    const QJsonArray mails = m_cloud.requestsTo("/email/send_merchant_login_email.php");
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails[0]["path"].toString(), QStringLiteral("/email/send_merchant_login_email.php"));
    // The mail body carries the trimmed e-mail, the role and the store, in that order.
    QCOMPARE(mails[0]["body"].toString(),
             QString(R"j({"email":"%1","role":"manager","storeId":"store-1"})j").arg(account("manager")));
}

void SignInTest::aHungOrFailingMailScriptStillLetsTheUserIn_data()
{
    QTest::addColumn<QJsonObject>("mail");
    // The 60000 ms delay is far beyond the 15000 ms wait below, so the dashboard must open without
    // waiting for the mail.
    QTest::newRow("hung") << QJsonObject{{"delayMs", 60000}, {"status", 200}, {"body", "{}"}};
    QTest::newRow("failing") << QJsonObject{{"status", 500}, {"body", "Fatal error"}};
    QTest::newRow("dropped") << QJsonObject{{"drop", true}};
}

void SignInTest::aHungOrFailingMailScriptStillLetsTheUserIn()
{
    QFETCH(QJsonObject, mail);
    // Added here so each row holds only the scripted reply.
    mail.insert("type", "@mail");
    QVERIFY(m_cloud.script(mail));
    attempt(account("owner"), kPassword);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->currentScreenName(), QStringLiteral("MerchantDashboard"), 15000);
    QCOMPARE(shownError(), QString());
}

void SignInTest::resetSheet()
{
    m_harness->click(m_harness->findItem("forgotPasswordButton"));
    QQuickItem* field = nullptr;
    // The assignment sits inside the wait, so the field is looked up again on each retry until it
    // exists and shows.
    QTRY_VERIFY((field = m_harness->findItem("resetEmailField")) && field->isVisible());
    QCOMPARE(field->property("text").toString(), QString());

    field->setProperty("text", "   ");
    m_harness->click(m_harness->findItem("resetSendButton"));
    QTRY_COMPARE(m_harness->requireItem("snackBarText")->property("text").toString(),
                 QStringLiteral("Please enter your email."));
    // A blank e-mail shows the message but leaves the sheet open.
    QVERIFY(field->isVisible());

    field->setProperty("text", " " + account("owner") + " ");
    m_harness->click(m_harness->findItem("resetSendButton"));
    QTRY_COMPARE(m_harness->requireItem("snackBarText")->property("text").toString(),
                 QStringLiteral("Reset link sent to email."));
    // The sheet closes only after the reset is sent.
    QTRY_VERIFY(!field->isVisible());

    // Opened again, the field starts empty.
    m_harness->click(m_harness->findItem("forgotPasswordButton"));
    // The same field item is reused when the sheet opens again, so the pointer from the first
    // lookup still holds.
    QTRY_VERIFY(field->isVisible());
    QCOMPARE(field->property("text").toString(), QString());
    m_harness->click(m_harness->findItem("resetCancelButton"));
    QTRY_VERIFY(!field->isVisible());
}

QTEST_MAIN(SignInTest)
#include "sign_in_test.moc"
