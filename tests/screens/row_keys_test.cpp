// Every row, card and chip the owner and the manager act on is reachable from the keyboard: Tab
// from the screen's start (or from where a sheet puts the focus) reaches it, in view and ringed,
// and Enter does what a click does. A long list is one Tab stop whose rows the arrows walk.

#include "demo_owner.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

namespace {

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(item->boundingRect());
}

QString focusedName(const ModuleHarness& harness)
{
    const QQuickItem* focused = harness.window()->activeFocusItem();
    return focused ? focused->objectName() : QString();
}

// Presses Tab until the control of that name has the focus; false when it never does. At least
// once: a sheet's first control has the focus without Tab.
bool tabTo(ModuleHarness& harness, const QString& name)
{
    for (int presses = 0; presses < 80; ++presses) {
        QTest::keyClick(harness.window(), Qt::Key_Tab);
        if (focusedName(harness) == name)
            return true;
    }
    return false;
}

// A JavaScript expression evaluated in the top screen's own file, where its ids are known.
QVariant evaluate(const ModuleHarness& harness, const QString& script)
{
    QQuickItem* screen = harness.currentScreen();
    QQmlExpression expression(qmlContext(screen), screen, script);
    const QVariant value = expression.evaluate();
    if (expression.hasError())
        qWarning("%s: %s", qPrintable(script), qPrintable(expression.error().toString()));
    return value;
}

// Whether the action's work is done: see the tables' "acted" column.
bool acted(const ModuleHarness& harness, const QString& check)
{
    static const QString screen = QStringLiteral("screen:");
    if (check.startsWith(screen))
        return harness.currentScreenName() == check.mid(screen.size()) && harness.navigationSettled();
    return evaluate(harness, check).toBool();
}

// The list view around the item, else null.
const QQuickItem* enclosingList(const QQuickItem* item)
{
    for (const QQuickItem* holder = item->parentItem(); holder; holder = holder->parentItem()) {
        if (holder->inherits("QQuickListView"))
            return holder;
    }
    return nullptr;
}

// The item is inside the window and inside every scrolled view around it.
bool inView(const QQuickItem* item, const QQuickWindow* window)
{
    const QRectF box = sceneRect(item).adjusted(1, 1, -1, -1);
    if (!QRectF(QPointF(0, 0), window->size()).contains(box))
        return false;
    for (const QQuickItem* holder = item->parentItem(); holder; holder = holder->parentItem()) {
        if (holder->inherits("QQuickFlickable") && !sceneRect(holder).contains(box))
            return false;
    }
    return true;
}

} // namespace

class RowKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tabReachesTheRowAndEnterActs_data();
    void tabReachesTheRowAndEnterActs();
    void arrowsWalkAList_data();
    void arrowsWalkAList();

private:
    // A fresh module at a small window, the owner signed in, showing that screen after setup.
    static bool show(ModuleHarness& harness, const QString& screen, const QString& properties, const QString& setup);
    // The focused item is that row, in view and ringed; fails the running test otherwise.
    static void verifyFocusedAndRinged(const ModuleHarness& harness, const QString& row);
};

void RowKeysTest::initTestCase()
{
    QVERIFY2(loadDemoData(), "the demo data could not be loaded");
}

bool RowKeysTest::show(ModuleHarness& harness, const QString& screen, const QString& properties, const QString& setup)
{
    if (!showAsDemoOwner(harness, screen, properties))
        return false;
    harness.currentScreen()->forceActiveFocus();
    if (!setup.isEmpty())
        evaluate(harness, setup);
    return true;
}

void RowKeysTest::verifyFocusedAndRinged(const ModuleHarness& harness, const QString& row)
{
    QCOMPARE(focusedName(harness), row);
    const QQuickItem* focused = harness.window()->activeFocusItem();
    QTRY_VERIFY2(inView(focused, harness.window()), qPrintable(row + " is out of view"));
    const QQuickItem* ring = harness.findItem(QStringLiteral("focusRing"));
    QTRY_VERIFY2(ring && ring->isVisible(), qPrintable(row + " has no ring"));
    const QQuickItem* outline =
        ModuleHarness::findIn(const_cast<QQuickItem*>(ring), QStringLiteral("focusRingOutline"));
    QVERIFY(outline);
    QTRY_VERIFY2(sceneRect(outline).contains(sceneRect(focused)), qPrintable(row + ": the ring is elsewhere"));
}

void RowKeysTest::tabReachesTheRowAndEnterActs_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QString>("setup"); // run in the screen's file once it shows
    QTest::addColumn<QString>("ready"); // waited for before the first Tab
    QTest::addColumn<QString>("row"); // the first row Tab reaches
    // True once Enter has done the click's work; "screen:X" when the work is to show screen X.
    QTest::addColumn<QString>("acted");
    const auto row = [](const char* name, const char* screen, const char* properties, const char* setup,
                        const char* ready, const char* rowName, const char* acted) {
        QTest::newRow(name) << screen << properties << setup << ready << rowName << acted;
    };
    row("owner store card", "MerchantDashboard", "{}", "", "dashboardState.storesLoaded", "storeCard",
        "screen:StoreDetailsPage");
    row("owner stores or staff", "MerchantDashboard", "{}", "", "true", "staffToggle",
        "dashboardState.listMode === 'staff'");
    row("owner tile", "MerchantDashboard", "{}", "", "true", "addStaffTile", "screen:AddStaffScreen");
    row("support card", "MerchantDashboard", "{}", "supportSheet.open()", "supportSheet.opened", "suggestionBoxCard",
        "screen:SuggestionBoxScreen");
    row("analytics store", "StoreAnalyticsScreen", "{ownerId: 'demo-owner'}", "", "storeAnalytics.stores.count > 0",
        "store_store-hq", "storeAnalytics.selectedStore === 'store-hq'");
    row("store staff row", "StoreDetailsPage", "{storeId: 'store-ikeja'}", "", "storeState.staffRows.count > 0",
        "staffRow_demo-manager", "screen:StaffDetailsPage");
    row("hours chip", "CreateStoreScreen", "{}",
        "form.openingTime = '9:00 AM'; form.closingTime = '5:00 PM'; form.addHours()", "true", "removeHours0",
        "form.businessHours.length === 0");
    row("bank row", "CreateStoreScreen", "{}", "", "true", "bankPicker", "bankSheet.visible");
    row("add staff store row", "AddStaffScreen", "{}", "", "staffState.storesLoaded", "storePicker",
        "storeSheet.visible");
    row("product store tile", "AddEditProductScreen", "{}", "formState.chooseIndividualStores()",
        "formState.storeOptions.length > 0", "storeTile_store-hq", "formState.selectedStores.length === 1");
    row("product store chip", "AddEditProductScreen", "{}",
        "formState.chooseIndividualStores(); formState.toggleStore('store-hq')", "formState.selectedStores.length > 0",
        "removeStoreChip", "formState.selectedStores.length === 0");
}

