// Live lists on the counter's, the manager's and the owner's screens, in the running module on the
// demo data: while the user looks at a scrolled list, a change out of sight moves nothing, a row in
// sight changes where it stands and the same item shows it, a row that goes leaves the rows above
// it where they are, and a search stays applied.

#include "emulator_admin.h"
#include "list_view_probe.h"
#include "live_list_model.h"
#include "local_cloud_control.h"
#include "module_harness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

namespace {

// The purchase of today at Ikeja by Chidi with items "Item 00" to "Item 39" (each qty 1 at
// 100 + n), less the removed ones, and the quantities told.
QJsonObject bigPurchase(const QMap<int, int>& quantities = {}, const QList<int>& removed = {})
{
    QJsonArray items;
    for (int n = 0; n < 40; ++n) {
        if (removed.contains(n))
            continue;
        items.append(QJsonObject{{"productId", QStringLiteral("p-%1").arg(n)},
                                 {"name", QStringLiteral("Item %1").arg(n, 2, 10, QChar(u'0'))},
                                 {"qty", quantities.value(n, 1)},
                                 {"price", 100 + n},
                                 {"barcode", QStringLiteral("99%1").arg(n, 2, 10, QChar(u'0'))}});
    }
    const QJsonObject now{{"$timestamp", QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs)}};
    return {{"token", "LIVE000001"},
            {"reference", "BRV-009001"},
            {"status", "used"},
            {"amount", 1000},
            {"items", items},
            {"paidAt", now},
            {"staffId", "demo-staff-ikeja"},
            {"usedAt", now},
            {"netAmount", 900}};
}

QJsonObject staffRecord(int n, const QString& name)
{
    const QString uid = QStringLiteral("s-%1").arg(n, 2, 10, QChar(u'0'));
    return {{"uid", uid}, {"name", name}, {"email", uid + "@example.com"}, {"role", "staff"}};
}

QString staffPath(int n)
{
    return QStringLiteral("stores/store-ikeja/staff/s-%1").arg(n, 2, 10, QChar(u'0'));
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// The owner's store o-<n> (ahead of the demo's stores by id), named as told.
QJsonObject ownersStore(const QString& name)
{
    return {{"ownerId", "demo-owner"}, {"role", "store"}, {"name", name}, {"address", "Allen Avenue"}};
}

// The cards a repeater of the owner's dashboard has made, in list order.
QList<QQuickItem*> repeatedCards(QQuickItem* repeater)
{
    QList<QQuickItem*> cards;
    const int count = repeater ? repeater->property("count").toInt() : 0;
    for (int index = 0; index < count; ++index) {
        QQuickItem* card = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, index));
        cards.append(card);
    }
    return cards;
}

} // namespace

class LiveListsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void todaysTransactionsKeepTheirPlace();
    void managersStaffListKeepsItsPlace();
    void ownersListsKeepTheirPlace_data();
    void ownersListsKeepTheirPlace();

private:
    [[nodiscard]] QQuickItem* staffCard(int n) const
    {
        return m_harness.findItem(QStringLiteral("staffCard_s-%1").arg(n, 2, 10, QChar(u'0')));
    }

    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    std::optional<EmulatorAdmin> m_admin;
    ModuleHarness m_harness{QSize(1280, 720)};
};

void LiveListsScreenTest::initTestCase()
{
    QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    QVERIFY(endpoints);
    m_admin.emplace(*endpoints);
    QVERIFY(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)));
    QVERIFY(m_harness.start());
}

