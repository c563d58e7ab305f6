// The URL-launching plug-in: which addresses reach the desktop's opener, and what comes back.

#include <url_launcher/url_launcher.h>

#include <QTest>

// Checks which addresses the launcher passes to its opener callback, and that the callback's
// boolean answer comes back from launch.
class UrlLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void onlyWebMailAndPhoneLinksAreOpened_data();
    void onlyWebMailAndPhoneLinksAreOpened();
    void theOpenersAnswerIsPassedOn();
};

void UrlLauncherTest::onlyWebMailAndPhoneLinksAreOpened_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://help.example/chat-support?v=1" << true;
    QTest::newRow("http") << "http://127.0.0.1:8080/page" << true;
    QTest::newRow("mail") << "mailto:support@brevlo.example" << true;
    QTest::newRow("phone") << "tel:+2348000000000" << true;
    QTest::newRow("web address without host") << "https:///nothing" << false;
    QTest::newRow("mail without address") << "mailto:" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
    QTest::newRow("no scheme") << "help.example/chat" << false;
    QTest::newRow("empty") << "" << false;
}

void UrlLauncherTest::onlyWebMailAndPhoneLinksAreOpened()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QList<QUrl> seen;
    // The opener records every address it receives and reports success, so the test can tell
    // whether launch reached it at all.
    url_launcher::UrlLauncher launcher([&seen](const QUrl& url) {
        seen.append(url);
        return true;
    });
    QCOMPARE(launcher.canLaunch(QUrl(address)), opened);
    QCOMPARE(launcher.launch(QUrl(address)), opened);
    // A refused address must never reach the opener. An accepted one reaches it exactly once
    // across both calls, so canLaunch itself must not call the opener.
    QCOMPARE(seen, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
}

void UrlLauncherTest::theOpenersAnswerIsPassedOn()
{
    url_launcher::UrlLauncher failing([](const QUrl&) { return false; });
    // canLaunch judges the address alone, so it stays true even though this opener always fails,
    // while launch returns the opener's false.
    QVERIFY(failing.canLaunch(QUrl("https://help.example")));
    QVERIFY(!failing.launch(QUrl("https://help.example")));
}

QTEST_GUILESS_MAIN(UrlLauncherTest)
#include "url_launcher_test.moc"
