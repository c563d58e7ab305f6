// Firebase Authentication against the Auth emulator.
#include "await_result.h"
#include "emulator_stage.h"
#include "firebase_under_test.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace firebase;

namespace {

// Appends a fresh UUID in its 32-hex-digit Id128 form to the given prefix, so each test and each
// run signs in with an account the emulator has not seen before.
QString uniqueEmail(const char* who)
{
    return QStringLiteral("%1-%2@example.com").arg(QLatin1String(who), QUuid::createUuid().toString(QUuid::Id128));
}

// Returns nullopt only if awaitResult's 15-second default passes with no callback; otherwise it
// holds the sign-in's success or error.
std::optional<Result<User>> signIn(Auth& auth, const QString& email, const QString& password)
{
    return awaitResult<User>([&](QObject* context, Callback<User> done) {
        auth.signInWithEmailAndPassword(email, password, context, done);
    });
}

// With forceRefresh false the tests below expect the cached token back; with true they expect a
// newly issued one.
std::optional<Result<QString>> idToken(Auth& auth, bool forceRefresh)
{
    return awaitResult<QString>(
        [&](QObject* context, Callback<QString> done) { auth.getIdToken(forceRefresh, context, done); });
}

} // namespace

// Each test builds its own FirebaseUnderTest, so no signed-in user or cached token passes between
// tests; only the emulator stage and its accounts are shared.
class AuthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInSucceeds();
    void signInErrors_data();
    void signInErrors();
    void forcedRefreshGivesANewToken();
    void tokenIsRefreshedAheadOfExpiry();
    void refusedRefreshEndsTheSignIn();
    void signOutForgetsTheUser();
    void passwordResetEmail();

private:
    EmulatorStage m_stage;
    // The password that the accounts made by createUser are signed in with throughout.
    const QString m_password = QString::fromLatin1(EmulatorStage::kPassword);
};

void AuthTest::initTestCase()
{
    // Without both emulator hosts every test in the class is skipped rather than failed.
    if (!m_stage.start())
        QSKIP("FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST are not set: no emulators to test against.");
}

void AuthTest::cleanupTestCase()
{
    m_stage.cleanup();
}

void AuthTest::signInSucceeds()
{
    const QString email = uniqueEmail("owner");
    const QString uid = m_stage.createUser(email);
    QVERIFY(!uid.isEmpty());

    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());
    QSignalSpy changed(&firebase.auth, &Auth::currentUserChanged);
    const auto user = signIn(firebase.auth, email, m_password);
    QVERIFY(user);
    QVERIFY2(user->ok(), describe(*user).constData());
    QCOMPARE(user->value().uid, uid);
    QCOMPARE(user->value().email, email);
    // A sign-in emits currentUserChanged exactly once.
    QCOMPARE(changed.count(), 1);
    QVERIFY(firebase.auth.currentUser());
    QCOMPARE(firebase.auth.currentUser()->uid, uid);

    const auto token = idToken(firebase.auth, false);
    QVERIFY(token && token->ok());
    QVERIFY(!token->value().isEmpty());
}

void AuthTest::signInErrors_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("disable");
    QTest::addColumn<QString>("code");

    // Rows marked with this placeholder need an existing account; signInErrors creates one per
    // row, so the disabled row's account is never reused.
    const QString known = QStringLiteral("%known%");
    QTest::newRow("wrong password") << known << "not-the-password" << false << "wrong-password";
    // The address is unique and never created, so the emulator cannot know it.
    QTest::newRow("unknown user") << uniqueEmail("nobody") << m_password << false << "user-not-found";
    QTest::newRow("malformed e-mail") << "not-an-email" << m_password << false << "invalid-email";
    QTest::newRow("empty password") << known << "" << false << "missing-password";
    QTest::newRow("disabled user") << known << m_password << true << "user-disabled";
}

void AuthTest::signInErrors()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, disable);
    QFETCH(QString, code);

    // Only the placeholder rows get a real account, and only the "disabled user" row disables it
    // before signing in.
    if (email == QLatin1String("%known%")) {
        email = uniqueEmail("staff");
        const QString uid = m_stage.createUser(email);
        QVERIFY(!uid.isEmpty());
        if (disable)
            QVERIFY(m_stage.admin().disableUser(uid));
    }

    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());
    const auto user = signIn(firebase.auth, email, password);
    QVERIFY(user);
    QVERIFY(!user->ok());
    // Each refusal carries a non-empty message next to its code and leaves Auth with no current
    // user.
    QCOMPARE(user->error().code, code);
    QVERIFY(!user->error().message.isEmpty());
    QVERIFY(!firebase.auth.currentUser());
}