void RowKeysTest::tabReachesTheRowAndEnterActs()
{
    QFETCH(QString, screen);
    QFETCH(QString, properties);
    QFETCH(QString, setup);
    QFETCH(QString, ready);
    QFETCH(QString, row);
    QFETCH(QString, acted);
    ModuleHarness harness(QSize(1024, 700));
    QVERIFY(show(harness, screen, properties, setup));
    QTRY_VERIFY2(evaluate(harness, ready).toBool(), qPrintable(ready));
    QTRY_VERIFY(harness.findItem(row) && harness.findItem(row)->isVisible());

    QVERIFY2(tabTo(harness, row), qPrintable("Tab never reached " + row + "; it stopped at " + focusedName(harness)));
    verifyFocusedAndRinged(harness, row);
    QVERIFY(!::acted(harness, acted));
    QTest::keyClick(harness.window(), Qt::Key_Return);
    QTRY_VERIFY2(::acted(harness, acted), qPrintable(acted));
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

void RowKeysTest::arrowsWalkAList_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("ready");
    QTest::addColumn<QString>("first"); // the row Tab lands on
    QTest::addColumn<int>("arrow");
    QTest::addColumn<QString>("second"); // the row the arrow moves to
    QTest::addColumn<int>("action"); // Enter or Space
    QTest::addColumn<QString>("acted");
    QTest::newRow("analytics stores, Down, Space")
        << "StoreAnalyticsScreen"
        << "{ownerId: 'demo-owner'}"
        << ""
        << "storeAnalytics.stores.count > 1"
        << "store_store-hq" << int(Qt::Key_Down) << "store_store-ikeja" << int(Qt::Key_Space)
        << "storeAnalytics.selectedStore === 'store-ikeja'";
    QTest::newRow("suggestion categories, Right, Enter") << "SuggestionBoxScreen"
                                                         << "{}"
                                                         << ""
                                                         << "true"
                                                         << "categoryIdea" << int(Qt::Key_Right) << "categoryFeature"
                                                         << int(Qt::Key_Return) << "boxState.selectedCategory === 1";
    QTest::newRow("add staff store sheet, Down, Enter")
        << "AddStaffScreen"
        << "{}"
        << "staffState.openStorePicker(); storeSheet.open()"
        << "storeSheet.opened && staffState.shownStores.length > 1"
        << "storeEntry_store-hq" << int(Qt::Key_Down) << "storeEntry_store-ikeja" << int(Qt::Key_Return)
        << "staffState.selectedStoreId === 'store-ikeja' && !storeSheet.visible";
}

void RowKeysTest::arrowsWalkAList()
{
    QFETCH(QString, screen);
    QFETCH(QString, properties);
    QFETCH(QString, setup);
    QFETCH(QString, ready);
    QFETCH(QString, first);
    QFETCH(int, arrow);
    QFETCH(QString, second);
    QFETCH(int, action);
    QFETCH(QString, acted);
    ModuleHarness harness(QSize(1024, 700));
    QVERIFY(show(harness, screen, properties, setup));
    QTRY_VERIFY2(evaluate(harness, ready).toBool(), qPrintable(ready));
    QTRY_VERIFY(harness.findItem(first) && harness.findItem(first)->isVisible());

    QVERIFY2(tabTo(harness, first),
             qPrintable("Tab never reached " + first + "; it stopped at " + focusedName(harness)));
    verifyFocusedAndRinged(harness, first);
    QTest::keyClick(harness.window(), Qt::Key(arrow));
    QTRY_COMPARE(focusedName(harness), second);
    verifyFocusedAndRinged(harness, second);
    // One stop for the whole list: the next Tab leaves it, and Backtab comes back to that row.
    const QQuickItem* list = enclosingList(harness.window()->activeFocusItem());
    QVERIFY(list);
    QTest::keyClick(harness.window(), Qt::Key_Tab);
    QVERIFY2(!list->isAncestorOf(harness.window()->activeFocusItem()), qPrintable(focusedName(harness)));
    QTest::keyClick(harness.window(), Qt::Key_Backtab);
    QTRY_COMPARE(focusedName(harness), second);

    QVERIFY(!::acted(harness, acted));
    QTest::keyClick(harness.window(), Qt::Key(action));
    QTRY_VERIFY2(::acted(harness, acted), qPrintable(acted));
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

QTEST_MAIN(RowKeysTest)
#include "row_keys_test.moc"
