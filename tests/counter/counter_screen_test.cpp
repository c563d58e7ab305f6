// The counter as a staff member uses it, in the running module on the demo data: sign in, type
// the shopper's token, scan every item as the scanner's key bursts into the real dialog.

#include "app_services.h"
#include "local_cloud_control.h"
#include "module_harness.h"

#include <firebase/auth.h>

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

class CounterScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void staffVerifiesADemoPurchaseWithTheKeyboard();
    void scannedTokenFillsTheFieldAndValidatesOnce();
    void logoutReplacesOnlyTheDashboard();

private:
    bool loadDemoData();
    void signIn(const QString& email, const QString& password);
    // A scanner: the characters at once, then Enter when asked.
    void scan(const QString& code, bool withEnter);
    // A person: 120 ms between keys.
    void typeSlowly(const QByteArray& text);
    QString shownText(const QString& objectName) const;
    bool shown(const QString& objectName) const;

    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    ModuleHarness m_harness;
};

bool CounterScreenTest::loadDemoData()
{
    QFile demo(QStringLiteral(BREVLO_DEMO_DATA));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    QNetworkAccessManager network;
    QUrl url = m_cloud.address();
    url.setPath(QStringLiteral("/_control/demo"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = network.post(request, demo.readAll());
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000))
        return false;
    reply->deleteLater();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

void CounterScreenTest::initTestCase()
{
    QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    QVERIFY2(loadDemoData(), "the demo data could not be loaded");
    QVERIFY(m_harness.start());
}

void CounterScreenTest::signIn(const QString& email, const QString& password)
{
    QQuickItem* navigator = m_harness.findItem("navigator");
    QQmlExpression(qmlContext(navigator), navigator,
                   "replace(null, String(Qt.resolvedUrl('merchants/MerchantEntryScreen.qml')), {}, "
                   "StackView.Immediate)")
        .evaluate();
    QTRY_VERIFY(m_harness.navigationSettled());
    // The screens replaced go, with any dialog they left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_harness.click(m_harness.findItem("continueButton"));
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));
    QTRY_VERIFY(m_harness.navigationSettled());
    m_harness.findItem("emailField")->setProperty("text", email);
    m_harness.findItem("passwordField")->setProperty("text", password);
    m_harness.click(m_harness.findItem("loginButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("StaffDashboard"), 20000);
    QTRY_VERIFY(m_harness.navigationSettled());
}

void CounterScreenTest::scan(const QString& code, bool withEnter)
{
    for (const QChar character : code)
        QTest::keyClick(m_harness.window(), character.toLatin1());
    if (withEnter)
        QTest::keyClick(m_harness.window(), Qt::Key_Return);
}

void CounterScreenTest::typeSlowly(const QByteArray& text)
{
    for (const char key : text) {
        QTest::qWait(120);
        QTest::keyClick(m_harness.window(), key);
    }
}

QString CounterScreenTest::shownText(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    return item ? item->property("text").toString() : QString();
}

bool CounterScreenTest::shown(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    return item && item->isVisible();
}

void CounterScreenTest::staffVerifiesADemoPurchaseWithTheKeyboard()
{
    signIn(QStringLiteral("chidi@example.com"), QStringLiteral("demo-staff-1"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("storeNameLabel"), QStringLiteral("Adunni Provisions Ikeja"), 10000);
    QCOMPARE(shownText("staffNameLabel"), QStringLiteral("Chidi Okafor"));
    QCOMPARE(m_harness.findItem("onlineDot")->property("color").value<QColor>(), QColor("#4CAF50"));
    QTRY_VERIFY_WITH_TIMEOUT(shownText("earningsCardValue").startsWith(QStringLiteral("₦")), 10000);

    // The token field has the focus: the staff member types the shopper's token.
    QQuickItem* tokenField = m_harness.findItem("tokenField");
    QTRY_VERIFY(tokenField->hasActiveFocus());
    QObject* dashboard = m_harness.findObject("dashboardState");
    QVERIFY(dashboard);
    QSignalSpy handedOver(dashboard, SIGNAL(saleCompletionStarted()));
    typeSlowly("k7m2q9x4ta");
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
    QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 6 items verified"));
    QCOMPARE(shownText("statusText"), QStringLiteral("🔍 Verify every purchased item"));
    QQuickItem* codeField = m_harness.findItem("itemCodeField");
    QTRY_VERIFY(codeField->hasActiveFocus());

    // A burst without Enter submits itself.
    scan("6151234500010", false);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 6 items verified"), 10000);
    QCOMPARE(codeField->property("text").toString(), QString());

    // Typed slowly, a code waits for the button; the clear button starts it afresh.
    typeSlowly("999");
    QTest::qWait(400);
    QCOMPARE(codeField->property("text").toString(), QStringLiteral("999"));
    m_harness.click(m_harness.findItem("clearCodeButton"));
    QCOMPARE(codeField->property("text").toString(), QString());
    const qsizetype sentBefore = m_cloud.requests("items_validation").size();
    typeSlowly("42");
    QTest::qWait(300);
    QCOMPARE(m_cloud.requests("items_validation").size(), sentBefore);
    m_harness.click(m_harness.findItem("verifyItemButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemResultTitle"), 10000);
    QCOMPARE(shownText("itemResultTitle"), QStringLiteral("NOT VERIFIED"));
    QCOMPARE(shownText("itemResultMessage"), QStringLiteral("Item is not part of this purchase"));
    QCOMPARE(shownText("itemResultCode"), QStringLiteral("Code: 42"));
    m_harness.click(m_harness.findItem("itemResultContinueButton"));
    QTRY_VERIFY(!shown("itemResultTitle"));
    QTRY_VERIFY(codeField->hasActiveFocus());

    // The rest of the purchase: oil twice, milk three times. Each scan waits for the one before
    // it: replies for one item may come back in any order, and the last one handled is shown.
    const struct {
        const char* code;
        bool withEnter;
        const char* count;
    } rest[] = {{"6151234500027", true, "2 / 6 items verified"},
                {"6151234500027", false, "3 / 6 items verified"},
                {"6151234500034", true, "4 / 6 items verified"},
                {"6151234500034", false, "5 / 6 items verified"},
                {"6151234500034", true, "6 / 6 items verified"}};
    for (const auto& step : rest) {
        QCOMPARE(handedOver.size(), 0);
        scan(step.code, step.withEnter);
        QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QString::fromLatin1(step.count), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(shown("allVerifiedLine"), 10000);
    QCOMPARE(shownText("verificationCount"), QStringLiteral("6 / 6 items verified"));
    QVERIFY(!shown("itemCodeField"));
    QTRY_COMPARE(handedOver.size(), 1);
    // The rows follow at the list's next layout.
    auto rows = [this] { return ModuleHarness::visibleTexts(m_harness.findItem("verificationRows")); };
    QTRY_VERIFY2(rows().contains("1 / 1") && rows().contains("2 / 2") && rows().contains("3 / 3"),
                 qPrintable(rows().join(", ")));
    QCOMPARE(m_cloud.requests("items_validation").size(), sentBefore + 6);
    QVERIFY2(m_harness.qmlWarnings().isEmpty(), qPrintable(m_harness.qmlWarnings().join('\n')));
}

void CounterScreenTest::scannedTokenFillsTheFieldAndValidatesOnce()
{
    signIn(QStringLiteral("bola@example.com"), QStringLiteral("demo-staff-2"));
    QQuickItem* tokenField = m_harness.findItem("tokenField");
    QTRY_VERIFY(tokenField->hasActiveFocus());
    // With the focus elsewhere, the scanner's keys go to the dashboard, not to the field.
    tokenField->setProperty("focus", false);
    QVERIFY(!tokenField->hasActiveFocus());
    QVERIFY(m_cloud.clearRequests());
    scan("q2t7 g4y9ms", true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
    QCOMPARE(tokenField->property("text").toString(), QStringLiteral("Q2T7G4Y9MS"));
    // Put there by the program, the text starts no second validation.
    QTest::qWait(300);
    const QJsonArray sent = m_cloud.requests("validate_token");
    QCOMPARE(sent.size(), qsizetype(1));
    QVERIFY(sent[0].toObject().value("body").toString().contains(R"("token":"Q2T7G4Y9MS")"));
    QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 5 items verified"));
}

void CounterScreenTest::logoutReplacesOnlyTheDashboard()
{
    signIn(QStringLiteral("bola@example.com"), QStringLiteral("demo-staff-2"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("storeNameLabel"), QStringLiteral("Adunni Provisions Lekki"), 10000);
    QCOMPARE(m_harness.stackDepth(), 2);
    QVERIFY(shown("backButton"));

    m_harness.click(m_harness.findItem("logoutButton"));
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));
    QTRY_VERIFY(m_harness.navigationSettled());
    QCOMPARE(m_harness.stackDepth(), 2); // the entry screen stays beneath
    QVERIFY(!AppServices::instance().auth()->currentUser());
}

QTEST_MAIN(CounterScreenTest)
#include "counter_screen_test.moc"