void AuthTest::forcedRefreshGivesANewToken()
{
    const QString email = uniqueEmail("refresh");
    QVERIFY(!m_stage.createUser(email).isEmpty());
    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());
    QVERIFY(signIn(firebase.auth, email, m_password)->ok());

    const auto first = idToken(firebase.auth, false);
    QVERIFY(first && first->ok());
    // Tokens carry their issue time in seconds: a token issued from the next one on differs.
    const qint64 issuedBy = QDateTime::currentSecsSinceEpoch();
    QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > issuedBy);
    const auto cached = idToken(firebase.auth, false);
    QVERIFY(cached && cached->ok());
    // A second later an unforced request still returns the same token, so it came from the cache
    // and was not issued anew.
    QCOMPARE(cached->value(), first->value());

    const auto refreshed = idToken(firebase.auth, true);
    QVERIFY(refreshed);
    QVERIFY2(refreshed->ok(), describe(*refreshed).constData());
    // The forced refresh, asked for after the second has passed, gives a different token and keeps
    // the user signed in.
    QVERIFY(refreshed->value() != first->value());
    QVERIFY(firebase.auth.currentUser());
}

void AuthTest::tokenIsRefreshedAheadOfExpiry()
{
    const QString email = uniqueEmail("expiry");
    QVERIFY(!m_stage.createUser(email).isEmpty());
    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The lambda holds now by reference, so each later change to now moves the clock Auth reads
    // for its expiry checks, while the emulator keeps real time.
    firebase.auth.setClock([&now] { return now; });
    QVERIFY(signIn(firebase.auth, email, m_password)->ok());
    const auto first = idToken(firebase.auth, false);
    QVERIFY(first && first->ok());
    const qint64 issuedBy = QDateTime::currentSecsSinceEpoch();
    // Waiting for the next second makes any token issued after this point differ from first.
    QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > issuedBy);
    // Six minutes before the hour's token expires: still used as it is.
    now = now.addSecs(54 * 60);
    const auto beforeMargin = idToken(firebase.auth, false);
    QVERIFY(beforeMargin && beforeMargin->ok());
    QCOMPARE(beforeMargin->value(), first->value());
    // freshIdToken answers synchronously with the cached token while outside the refresh margin.
    QCOMPARE(firebase.auth.freshIdToken(), std::optional(first->value()));

    // Four minutes before: refreshed first.
    now = now.addSecs(2 * 60);
    // Four minutes left falls inside the margin, so together with the six-minute case above, the
    // margin is more than four minutes and at most six.
    QCOMPARE(firebase.auth.freshIdToken(), std::nullopt);
    const auto withinMargin = idToken(firebase.auth, false);
    QVERIFY(withinMargin && withinMargin->ok());
    // An unforced request inside the margin fetches a new token instead of returning the cached
    // one.
    QVERIFY(withinMargin->value() != first->value());
}

void AuthTest::refusedRefreshEndsTheSignIn()
{
    const QString email = uniqueEmail("disabled-later");
    const QString uid = m_stage.createUser(email);
    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());
    QVERIFY(signIn(firebase.auth, email, m_password)->ok());
    // Disabling the account after sign-in makes the emulator refuse the next refresh.
    QVERIFY(m_stage.admin().disableUser(uid));

    QSignalSpy changed(&firebase.auth, &Auth::currentUserChanged);
    const auto token = idToken(firebase.auth, true);
    QVERIFY(token);
    QVERIFY(!token->ok());
    QCOMPARE(token->error().code, QStringLiteral("user-disabled"));
    // A refused refresh signs the user out, emitting currentUserChanged once, and does not only
    // fail the token request.
    QVERIFY(!firebase.auth.currentUser());
    QCOMPARE(changed.count(), 1);
}

void AuthTest::signOutForgetsTheUser()
{
    const QString email = uniqueEmail("signout");
    QVERIFY(!m_stage.createUser(email).isEmpty());
    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());
    QVERIFY(signIn(firebase.auth, email, m_password)->ok());

    QSignalSpy changed(&firebase.auth, &Auth::currentUserChanged);
    firebase.auth.signOut();
    // Sign-out emits one change and drops the user, so a later token request has no user to work
    // from and fails.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!firebase.auth.currentUser());
    const auto token = idToken(firebase.auth, false);
    QVERIFY(token && !token->ok());
    QCOMPARE(token->error().code, QStringLiteral("no-current-user"));

    // A second sign-out changes nothing.
    firebase.auth.signOut();
    QCOMPARE(changed.count(), 1);
}

void AuthTest::passwordResetEmail()
{
    const QString email = uniqueEmail("forgetful");
    QVERIFY(!m_stage.createUser(email).isEmpty());
    FirebaseUnderTest firebase(m_stage.endpoints(), EmulatorAdmin::authProject());

    const auto sent = awaitResult<void>(
        [&](QObject* context, Callback<void> done) { firebase.auth.sendPasswordResetEmail(email, context, done); });
    QVERIFY(sent);
    QVERIFY2(sent->ok(), describe(*sent).constData());
    // Success alone is not enough: the address must also appear among the reset e-mails the
    // emulator reports through the admin helper.
    QVERIFY(m_stage.admin().passwordResetEmails().contains(email));

    // The emulator tells unknown addresses apart (a project with e-mail enumeration protection
    // answers success instead).
    const auto refused = awaitResult<void>([&](QObject* context, Callback<void> done) {
        firebase.auth.sendPasswordResetEmail(uniqueEmail("unknown"), context, done);
    });
    QVERIFY(refused && !refused->ok());
    QCOMPARE(refused->error().code, QStringLiteral("user-not-found"));
}

QTEST_GUILESS_MAIN(AuthTest)
#include "auth_test.moc"