void LiveListsScreenTest::todaysTransactionsKeepTheirPlace()
{
    const QString purchase = QStringLiteral("stores/store-ikeja/purchases/live-big");
    QVERIFY(m_cloud.writeDocument(purchase, bigPurchase()));
    QVERIFY(m_harness.signIn("chidi@example.com", "demo-staff-1", "StaffDashboard"));
    QTRY_VERIFY_WITH_TIMEOUT(m_harness.findItem("todaysTransactionsButton") &&
                                 m_harness.findItem("todaysTransactionsButton")->isVisible(),
                             10000);
    m_harness.click(m_harness.findItem("todaysTransactionsButton"));
    QTRY_VERIFY(m_harness.currentScreen()->objectName() == "TodayTransactionsScreen" && m_harness.navigationSettled());
    ListViewProbe list(m_harness.findItem("payoutRows"));
    QVERIFY(list.isValid());
    // Its 40 items, newest purchase first, then the demo's four.
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.findItem("payoutRows")->property("count").toInt(), 44, 10000);
    list.scrollTo(10);
    QTRY_COMPARE(list.firstVisibleRow(), 10);
    // Guarded: a list that makes its rows again leaves these dangling.
    const QPointer<QQuickItem> top = list.rowItem(10);
    const QPointer<QQuickItem> next = list.rowItem(11);
    QVERIFY(top && next);
    QVERIFY(ModuleHarness::visibleTexts(top).contains("Item 10"));
    const qreal scrolled = list.contentY();
    const qreal topY = top->y();
    const qreal nextY = next->y();
    const auto placeKept = [&] {
        QVERIFY(top && next);
        QCOMPARE(list.firstVisibleRow(), 10);
        QCOMPARE(list.rowItem(10), top.data());
        QCOMPARE(top->y(), topY);
        QCOMPARE(list.contentY(), scrolled);
    };

    QVERIFY(m_cloud.writeDocument(purchase, bigPurchase({{39, 2}})));
    // Out of sight the row has no item: its data shows the change.
    const auto* rows =
        qobject_cast<const LiveListModel*>(m_harness.findItem("payoutRows")->property("model").value<QObject*>());
    QVERIFY(rows);
    QTRY_COMPARE_WITH_TIMEOUT(rows->get(39).value("total").toString(), QStringLiteral("278.00"), 10000);
    placeKept();
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_cloud.writeDocument(purchase, bigPurchase({{39, 2}, {11, 3}})));
    QTRY_VERIFY_WITH_TIMEOUT(next && ModuleHarness::visibleTexts(next).contains("₦333.00"), 10000);
    QCOMPARE(list.rowItem(11), next.data());
    placeKept();
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_cloud.writeDocument(purchase, bigPurchase({{39, 2}, {11, 3}}, {12})));
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.findItem("payoutRows")->property("count").toInt(), 43, 10000);
    QTRY_VERIFY(ModuleHarness::visibleTexts(list.rowItem(12)).contains("Item 13"));
    QCOMPARE(list.rowItem(11), next.data());
    QCOMPARE(next->y(), nextY);
    placeKept();
}

void LiveListsScreenTest::managersStaffListKeepsItsPlace()
{
    QVERIFY(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)));
    for (int n = 0; n < 20; ++n)
        QVERIFY(m_cloud.writeDocument(staffPath(n), staffRecord(n, QStringLiteral("Staff %1").arg(n))));
    QVERIFY(m_harness.signIn("tunde@example.com", "demo-manager-1", "ManagerDashboardScreen"));
    QTRY_VERIFY_WITH_TIMEOUT(staffCard(19), 15000);
    QQuickItem* scroller = m_harness.findItem("dashboardScroller");
    QTRY_VERIFY_WITH_TIMEOUT(scroller->isVisible(), 15000);
    const QPointer<QQuickItem> top = staffCard(5);
    const QPointer<QQuickItem> next = staffCard(6);
    QVERIFY(top && next);
    const auto contentYOf = [scroller](QQuickItem* card) {
        return card->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF()).y();
    };
    scroller->setProperty("contentY", contentYOf(top));
    const qreal scrolled = scroller->property("contentY").toReal();
    const qreal nextAt = contentYOf(next);
    // Each change of the list reads every card's figures again: the cards settle once read.
    const auto placeKept = [&] {
        QVERIFY(top && next);
        QTRY_VERIFY_WITH_TIMEOUT(scroller->isVisible(), 15000);
        QCOMPARE(staffCard(5), top.data());
        QTRY_COMPARE(contentYOf(top), scrolled);
        QCOMPARE(scroller->property("contentY").toReal(), scrolled);
    };
    QVERIFY(m_cloud.writeDocument(staffPath(19), staffRecord(19, "Staff 19 renamed")));
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::visibleTexts(staffCard(19)).contains("Staff 19 renamed"), 10000);
    placeKept();
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_cloud.writeDocument(staffPath(6), staffRecord(6, "Staff 6 renamed")));
    QTRY_VERIFY_WITH_TIMEOUT(next && ModuleHarness::visibleTexts(next).contains("Staff 6 renamed"), 10000);
    QCOMPARE(staffCard(6), next.data());
    placeKept();
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_admin->deleteDocument(QStringLiteral("demo-brevlo"), staffPath(7)));
    QTRY_VERIFY_WITH_TIMEOUT(!staffCard(7), 10000);
    QTRY_COMPARE(next ? contentYOf(next) : -1.0, nextAt);
    placeKept();
}

void LiveListsScreenTest::ownersListsKeepTheirPlace_data()
{
    // The stores list follows its live query; the staff list is read again at each tap.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("cards");
    QTest::newRow("stores") << "stores"
                            << "storeCards";
    QTest::newRow("staff") << "staff"
                           << "staffCards";
}

