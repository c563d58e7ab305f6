// Every row, card and chip the owner and the manager act on is reachable from the keyboard: Tab
// from the screen's start (or from where a sheet puts the focus) reaches it, in view and ringed,
// and Enter does what a click does. A long list is one Tab stop whose rows the arrows walk.

#include "demo_owner.h"
#include "keyboard_focus.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

namespace {

// A JavaScript expression evaluated in the top screen's own file, where its ids are known.
QVariant evaluate(const ModuleHarness& harness, const QString& script)
{
    QQuickItem* screen = harness.currentScreen();
    QQmlExpression expression(qmlContext(screen), screen, script);
    QVariant value = expression.evaluate();
    if (expression.hasError())
        qWarning("%s: %s", qPrintable(script), qPrintable(expression.error().toString()));
    return value;
}

// The columns that say where a case starts: the screen, its properties, a script run in its file
// once it shows, and a condition waited for before the first Tab.
void addStartColumns()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("ready");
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
    // Shows the case's screen in a small window, the owner signed in, and Tabs from its start to
    // that row; fails the running test unless Tab reaches it, in view and ringed.
    static void tabToRow(ModuleHarness& harness, const QString& row);
    // The focus is on that row, the row is in view and the ring is around it (a text field's caret
    // is its ring).
    static void verifyFocusedAndRinged(const ModuleHarness& harness, const QString& row);
};

void RowKeysTest::initTestCase()
{
    QVERIFY2(loadDemoData(), "the demo data could not be loaded");
}

void RowKeysTest::tabToRow(ModuleHarness& harness, const QString& row)
{
    QFETCH(QString, screen);
    QFETCH(QString, properties);
    QFETCH(QString, setup);
    QFETCH(QString, ready);
    QVERIFY(showAsDemoOwner(harness, screen, properties));
    harness.currentScreen()->forceActiveFocus();
    if (!setup.isEmpty())
        evaluate(harness, setup);
    QTRY_VERIFY2(evaluate(harness, ready).toBool(), qPrintable(ready));
    QTRY_VERIFY(harness.findItem(row) && harness.findItem(row)->isVisible());

    QVERIFY2(tabTo(harness, row), qPrintable("Tab never reached " + row + "; it stopped at " + focusedName(harness)));
    verifyFocusedAndRinged(harness, row);
}

void RowKeysTest::verifyFocusedAndRinged(const ModuleHarness& harness, const QString& row)
{
    QCOMPARE(focusedName(harness), row);
    const QQuickItem* focused = harness.window()->activeFocusItem();
    QTRY_VERIFY2(inView(focused, harness.window()), qPrintable(row + " is out of view"));
    if (focused->inherits("QQuickTextInput"))
        return; // a text field shows its caret instead
    QQuickItem* ring = harness.findItem(QStringLiteral("focusRing"));
    QTRY_VERIFY2(ring && ring->isVisible(), qPrintable(row + " has no ring"));
    const QQuickItem* outline = ModuleHarness::findIn(ring, QStringLiteral("focusRingOutline"));
    QVERIFY(outline);
    QTRY_VERIFY2(sceneRect(outline).contains(sceneRect(focused)), qPrintable(row + ": the ring is elsewhere"));
}

void RowKeysTest::tabReachesTheRowAndEnterActs_data()
{
    addStartColumns();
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
    row("time field", "CreateStoreScreen", "{}", "", "true", "openingTimeField", "timePicker.visible");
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
    QFETCH(QString, row);
    QFETCH(QString, acted);
    ModuleHarness harness(QSize(1024, 700));
    tabToRow(harness, row);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!::acted(harness, acted));
    QTest::keyClick(harness.window(), Qt::Key_Return);
    QTRY_VERIFY2(::acted(harness, acted), qPrintable(acted));
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

void RowKeysTest::arrowsWalkAList_data()
{
    addStartColumns();
    QTest::addColumn<QString>("first"); // the row Tab lands on
    QTest::addColumn<int>("arrow");
    QTest::addColumn<QString>("second"); // the row the arrow moves to
    QTest::addColumn<int>("action"); // Enter or Space
    QTest::addColumn<QString>("acted");
    const auto row = [](const char* name, const char* screen, const char* properties, const char* setup,
                        const char* ready, const char* first, Qt::Key arrow, const char* second, Qt::Key action,
                        const char* acted) {
        QTest::newRow(name) << screen << properties << setup << ready << first << int(arrow) << second << int(action)
                            << acted;
    };
    row("analytics stores", "StoreAnalyticsScreen", "{ownerId: 'demo-owner'}", "", "storeAnalytics.stores.count > 1",
        "store_store-hq", Qt::Key_Down, "store_store-ikeja", Qt::Key_Space,
        "storeAnalytics.selectedStore === 'store-ikeja'");
    row("suggestion categories", "SuggestionBoxScreen", "{}", "", "true", "categoryIdea", Qt::Key_Right,
        "categoryFeature", Qt::Key_Return, "boxState.selectedCategory === 1");
    row("add staff store sheet", "AddStaffScreen", "{}", "staffState.openStorePicker(); storeSheet.open()",
        "storeSheet.opened && staffState.shownStores.length > 1", "storeEntry_store-hq", Qt::Key_Down,
        "storeEntry_store-ikeja", Qt::Key_Return,
        "staffState.selectedStoreId === 'store-ikeja' && !storeSheet.visible");
    row("bank sheet", "CreateStoreScreen", "{}", "bankSheet.open()", "bankSheet.opened", "bank0", Qt::Key_Down, "bank1",
        Qt::Key_Return, "form.bankName === form.banksMatching('')[1] && !bankSheet.visible");
}

void RowKeysTest::arrowsWalkAList()
{
    QFETCH(QString, first);
    QFETCH(int, arrow);
    QFETCH(QString, second);
    QFETCH(int, action);
    QFETCH(QString, acted);
    ModuleHarness harness(QSize(1024, 700));
    tabToRow(harness, first);
    if (QTest::currentTestFailed())
        return;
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
