// The entry screen as the module shows it at start.

#include "module_harness.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTest>

namespace {

// Values of the QtQuick Image status enum: Null is no image held, Ready a loaded one.
constexpr int kImageNull = 0;
constexpr int kImageReady = 1;

// The image as decoded (an Image's implicit size) in device pixels.
QSizeF decodedPixels(const QQuickItem* banner)
{
    // The implicit size is in logical pixels; scaling by the window's ratio puts it in device
    // pixels, e.g. 360 wide at ratio 2 gives 720.
    return QSizeF(banner->implicitWidth(), banner->implicitHeight()) * banner->window()->devicePixelRatio();
}

QString decodedSize(const QQuickItem* banner)
{
    const QSizeF decoded = decodedPixels(banner);
    return QStringLiteral("decoded %1x%2 for %3x%4 shown")
        .arg(decoded.width())
        .arg(decoded.height())
        .arg(banner->width())
        .arg(banner->height());
}

// Cropped to fill the banner: decoded just large enough to cover it, one side exactly.
bool decodedAtItsShownSize(const QQuickItem* banner)
{
    const QSizeF shown = QSizeF(banner->width(), banner->height()) * banner->window()->devicePixelRatio();
    const QSizeF decoded = decodedPixels(banner);
    // A one-pixel slack absorbs rounding. For a shown 720x440, a decoded 720x600 covers and
    // matches the width, so it passes; 1440x880 covers but matches neither side, so it fails.
    const bool covers = decoded.width() >= shown.width() - 1 && decoded.height() >= shown.height() - 1;
    return covers && (qAbs(decoded.width() - shown.width()) <= 1 || qAbs(decoded.height() - shown.height()) <= 1);
}

// A raised button's shadow is drawn through layers: offscreen textures the size of the button.
bool drawsShadowLayer(QQuickItem* button)
{
    // Evaluated afresh on every call, so QTRY_VERIFY can poll the live value.
    return QQmlExpression(qmlContext(button), button, QStringLiteral("background.layer.enabled")).evaluate().toBool();
}

} // namespace

// Each test starts its own harness, so none sees another's module or navigation.
class EntryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void showsWhoMayUseThePortal()
    {
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.currentScreen());
        QCOMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantEntryScreen"));
        // At start only the entry screen is on the stack.
        QCOMPARE(harness.stackDepth(), 1);

        // Each expected text must be among the visible ones; their order is not checked.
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
        // The image loads asynchronously, so the status is polled until Ready.
        QTRY_COMPARE(banner->property("status").toInt(), kImageReady);
        QCOMPARE(banner->height(), 220.0);
        QCOMPARE(banner->width(), harness.currentScreen()->width());
        QVERIFY2(decodedAtItsShownSize(banner), qPrintable(decodedSize(banner)));

        QCOMPARE(harness.qmlWarnings(), QStringList());
        QVERIFY(!harness.debugLines().join(u'\n').contains(QLatin1String("Firebase init failed")));
    }

    void continueOpensTheSignInOverTheEntryScreen()
    {
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.findItem(QStringLiteral("continueButton")));
        // Guarded pointers: the later QVERIFYs on them show the covered entry screen's items still
        // exist rather than being destroyed by the push.
        const QPointer<QQuickItem> banner = harness.findItem(QStringLiteral("banner"));
        QVERIFY(banner);
        const QPointer<QQuickItem> continueButton = harness.findItem(QStringLiteral("continueButton"));
        QVERIFY(drawsShadowLayer(continueButton));
        harness.click(continueButton);

        QTRY_COMPARE(harness.stackDepth(), 2);
        QTRY_COMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));
        // Covered, the entry screen lets its banner and its button's shadow layers go; back on top
        // it shows them again.
        QTRY_COMPARE(banner->property("status").toInt(), kImageNull);
        QVERIFY(continueButton);
        QTRY_VERIFY(!drawsShadowLayer(continueButton));

        QQuickItem* navigator = harness.findItem(QStringLiteral("navigator"));
        // Pops the sign-in screen by calling the navigator's own QML pop().
        QQmlExpression(qmlContext(navigator), navigator, QStringLiteral("pop()")).evaluate();
        QTRY_COMPARE(harness.stackDepth(), 1);
        QCOMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantEntryScreen"));
        QVERIFY(banner);
        // Back on top, the banner must load again and at its shown size, as at start.
        QTRY_COMPARE(banner->property("status").toInt(), kImageReady);
        QVERIFY2(decodedAtItsShownSize(banner), qPrintable(decodedSize(banner)));
        QTRY_VERIFY(drawsShadowLayer(continueButton));
        QCOMPARE(harness.qmlWarnings(), QStringList());
    }

    void failedFirebaseStartIsOneLineAndTheEntryScreenStillShows()
    {
        // Set empty only around start and unset right after it, so the variable stays out of the
        // environment for the rest of the test.
        qputenv("BREVLO_FIREBASE_PROJECT_ID", "");
        ModuleHarness harness;
        QVERIFY(harness.start());
        qunsetenv("BREVLO_FIREBASE_PROJECT_ID");
        QTRY_VERIFY(harness.currentScreen());
        QCOMPARE(harness.currentScreen()->objectName(), QStringLiteral("MerchantEntryScreen"));

        const QStringList failures =
            harness.debugLines().filter(QRegularExpression(QStringLiteral("^Firebase init failed: .+")));
        QCOMPARE(failures.size(), 1);
        // The phrase must appear once in all the output, so no second line repeats the failure in
        // another form.
        QCOMPARE(harness.debugLines().join(u'\n').count(QLatin1String("Firebase init failed")), 1);
    }
};

QTEST_MAIN(EntryScreenTest)
#include "entry_screen_test.moc"
