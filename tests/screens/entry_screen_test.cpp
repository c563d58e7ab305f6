// The entry screen as the module shows it at start.

#include "module_harness.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

class EntryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void showsWhoMayUseThePortal()
    {
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.currentScreen());
        QCOMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantEntryScreen"));
        QCOMPARE(harness.stackDepth(), 1);

        const QStringList texts = ModuleHarness::visibleTexts(harness.currentScreen());
        const char* const welcome = "Only approved store owners can access the merchant dashboard.\n\nRegister your "
                                    "store, get verified, and start selling instantly.";
        const QStringList expected{
            "Merchant Portal",        "Merchant Access",      welcome,
            "Verified Stores",        "Admin approved only",  "Secure Access",
            "Protected login system", "Continue as Merchant", "Access is restricted to approved store owners only",
            "Version 1.0.0"};
        for (const QString& text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text));

        QQuickItem* banner = harness.findItem(QStringLiteral("banner"));
        QVERIFY(banner);
        QCOMPARE(banner->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(banner->height(), 220.0);
        QCOMPARE(banner->width(), harness.currentScreen()->width());

        QCOMPARE(harness.qmlWarnings(), QStringList());
        QVERIFY(!harness.debugLines().join(u'\n').contains(QLatin1String("Firebase init failed")));
    }

    void continueOpensTheSignInOverTheEntryScreen()
    {
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.findItem(QStringLiteral("continueButton")));
        harness.click(harness.findItem(QStringLiteral("continueButton")));

        QTRY_COMPARE(harness.stackDepth(), 2);
        QTRY_COMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));

        QQuickItem* navigator = harness.findItem(QStringLiteral("navigator"));
        QQmlExpression(qmlContext(navigator), navigator, QStringLiteral("pop()")).evaluate();
        QTRY_COMPARE(harness.stackDepth(), 1);
        QCOMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantEntryScreen"));
        QCOMPARE(harness.qmlWarnings(), QStringList());
    }

    void failedFirebaseStartIsOneLineAndTheEntryScreenStillShows()
    {
        qputenv("BREVLO_FIREBASE_PROJECT_ID", "");
        ModuleHarness harness;
        QVERIFY(harness.start());
        qunsetenv("BREVLO_FIREBASE_PROJECT_ID");
        QTRY_VERIFY(harness.currentScreen());
        QCOMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantEntryScreen"));

        const QStringList failures =
            harness.debugLines().filter(QRegularExpression(QStringLiteral("^Firebase init failed: .+")));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(harness.debugLines().join(u'\n').count(QLatin1String("Firebase init failed")), 1);
    }
};

QTEST_MAIN(EntryScreenTest)
#include "entry_screen_test.moc"
