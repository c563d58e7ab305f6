// The keyboard focus shows: a control reached with Tab gets the theme's ring around it, whatever its
// background (the module's own tiles and round buttons, tool buttons on the app bar, a dialog's
// buttons), and so does the first control of a dialog as it opens; focus given by the mouse or held
// by a text field draws none.

#include "demo_owner.h"
#include "keyboard_focus.h"
#include "notices.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

class FocusRingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tabbedControlIsRinged_data();
    void tabbedControlIsRinged();
    void noRingForTheMouseOrATextField();
    void openedDialogRingsItsFirstControl_data();
    void openedDialogRingsItsFirstControl();
    void everyDialogOpensWithARing_data();
    void everyDialogOpensWithARing();

private:
    // A fresh module with the owner signed in, showing that screen (and that popup open).
    static bool show(ModuleHarness& harness, const QString& screen, const QString& popup);
    // The ring's outline when the ring shows, else null.
    static QQuickItem* shownRing(const ModuleHarness& harness);
};

void FocusRingTest::initTestCase()
{
    QVERIFY2(loadDemoData(), "the demo data could not be loaded");
}

bool FocusRingTest::show(ModuleHarness& harness, const QString& screen, const QString& popup)
{
    if (!showAsDemoOwner(harness, screen, QStringLiteral("{storeId: 'store-hq'}")))
        return false;
    harness.currentScreen()->forceActiveFocus();
    if (popup.isEmpty())
        return true;
    QObject* dialog = harness.findObject(popup);
    if (!dialog)
        return false;
    QQmlExpression(qmlContext(dialog), dialog, QStringLiteral("open()")).evaluate();
    return QTest::qWaitFor([&] { return dialog->property("opened").toBool(); });
}

QQuickItem* FocusRingTest::shownRing(const ModuleHarness& harness)
{
    QQuickItem* ring = harness.findItem(QStringLiteral("focusRing"));
    return ring && ring->isVisible() ? ModuleHarness::findIn(ring, QStringLiteral("focusRingOutline")) : nullptr;
}

void FocusRingTest::tabbedControlIsRinged_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("control");
    const auto row = [](const char* screen, const char* popup, const char* control) {
        QTest::addRow("%s %s", screen, control) << screen << popup << control;
    };
    row("MerchantDashboard", "", "logoutButton"); // a tool button on the orange app bar
    row("MerchantDashboard", "", "avatarButton"); // a round button with its own background
    row("MerchantDashboard", "", "createStoreTile"); // a tile with its own background
    row("StoreProductsScreen", "", "deleteAllButton"); // a tool button on a light bar
    row("StoreProductsScreen", "", "addProductButton");
    row("StoreProductsScreen", "deleteAllDialog", "continueDeleteAllButton"); // over a modal dialog
}

void FocusRingTest::tabbedControlIsRinged()
{
    QFETCH(QString, screen);
    QFETCH(QString, popup);
    QFETCH(QString, control);
    ModuleHarness harness;
    QVERIFY(show(harness, screen, popup));
    QVERIFY2(tabTo(harness, control), qPrintable("Tab stopped at " + focusedName(harness)));

    // Drawn around the control, close to its edge, in the theme's colour and width.
    QTRY_VERIFY(shownRing(harness));
    QQuickItem* outline = shownRing(harness);
    const QRectF target = sceneRect(harness.window()->activeFocusItem());
    QTRY_VERIFY2(sceneRect(outline).contains(target) && target.adjusted(-6, -6, 6, 6).contains(sceneRect(outline)),
                 qPrintable(QStringLiteral("ring %1,%2 %3x%4")
                                .arg(sceneRect(outline).x())
                                .arg(sceneRect(outline).y())
                                .arg(sceneRect(outline).width())
                                .arg(sceneRect(outline).height())));
    QCOMPARE(outline->property("border").value<QObject*>()->property("color").value<QColor>(),
             harness.themeColour(QStringLiteral("focusRing")));
    QVERIFY(outline->property("border").value<QObject*>()->property("width").toReal() >= 2);
    // Over the screens and every popup: above the window's overlay.
    const QQuickItem* ring = harness.findItem(QStringLiteral("focusRing"));
    QCOMPARE(ring->parentItem(), harness.window()->contentItem());
    for (const QQuickItem* other : ring->parentItem()->childItems())
        QVERIFY2(other == ring || other->z() < ring->z(), other->metaObject()->className());
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

void FocusRingTest::noRingForTheMouseOrATextField()
{
    ModuleHarness harness;
    QVERIFY(show(harness, QStringLiteral("MerchantDashboard"), QString()));
    QVERIFY(tabTo(harness, QStringLiteral("createStoreTile")));
    QTRY_VERIFY(shownRing(harness));

    // Tab on to the search field: its caret and line show the focus, the ring goes.
    QVERIFY(tabTo(harness, QStringLiteral("searchField")));
    QTRY_VERIFY(!shownRing(harness));

    // A control focused by a click shows no ring.
    harness.requireItem(QStringLiteral("avatarButton"))->forceActiveFocus(Qt::MouseFocusReason);
    QCOMPARE(focusedName(harness), QStringLiteral("avatarButton"));
    QTRY_VERIFY(!shownRing(harness));
}

void FocusRingTest::openedDialogRingsItsFirstControl_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ringBackOnTheOpener");
    const auto row = [](const char* name, const char* opening, const char* control, bool ringBackOnTheOpener) {
        QTest::newRow(name) << opening << control << ringBackOnTheOpener;
    };
    // The account menu opens from the avatar button.
    row("menu opened by a click", "click", "deleteAccountEntry", false);
    row("menu opened by the keyboard", "key", "deleteAccountEntry", true);
    row("notice dialog a screen asks for", "notice", "noticeDialogOk", false);
}

