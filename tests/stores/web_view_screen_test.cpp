// The web page screen in the running module, under Xvfb with the embedded browser: it loads the
// address it is given, afresh at every opening, and says so when the page cannot be had.

#include "local_cloud_control.h"
#include "module_harness.h"
#include "web_page_probe.h"

#include <QJsonArray>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

// The module is started once for the whole run. Each test begins on MerchantDashboard with the
// cloud's scripts and request log cleared.
class WebViewScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
        QVERIFY(m_harness.start());
    }

    void init()
    {
        QVERIFY(m_cloud.clearScripts());
        QVERIFY(m_cloud.clearRequests());
        m_harness.showOnly("MerchantDashboard");
        // Tests start only after navigation has settled, so a screen push is never mixed with a
        // transition still running.
        QTRY_VERIFY(m_harness.navigationSettled());
    }

    void chatSupportPageLoadsUnderItsTitle()
    {
        // The quote, '+' and tags check that the email reaches the page whole and is shown as
        // text, not markup.
        const QString email = QStringLiteral("o'neil+<b>x</b>@example.com");
        const QString address = chatAddress(email);
        for (int opening = 1; opening <= 2; ++opening) {
            open(address, "Chat Support");
            // A failing QTRY inside open() returns only from open(), so the test must check for
            // failure itself.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(m_harness.findItem("webViewTitle")->property("text").toString(), QStringLiteral("Chat Support"));
            QQuickItem* view = m_harness.findItem("pageWebView");
            QVERIFY(view);
            // The spinner must be gone within 20 s before the page's contents are read.
            QTRY_VERIFY_WITH_TIMEOUT(!m_harness.findObject("pageSpinner")->property("visible").toBool(), 20000);
            QVERIFY(!m_harness.findItem("pageError")->isVisible());
            // The address reaches the page whole; the page shows it as text.
            WebPageProbe page(view);
            QVERIFY(page.waitFor("document.readyState === 'complete'"));
            QCOMPARE(page.run("document.getElementById('account').textContent")->toString(),
                     "We will reply to " + email + ".");
            QCOMPARE(page.run("document.querySelectorAll('b').length")->toInt(), 0);
            // The request count equals the opening number, so every opening loads the page again
            // instead of reusing it.
            QCOMPARE(m_cloud.requestsTo("/chat-support").size(), qsizetype(opening));
            m_harness.click(m_harness.findItem("backButton"));
            QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantDashboard"));
        }
    }

    // Three failures: the cloud drops every connection, nothing listens on port 1, and "::" is not
    // an address.
    void unreachablePageSaysSo_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("dropped connection") << chatAddress("a@example.com");
        QTest::newRow("nothing listens") << QStringLiteral("http://127.0.0.1:1/chat-support");
        QTest::newRow("not an address") << QStringLiteral("::");
    }

    void unreachablePageSaysSo()
    {
        QFETCH(QString, address);
        // The browser asks again after a dropped connection: drop every try.
        QVERIFY(m_cloud.script(QJsonObject{{"type", "@chat"}, {"drop", true}, {"times", 5}}));
        open(address, "Chat Support");
        if (QTest::currentTestFailed())
            return;
        // The error must appear within 20 s, with the spinner hidden.
        QTRY_VERIFY_WITH_TIMEOUT(m_harness.findItem("pageError")->isVisible(), 20000);
        QVERIFY(!m_harness.findObject("pageSpinner")->property("visible").toBool());
    }

private:
    [[nodiscard]] QString chatAddress(const QString& email) const
    {
        QUrl url = m_cloud.address();
        url.setPath("/chat-support");
        // The email is percent-encoded into the query, and StrictMode keeps setQuery from altering
        // that encoding.
        url.setQuery("userType=owner&email=" + QUrl::toPercentEncoding(email) + "&v=1.0.0", QUrl::StrictMode);
        return url.toString(QUrl::FullyEncoded);
    }

    void open(const QString& address, const QString& title)
    {
        QQuickItem* navigator = m_harness.findItem("navigator");
        // The screen table is an import of the shell's own context, which a child context cannot see.
        const QVariant screenUrl =
            QQmlExpression(qmlContext(navigator), navigator, "Screens.url('WebViewScreen')").evaluate();
        // The child context adds three properties for this call only. Evaluated with the navigator
        // as scope, push() resolves to the navigator's own method.
        QQmlContext context(qmlContext(navigator));
        context.setContextProperty("screenUrl", screenUrl);
        context.setContextProperty("pageAddress", address);
        context.setContextProperty("pageTitle", title);
        QQmlExpression(&context, navigator, "push(screenUrl, {pageAddress: pageAddress, title: pageTitle})").evaluate();
        QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("WebViewScreen"));
        // Returns only once the web page screen is current and the transition has settled.
        QTRY_VERIFY(m_harness.navigationSettled());
    }

    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    ModuleHarness m_harness{QSize(1280, 800)};
};

QTEST_MAIN(WebViewScreenTest)
#include "web_view_screen_test.moc"