void LiveListsScreenTest::ownersListsKeepTheirPlace()
{
    QFETCH(QString, mode);
    QFETCH(QString, cards);
    QVERIFY(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)));
    const bool stores = mode == QLatin1String("stores");
    // Twenty stores, or twenty staff of one store, named "Row 00" to "Row 19", ahead of the demo's.
    const auto pathOf = [stores](int n) {
        return stores ? "stores/o-" + twoDigits(n) : "stores/store-hq/staff/a-" + twoDigits(n);
    };
    const auto write = [&](int n, const QString& name) {
        return m_cloud.writeDocument(pathOf(n), stores ? ownersStore(name) : staffRecord(n, name));
    };
    for (int n = 0; n < 20; ++n)
        QVERIFY(write(n, "Row " + twoDigits(n)));
    QVERIFY(m_harness.signIn("adunni@example.com", "demo-owner-1", "MerchantDashboard"));
    QObject* state = m_harness.findObject("dashboardState");
    QVERIFY(state);
    // A tap on the list switch reads the staff again; the stores list needs none.
    const auto reread = [&] {
        if (!stores)
            QMetaObject::invokeMethod(state, "selectListMode", Q_ARG(QString, mode));
    };
    QMetaObject::invokeMethod(state, "selectListMode", Q_ARG(QString, mode));
    QQuickItem* repeater = m_harness.findItem(cards);
    QVERIFY(repeater);
    const auto card = [&](const QString& name) -> QQuickItem* {
        for (QQuickItem* shown : repeatedCards(repeater)) {
            if (shown && ModuleHarness::visibleTexts(shown).contains(name))
                return shown;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(card("Row 19"), 15000);
    const int rows = repeater->property("count").toInt();
    auto* scroller = m_harness.findItem("ownerScroller")->property("contentItem").value<QQuickItem*>();
    QVERIFY(scroller);
    // Guarded: a list that makes its cards again leaves these dangling.
    const QPointer<QQuickItem> top = card("Row 05");
    const QPointer<QQuickItem> next = card("Row 06");
    QVERIFY(top && next);
    const auto contentYOf = [scroller](QQuickItem* item) {
        return item->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF()).y();
    };
    scroller->setProperty("contentY", contentYOf(top));
    const qreal scrolled = scroller->property("contentY").toReal();
    const qreal nextAt = contentYOf(next);
    const auto placeKept = [&] {
        QVERIFY(top && next);
        QCOMPARE(card("Row 05"), top.data());
        QCOMPARE(contentYOf(top), scrolled);
        QCOMPARE(scroller->property("contentY").toReal(), scrolled);
    };

    QVERIFY(write(19, "Row 19 renamed"));
    reread();
    QTRY_VERIFY_WITH_TIMEOUT(card("Row 19 renamed"), 10000);
    placeKept();
    if (QTest::currentTestFailed())
        return;

    QVERIFY(write(6, "Row 06 renamed"));
    reread();
    QTRY_VERIFY_WITH_TIMEOUT(card("Row 06 renamed"), 10000);
    QCOMPARE(card("Row 06 renamed"), next.data());
    placeKept();
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_admin->deleteDocument(QStringLiteral("demo-brevlo"), pathOf(7)));
    reread();
    QTRY_COMPARE_WITH_TIMEOUT(repeater->property("count").toInt(), rows - 1, 10000);
    QVERIFY(!card("Row 07"));
    QTRY_COMPARE(next ? contentYOf(next) : -1.0, nextAt);
    placeKept();
    if (QTest::currentTestFailed())
        return;

    // A search keeps applying to what changes: a row that stops matching leaves, one that starts
    // matching enters.
    QQuickItem* search = m_harness.findItem("searchField");
    search->setProperty("text", "row 1");
    QTRY_COMPARE(repeater->property("count").toInt(), 10);
    QVERIFY(write(12, "Elsewhere"));
    QVERIFY(write(8, "Row 18b"));
    reread();
    QTRY_VERIFY_WITH_TIMEOUT(card("Row 18b"), 10000);
    QTRY_VERIFY(!card("Row 12"));
    QCOMPARE(repeater->property("count").toInt(), 10);
    QCOMPARE(search->property("text").toString(), "row 1");
    search->setProperty("text", "");
    QTRY_COMPARE(repeater->property("count").toInt(), rows - 1);
}

QTEST_MAIN(LiveListsScreenTest)
#include "live_lists_screen_test.moc"