void FocusRingTest::openedDialogRingsItsFirstControl()
{
    QFETCH(QString, opening);
    QFETCH(QString, control);
    QFETCH(bool, ringBackOnTheOpener);
    ModuleHarness harness;
    QVERIFY(show(harness, QStringLiteral("MerchantDashboard"), QString()));
    const QString opener = QStringLiteral("avatarButton");
    if (opening == QLatin1String("click")) {
        harness.click(harness.requireItem(opener));
    } else if (opening == QLatin1String("key")) {
        QVERIFY(tabTo(harness, opener));
        QTest::keyClick(harness.window(), Qt::Key_Space);
    } else {
        Notices::instance().show(Notice::Info, Notice::Dialog, QStringLiteral("Saved"), QStringLiteral("All done"));
    }

    QTRY_COMPARE(focusedName(harness), control);
    // The menu grows into place as it opens: the ring is judged against where the control ends up.
    QTRY_VERIFY(shownRing(harness) &&
                sceneRect(shownRing(harness)).contains(sceneRect(harness.window()->activeFocusItem())));

    // Closed with Escape: a control the keyboard had reached shows its ring again.
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    QTRY_VERIFY(!harness.findItem(control) || !harness.findItem(control)->isVisible());
    if (opening != QLatin1String("notice"))
        QTRY_COMPARE(focusedName(harness), opener);
    QTRY_COMPARE(shownRing(harness) != nullptr, ringBackOnTheOpener);
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

// However it was opened, a dialog shows at once where the keyboard is: the ring is on one of its
// controls, not on nothing.
void FocusRingTest::everyDialogOpensWithARing_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("popup");
    const auto row = [](const char* screen, const char* popup) { QTest::newRow(popup) << screen << popup; };
    row("StoreProductsScreen", "deleteProductDialog");
    row("StoreProductsScreen", "deleteStoreDialog");
    row("StoreProductsScreen", "deleteAllDialog");
    row("StoreDetailsPage", "confirmSheet");
    row("MerchantDashboard", "deleteConfirmDialog");
}

void FocusRingTest::everyDialogOpensWithARing()
{
    QFETCH(QString, screen);
    QFETCH(QString, popup);
    ModuleHarness harness;
    QVERIFY(show(harness, screen, popup));
    auto* dialog = harness.findObject(popup);
    QQuickItem* content = dialog->property("contentItem").value<QQuickItem*>();
    QVERIFY(content && content->parentItem());
    QTRY_VERIFY(shownRing(harness));
    QQuickItem* focused = harness.window()->activeFocusItem();
    QVERIFY2(content->parentItem()->isAncestorOf(focused), qPrintable(focusedName(harness)));
    QTRY_VERIFY(sceneRect(shownRing(harness)).contains(sceneRect(focused)));
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

QTEST_MAIN(FocusRingTest)
#include "focus_ring_test.moc"
