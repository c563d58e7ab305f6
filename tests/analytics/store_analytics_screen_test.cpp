// The store analytics screen and its payout history sheets in the running module, against the
// Firestore emulator with an owner's stores, staff, purchases and payouts seeded for the test.

#include "emulator_admin.h"
#include "firestore_fields.h"
#include "module_harness.h"
#include "payout_breakdown_sheet.h"
#include "store_analytics.h"

#include <QColor>
#include <QJsonArray>
#include <QPointF>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace firestore_fields;

namespace {

// How many stores the picker lists (its searched list's rows).
int shownStores(const QObject* analyticsState)
{
    // Returns -1 when the state has no "stores" object yet, so a wait for a count of 4 keeps
    // polling instead of matching a missing list against an empty one.
    const auto* stores = analyticsState->property("stores").value<QObject*>();
    return stores ? stores->property("count").toInt() : -1;
}

// The emulator project id passed to every document write and rules change in this test.
const QString kProject = QStringLiteral("demo-brevlo");

// What a bottom sheet shows.
QQuickItem* contentOf(QObject* sheet)
{
    // Passes null through, so a sheet that never opened gives a null content item that the callers
    // check with QVERIFY.
    return sheet ? sheet->property("contentItem").value<QQuickItem*>() : nullptr;
}

// Turns the state's QVariant list into points so QCOMPARE can match it against a literal list; an
// entry that is not a point becomes QPointF(0, 0).
QList<QPointF> pointsOf(const QVariant& chartPoints)
{
    QList<QPointF> points;
    for (const QVariant& point : chartPoints.toList())
        points.append(point.toPointF());
    return points;
}

} // namespace

// QtTest runs the private slots in declaration order. initTestCase seeds the emulator once, and
// init puts a fresh analytics screen in front before each test. The last two tests depend on that
// order: the first of them narrows the Firestore rules, the second relies on those rules, and
// cleanupTestCase opens them again.
class StoreAnalyticsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test slot, so each test starts on the store picker of the seeded owner.
    void init();
    void opensOnTheStorePickerWithThisMonth();
    void searchFiltersTheStores();
    void storeViewShowsTheStoresFigures();
    void oneBackArrowStepsBackALevel();
    void chartFollowsThePeriod();
    void figuresFollowLiveWrites();
    void storeWithoutNameOrAddress();
    void historyOfTodayWithItemsAndBreakdown();
    void historyOfTheMonthHasYesterdayOnlyWithinIt();
    void breakdownClosedBeforeItsReplyLeavesTheNextAlone();
    // Leaves restrictive Firestore rules in place for the test after it.
    void failingPayoutQueryReplacesTheStoreView();
    // Needs the rules set by failingPayoutQueryReplacesTheStoreView: this store's payouts stay
    // readable, but its payout items do not.
    void failingBreakdownQueryShowsItsError();

private:
    // Adds this run's prefix to a label, so "owner" becomes m_prefix + "owner" and documents from
    // another run on the same emulator never match.
    [[nodiscard]] QString id(const QString& label) const
    {
        return m_prefix + label;
    }
    // Writes one emulator document and records a failure that names the path. The QVERIFY2 returns
    // from this helper only, so the caller goes on to the next write.
    void seed(const QString& path, const QJsonObject& fields);
    // Looked up on every call, since init replaces the screen and with it the state object.
    [[nodiscard]] QObject* analytics() const
    {
        return m_harness->findObject("analyticsState");
    }
    void openStore(const QString& label);
    // The bottom sheet of that name (on the screen, else over the history) once it is fully open.
    [[nodiscard]] QObject* findSheet(const QString& name) const;
    // Polls findSheet until the sheet's position is exactly 1.0, and returns null if
    // QTest::qWaitFor times out first (5 s by default).
    [[nodiscard]] QObject* openedSheet(const QString& name) const;
    // Calls the sheet's QML close() and waits until findSheet can no longer find it, so a later
    // lookup cannot return the closing sheet.
    void closeSheet(const QString& name) const;
    // Sets the period on the state, clicks "trackPaymentsButton" and returns the content item of
    // the fully open history sheet, or null.
    QQuickItem* openHistory(const QString& period);
    [[nodiscard]] QStringList textsOf(const QString& objectName) const;
    // Sends one key click per byte to the window, so only single-byte characters can be typed, and
    // they reach whichever item has focus.
    void typeText(const QByteArray& keys) const;
    // With BREVLO_SCREENSHOT_DIR set (and a real display), keeps a picture of the window for review.
    void snap(const QString& name) const;

    // Talks to the emulator: document writes and rules changes.
    std::unique_ptr<EmulatorAdmin> m_admin;
    // Runs the module's QML window and finds items by object name.
    std::unique_ptr<ModuleHarness> m_harness;
    // Ten characters of a new UUID plus "-", shared by every id this run seeds or looks for.
    QString m_prefix;
    // Read once, so the seeded timestamps and the expected chart day come from the same clock
    // reading.
    QDateTime m_now;
};

void StoreAnalyticsScreenTest::seed(const QString& path, const QJsonObject& fields)
{
    QVERIFY2(m_admin->writeDocument(kProject, path, fields), qPrintable(path));
}

void StoreAnalyticsScreenTest::initTestCase()
{
    // Empty when the environment does not describe the emulator stack; the whole test case then
    // stops here.
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    QVERIFY2(endpoints, "the local stack's environment is not set");
    m_admin = std::make_unique<EmulatorAdmin>(*endpoints);
    // Id128 gives 32 hex digits with no braces; the first ten keep ids short and still make them
    // unlikely to repeat between runs.
    m_prefix = QUuid::createUuid().toString(QUuid::Id128).left(10) + "-";
    m_now = QDateTime::currentDateTime();
    // Local midnight. The purchases and yesterday's payout are placed relative to it, so their day
    // and hour buckets can be known in advance.
    const QDateTime today = m_now.date().startOfDay();
    const QString owner = id("owner");

    // Four stores belong to the owner and one to another owner, which gives the picker count of 4.
    // This one has role "owner", the owner's own store.
    seed("stores/" + id("a-hq"), {{"ownerId", text(owner)},
                                  {"role", text("owner")},
                                  {"name", text("Test HQ")},
                                  {"address", text("1 Marina, Lagos")}});
    // The only store whose address contains "avenue", and the one that has staff, purchases and
    // payouts.
    seed("stores/" + id("b-ikeja"), {{"ownerId", text(owner)},
                                     {"role", text("store")},
                                     {"name", text("Test Ikeja")},
                                     {"address", text("12 allen avenue, ikeja")}});
    // Has no name or address, so the store card falls back to "Store" and "Address".
    seed("stores/" + id("c-bare"), {{"ownerId", text(owner)}});
    // Its payouts become unreadable in failingPayoutQueryReplacesTheStoreView.
    seed("stores/" + id("d-fail"), {{"ownerId", text(owner)}, {"name", text("Failing Store")}});
    seed("stores/" + id("other"), {{"ownerId", text(id("someone-else"))}, {"name", text("Not Hers")}});
    const QString ikeja = "stores/" + id("b-ikeja");
    // Two staff documents, so the staff card shows "2".
    seed(ikeja + "/staff/s1", {{"uid", text("s1")}, {"name", text("Chidi")}});
    seed(ikeja + "/staff/s2", {{"uid", text("s2")}, {"name", text("Tunde")}});

    // Two sales in today's first hour, one not completed, one from last year.
    auto purchase = [&](const QString& label, const QString& status, const QDateTime& usedAt, qint64 amount) {
        seed(ikeja + "/purchases/" + label,
             {{"status", text(status)}, {"usedAt", time(usedAt)}, {"amount", whole(amount)}});
    };
    // p1 and p2 are "used" sales at 00:30 and 00:40 today, so together they give the single chart
    // value of 1500 + 500 = 2000.
    purchase("p1", "used", today.addSecs(30 * 60), 1500);
    purchase("p2", "used", today.addSecs(40 * 60), 500);
    // Has status "paid", not "used", so its 9999 is kept out of the chart even though it falls
    // between the other two.
    purchase("p3", "paid", today.addSecs(35 * 60), 9999);
    // A used sale exactly one year back, so it falls outside the day, month and year chart
    // periods.
    purchase("p4", "used", today.addYears(-1), 7777);

    // Bank details only on the paid payout; the pending card shows "-" for each bank field.
    const QJsonObject bank = map({{"bankName", text("Lagos Merchant Bank")},
                                  {"accountName", text("Test Ikeja")},
                                  {"accountNumber", text("0123456789")}});
    const QString storeId = id("b-ikeja");
    // Paid but a year old. It still counts in total sales: 5200 + 1000.5 gives "₦6,200.50".
    seed("payouts/" + id("pay-old"), {{"storeId", text(storeId)},
                                      {"createdAt", time(m_now.addYears(-1))},
                                      {"status", text("paid")},
                                      {"netAmount", whole(5200)},
                                      {"total", whole(5400)}});
    // Created 60 s before m_now, older than the pending one (30 s). Newest first, it becomes
    // payoutCard_1.
    seed("payouts/" + id("pay-paid"),
         {{"storeId", text(storeId)},
          {"createdAt", time(m_now.addSecs(-60))},
          {"status", text("paid")},
          {"netAmount", real(1000.5)},
          {"total", whole(1200)},
          {"bankDetails", bank},
          {"name", text("Chidi Okafor")},
          {"email", text("chidi@example.com")},
          {"items", list({map({{"name", text("Bread")}, {"qty", whole(1)}, {"unitPrice", whole(1000)}})})}});
    // Has no status field, so its card reads "PENDING" with the warning tint. It also has no staff
    // name, email or bank details.
    seed("payouts/" + id("pay-pending"),
         {{"storeId", text(storeId)},
          {"createdAt", time(m_now.addSecs(-30))},
          {"netAmount", whole(3000)},
          {"total", whole(3200)},
          {"items", list({map({{"name", text("Sugar 1kg")}, {"qty", whole(2)}, {"unitPrice", real(1500)}}),
                          map({{"name", text("Milk")}, {"qty", whole(1)}})})}});
    // One hour before today's midnight, so it falls in this month's history only when today is not
    // the 1st. Its "processing" status adds nothing to total sales.
    seed("payouts/" + id("pay-yesterday"), {{"storeId", text(storeId)},
                                            {"createdAt", time(today.addSecs(-3600))},
                                            {"status", text("processing")},
                                            {"netAmount", whole(800)}});
    // The amount is stored as text, so the breakdown shows it as ₦0.00 while its numeric net of
    // 1300 still shows.
    seed("payout_items/" + id("item-1"), {{"storeId", text(storeId)},
                                          {"payoutId", text(id("pay-pending"))},
                                          {"token", text("TOK-A")},
                                          {"amount", text("1500")},
                                          {"netAmount", whole(1300)}});
    seed("payout_items/" + id("item-2"), {{"storeId", text(storeId)},
                                          {"payoutId", text(id("pay-pending"))},
                                          {"token", text("TOK-B")},
                                          {"amount", whole(1700)},
                                          {"netAmount", real(1500.5)}});
    // Same payout id but another store, so the breakdown of b-ikeja must leave it out: two rows,
    // not three.
    seed("payout_items/" + id("item-other"), {{"storeId", text(id("a-hq"))},
                                              {"payoutId", text(id("pay-pending"))},
                                              {"token", text("TOK-X")},
                                              {"amount", whole(1)}});

    // Started only after seeding, so the first queries already see every document.
    m_harness = std::make_unique<ModuleHarness>();
    QVERIFY(m_harness->start());
}

void StoreAnalyticsScreenTest::cleanupTestCase()
{
    // Opens read and write to every document again, undoing the rules of the failing-query tests
    // for whatever uses the emulator next. It is skipped when initTestCase failed before creating
    // m_admin.
    if (m_admin)
        m_admin->setFirestoreRules(kProject, QStringLiteral(R"(rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    match /{document=**} { allow read, write: if true; }
  }
})"));
}

void StoreAnalyticsScreenTest::init()
{
    // Replaces the navigation stack with a new analytics screen. The owner is set only once that
    // screen is current, so the picker's query runs for this run's owner.
    m_harness->showOnly("StoreAnalyticsScreen");
    QTRY_VERIFY(m_harness->navigationSettled());
    QTRY_COMPARE(m_harness->currentScreen()->objectName(), QStringLiteral("StoreAnalyticsScreen"));
    m_harness->currentScreen()->setProperty("ownerId", id("owner"));
}

void StoreAnalyticsScreenTest::snap(const QString& name) const
{
    // No folder means no pictures: every snap call returns at once.
    const QString folder = qEnvironmentVariable("BREVLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Lets the animations finish so the picture shows a settled frame.
    QTest::qWait(600); // the chart's animation and the sheets' slide
    m_harness->window()->grabWindow().save(folder + "/analytics-" + name + ".png");
}

void StoreAnalyticsScreenTest::typeText(const QByteArray& keys) const
{
    // keyClick sends each key to the window, so the caller must give the target field active focus
    // first.
    for (const char key : keys)
        QTest::keyClick(m_harness->window(), key);
}

QStringList StoreAnalyticsScreenTest::textsOf(const QString& objectName) const
{
    // Visible texts under the item with that object name, as ModuleHarness::visibleTexts collects
    // them.
    return ModuleHarness::visibleTexts(m_harness->findItem(objectName));
}

void StoreAnalyticsScreenTest::openStore(const QString& label)
{
    // The store's row is named "store_" plus its full id. The long timeout covers the first query
    // to the emulator.
    QTRY_VERIFY_WITH_TIMEOUT(m_harness->findItem("store_" + id(label)), 15000);
    m_harness->click(m_harness->findItem("store_" + id(label)));
    // Waits until the state has taken the click, so callers can read the store view right away.
    QTRY_COMPARE(analytics()->property("selectedStore").toString(), id(label));
}

QObject* StoreAnalyticsScreenTest::findSheet(const QString& name) const
{
    // Item and breakdown sheets opened from a history card are children of the history sheet, so a
    // top-level lookup alone would miss them.
    if (QObject* sheet = m_harness->findObject(name))
        return sheet;
    QObject* history = m_harness->findObject("payoutHistorySheet");
    return history ? history->findChild<QObject*>(name) : nullptr;
}

QObject* StoreAnalyticsScreenTest::openedSheet(const QString& name) const
{
    QObject* sheet = nullptr;
    // A sheet counts as open only at position 1.0, after its slide ends; a click during the slide
    // could land on moving content.
    const bool opened = QTest::qWaitFor([&] {
        sheet = findSheet(name);
        return sheet && sheet->property("position").toDouble() == 1.0;
    });
    return opened ? sheet : nullptr;
}

void StoreAnalyticsScreenTest::closeSheet(const QString& name) const
{
    // findSheet is called again when the wait begins, so a sheet that is still closing keeps the
    // wait going.
    QMetaObject::invokeMethod(findSheet(name), "close");
    QTRY_VERIFY(!findSheet(name));
}

QQuickItem* StoreAnalyticsScreenTest::openHistory(const QString& period)
{
    // Set straight on the state rather than through a chip; the history sheet shows payouts of
    // this period.
    analytics()->setProperty("period", period);
    QQuickItem* button = m_harness->findItem("trackPaymentsButton");
    // A button that is hidden or not laid out yet (width 0) cannot take a click, so null is
    // returned in its place.
    if (!button || !QTest::qWaitFor([button] { return button->isVisible() && button->width() > 0; }))
        return nullptr;
    // The store view is laid out by the next frame; a click before it would land elsewhere.
    QSignalSpy frame(m_harness->window(), &QQuickWindow::frameSwapped);
    // The result is not checked: if no frame comes within 2 s, the click still goes ahead.
    frame.wait(2000);
    m_harness->click(button);
    return contentOf(openedSheet("payoutHistorySheet"));
}

void StoreAnalyticsScreenTest::opensOnTheStorePickerWithThisMonth()
{
    QObject* state = analytics();
    // With no period chosen, the screen starts on "month", and only that chip is current.
    QCOMPARE(state->property("period").toString(), QStringLiteral("month"));
    QVERIFY(m_harness->findItem("periodChip_month")->property("current").toBool());
    QVERIFY(!m_harness->findItem("periodChip_day")->property("current").toBool());
    QVERIFY(m_harness->findItem("storePicker")->isVisible());
    QVERIFY(!m_harness->findItem("storeView")->isVisible());
    QCOMPARE(m_harness->findItem("storeSearchField")->property("placeholderText").toString(),
             QStringLiteral("Search stores by name or address..."));
    // The owner's four stores, her own store among them, and no one else's.
    QTRY_COMPARE_WITH_TIMEOUT(shownStores(state), 4, 15000);
    QVERIFY(!m_harness->findItem("store_" + id("other")));
    QVERIFY(!m_harness->findItem("noStoresText")->isVisible());
    snap("picker");
}

void StoreAnalyticsScreenTest::searchFiltersTheStores()
{
    QObject* state = analytics();
    QTRY_COMPARE_WITH_TIMEOUT(shownStores(state), 4, 15000);
    QQuickItem* field = m_harness->findItem("storeSearchField");
    QQuickItem* clear = m_harness->findItem("clearSearchButton");
    // The clear button appears only while the search has text.
    QVERIFY(!clear->isVisible());

    // Capitals find the address written in lower case.
    field->forceActiveFocus();
    // Only b-ikeja's address contains "avenue"; matching it with capitals shows the search ignores
    // case.
    typeText("AVENUE");
    QTRY_COMPARE(shownStores(state), 1);
    QVERIFY(m_harness->findItem("store_" + id("b-ikeja")));
    QVERIFY(clear->isVisible());

    m_harness->click(clear);
    // Clearing empties both the field and the state's searchText, and all four stores come back
    // with no wait.
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(state->property("searchText").toString(), QString());
    QCOMPARE(shownStores(state), 4);

    field->forceActiveFocus();
    // No seeded name or address contains "lekki", so the empty-list text appears.
    typeText("lekki");
    QTRY_VERIFY(m_harness->findItem("noStoresText")->isVisible());
    QCOMPARE(textsOf("noStoresText"), QStringList{"No stores found"});
}

void StoreAnalyticsScreenTest::storeViewShowsTheStoresFigures()
{
    openStore("b-ikeja");
    QTRY_VERIFY(m_harness->findItem("storeView")->isVisible());
    QVERIFY(!m_harness->findItem("storePicker")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->findItem("storeCardValue")->property("text").toString(),
                              QStringLiteral("Test Ikeja"), 15000);
    QCOMPARE(m_harness->findItem("storeCardLabel")->property("text").toString(),
             QStringLiteral("12 allen avenue, ikeja"));
    // The paid payouts, last year's too; pending and processing ones count nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->findItem("totalSalesCardValue")->property("text").toString(),
                              QStringLiteral("₦6,200.50"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->findItem("staffCardValue")->property("text").toString(), QStringLiteral("2"),
                              15000);
    QVERIFY(ModuleHarness::visibleTexts(m_harness->findItem("storeView")).contains("Store Analytics"));
    QVERIFY(ModuleHarness::visibleTexts(m_harness->findItem("salesTrendBox")).contains("Sales Trend"));
    // No QML warning anywhere in the module since it started.
    QVERIFY(m_harness->qmlWarnings().isEmpty());
    snap("store-month");

    // Back to the picker; the period and the search stay.
    analytics()->setProperty("period", "year");
    m_harness->click(m_harness->findItem("storeViewBackButton"));
    QTRY_VERIFY(m_harness->findItem("storePicker")->isVisible());
    QCOMPARE(analytics()->property("period").toString(), QStringLiteral("year"));
    QVERIFY(m_harness->findItem("periodChip_year")->property("current").toBool());
}

void StoreAnalyticsScreenTest::oneBackArrowStepsBackALevel()
{
    // Opened over another screen, as from the owner's dashboard.
    m_harness->showOnly("MerchantEntryScreen");
    m_harness->push("StoreAnalyticsScreen", QStringLiteral("{ ownerId: '%1' }").arg(id("owner")));
    QTRY_VERIFY(m_harness->navigationSettled());
    QCOMPARE(m_harness->stackDepth(), 2);
    // Walks the current screen's tree depth-first, skipping hidden items and their children. It
    // collects the parent of every item whose "name" is "arrow_back", meaning the control that
    // holds the back icon.
    const auto arrows = [this] {
        QList<QQuickItem*> shown;
        QList<QQuickItem*> pending{m_harness->currentScreen()};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeLast();
            if (!item->isVisible())
                continue;
            if (item->property("name").toString() == QLatin1String("arrow_back"))
                shown.append(item->parentItem());
            pending.append(item->childItems());
        }
        return shown;
    };
    // Exactly one visible back arrow, both on the picker and in the store view.
    QCOMPARE(arrows().size(), 1);
    openStore("b-ikeja");
    QTRY_VERIFY(m_harness->findItem("storeView")->isVisible());
    QCOMPARE(arrows().size(), 1);
    // The one arrow leaves the store first, then the screen.
    m_harness->click(arrows().first());
    QTRY_VERIFY(m_harness->findItem("storePicker")->isVisible());
    QCOMPARE(m_harness->stackDepth(), 2);
    QCOMPARE(arrows().size(), 1);
    // The second click pops the analytics screen off the stack.
    m_harness->click(arrows().first());
    QTRY_COMPARE(m_harness->stackDepth(), 1);
}

void StoreAnalyticsScreenTest::chartFollowsThePeriod()
{
    openStore("b-ikeja");
    // Both chart periods that cover today expect the point's x to be today's day of the month.
    const int today = m_now.date().day();
    // Both of today's sales fall on today's day of the month: in this month and in this year.
    QTRY_COMPARE_WITH_TIMEOUT(pointsOf(analytics()->property("chartPoints")), (QList<QPointF>{{double(today), 2000}}),
                              15000);
    m_harness->click(m_harness->findItem("periodChip_day"));
    QCOMPARE(analytics()->property("period").toString(), QStringLiteral("day"));
    // In the day period the point's x is 0, the hour of 00:30 and 00:40, still worth 2000.
    QTRY_COMPARE_WITH_TIMEOUT(pointsOf(analytics()->property("chartPoints")), (QList<QPointF>{{0, 2000}}), 15000);
    snap("store-day");
    m_harness->click(m_harness->findItem("periodChip_year"));
    QTRY_COMPARE_WITH_TIMEOUT(pointsOf(analytics()->property("chartPoints")), (QList<QPointF>{{double(today), 2000}}),
                              15000);
    QVERIFY(m_harness->findItem("salesTrendChart"));
}

void StoreAnalyticsScreenTest::figuresFollowLiveWrites()
{
    // A store of its own owner: what this test writes shows in no other test.
    const QString store = "stores/" + id("live");
    const QDateTime today = m_now.date().startOfDay();
    seed(store, {{"ownerId", text(id("live-owner"))}, {"name", text("Live Store")}});
    seed(store + "/staff/s1", {{"uid", text("s1")}});
    seed(store + "/purchases/p1",
         {{"status", text("used")}, {"usedAt", time(today.addSecs(600))}, {"amount", whole(1500)}});
    seed("payouts/" + id("live-pay-1"), {{"storeId", text(id("live"))},
                                         {"createdAt", time(m_now)},
                                         {"status", text("paid")},
                                         {"netAmount", whole(1000)}});
    // Overrides the owner that init set, so the picker lists only "Live Store".
    m_harness->currentScreen()->setProperty("ownerId", id("live-owner"));
    openStore("live");
    QObject* state = analytics();
    const QList<QPointF> before{{double(m_now.date().day()), 1500}};
    QTRY_COMPARE_WITH_TIMEOUT(pointsOf(state->property("chartPoints")), before, 15000);
    // With the single 1500 point, the value axis top reads 2000.
    QCOMPARE(state->property("chartTop").toDouble(), 2000.0);
    // Only the paid 1000 payout counts.
    QTRY_COMPARE_WITH_TIMEOUT(state->property("totalSales").toString(), QStringLiteral("₦1,000.00"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(state->property("staffCount").toString(), QStringLiteral("1"), 15000);

    // A sale, a pending and a paid payout and a staff member arrive while the store is shown. The
    // pending one is written first: a total that shows the paid one has seen it too.
    seed(store + "/purchases/p2",
         {{"status", text("used")}, {"usedAt", time(today.addSecs(900))}, {"amount", whole(3000)}});
    seed("payouts/" + id("live-pay-2"),
         {{"storeId", text(id("live"))}, {"createdAt", time(m_now)}, {"netAmount", whole(700)}});
    seed("payouts/" + id("live-pay-3"), {{"storeId", text(id("live"))},
                                         {"createdAt", time(m_now)},
                                         {"status", text("paid")},
                                         {"netAmount", real(250.25)}});
    seed(store + "/staff/s2", {{"uid", text("s2")}});
    const QList<QPointF> after{{double(m_now.date().day()), 4500}};
    // Both sales fall at 00:10 and 00:15 today, so they add up to one point of 1500 + 3000 = 4500.
    QTRY_COMPARE_WITH_TIMEOUT(pointsOf(state->property("chartPoints")), after, 15000);
    // The value axis grows with the largest point.
    QCOMPARE(state->property("chartTop").toDouble(), 6000.0);
    // 1000 + 250.25 = 1250.25; the pending 700 is left out.
    QTRY_COMPARE_WITH_TIMEOUT(state->property("totalSales").toString(), QStringLiteral("₦1,250.25"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(state->property("staffCount").toString(), QStringLiteral("2"), 15000);
}

void StoreAnalyticsScreenTest::storeWithoutNameOrAddress()
{
    openStore("c-bare");
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->findItem("storeCardValue")->property("text").toString(),
                              QStringLiteral("Store"), 15000);
    QCOMPARE(m_harness->findItem("storeCardLabel")->property("text").toString(), QStringLiteral("Address"));
    QCOMPARE(m_harness->findItem("totalSalesCardValue")->property("text").toString(), QStringLiteral("₦0.00"));
    QCOMPARE(m_harness->findItem("staffCardValue")->property("text").toString(), QStringLiteral("0"));
    QVERIFY(analytics()->property("chartPoints").toList().isEmpty());
}

void StoreAnalyticsScreenTest::historyOfTodayWithItemsAndBreakdown()
{
    openStore("b-ikeja");
    // Today's history holds pay-pending (card 0, 30 s old) and pay-paid (card 1, 60 s old).
    QQuickItem* sheet = openHistory("day");
    QVERIFY(sheet);
    // Today's two, newest first; yesterday's and last year's are not in today.
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::findIn(sheet, "payoutCard_1"), 15000);
    // No third card: yesterday's payout and last year's are outside "day".
    QVERIFY(!ModuleHarness::findIn(sheet, "payoutCard_2"));
    QVERIFY(ModuleHarness::visibleTexts(sheet).contains("Payment History"));

    QQuickItem* pending = ModuleHarness::findIn(sheet, "payoutCard_0");
    const QStringList pendingTexts = ModuleHarness::visibleTexts(pending);
    // Missing fields read as "Unknown Staff" and "-", while Net and Revenue come from netAmount
    // 3000 and total 3200.
    for (const char* shown :
         {"PENDING", "Staff: Unknown Staff", "Email: -", "Net Amount: ₦3,000.00", "Revenue: ₦3,200.00", "Bank Details",
          "Bank: -", "Account Name: -", "Account Number: -", "Items Sold", "Breakdown"})
        QVERIFY2(pendingTexts.contains(shown), shown);
    // The badge tint comes from the theme: "warning" for a payout with no status, "success" for a
    // paid one.
    QCOMPARE(ModuleHarness::findIn(pending, "statusBadge")->property("tint").value<QColor>(),
             m_harness->themeColour("warning"));

    QQuickItem* paid = ModuleHarness::findIn(sheet, "payoutCard_1");
    const QStringList paidTexts = ModuleHarness::visibleTexts(paid);
    for (const char* shown : {"PAID", "Staff: Chidi Okafor", "Email: chidi@example.com", "Net Amount: ₦1,000.50",
                              "Bank: Lagos Merchant Bank", "Account Number: 0123456789"})
        QVERIFY2(paidTexts.contains(shown), shown);
    QCOMPARE(ModuleHarness::findIn(paid, "statusBadge")->property("tint").value<QColor>(),
             m_harness->themeColour("success"));
    snap("history");

    // The items as the payout stores them.
    m_harness->click(ModuleHarness::findIn(pending, "itemsSoldButton"));
    // The items sheet lists the payout's own items array, in its stored order.
    QQuickItem* items = contentOf(openedSheet("payoutItemsSheet"));
    QVERIFY(items);
    QTRY_COMPARE(ModuleHarness::visibleTexts(items),
                 (QStringList{"Sugar 1kg", "Qty: 2  Price: ₦1500.0", "Milk", "Qty: 1  Price: ₦0"}));
    snap("items");
    closeSheet("payoutItemsSheet");

    // The breakdown: only this store's items of this payout; a text amount shows ₦0.00.
    m_harness->click(ModuleHarness::findIn(pending, "breakdownButton"));
    QQuickItem* breakdown = contentOf(openedSheet("payoutBreakdownSheet"));
    QVERIFY(breakdown);
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::findIn(breakdown, "breakdownList")->isVisible(), 15000);
    QTRY_COMPARE(ModuleHarness::visibleTexts(breakdown),
                 (QStringList{"Token: TOK-A", "Amount: ₦0.00\nNet: ₦1,300.00", "Token: TOK-B",
                              "Amount: ₦1,700.00\nNet: ₦1,500.50"}));
    snap("breakdown");
    closeSheet("payoutBreakdownSheet");
    // Closing a sheet opened from a card leaves the history sheet open under it.
    QVERIFY(sheet->isVisible());
    QVERIFY(m_harness->qmlWarnings().isEmpty());
}

void StoreAnalyticsScreenTest::historyOfTheMonthHasYesterdayOnlyWithinIt()
{
    openStore("b-ikeja");
    QQuickItem* sheet = openHistory("month");
    QVERIFY(sheet);
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::findIn(sheet, "payoutCard_1"), 15000);
    // Yesterday falls in this month unless today is the 1st.
    const bool yesterdayInThisMonth = m_now.date().day() > 1;
    // QTRY_COMPARE lets this wait for the third card too, when it is expected.
    QTRY_COMPARE(ModuleHarness::findIn(sheet, "payoutCard_2") != nullptr, yesterdayInThisMonth);
    if (yesterdayInThisMonth)
        QVERIFY(ModuleHarness::visibleTexts(ModuleHarness::findIn(sheet, "payoutCard_2")).contains("PROCESSING"));
    closeSheet("payoutHistorySheet");

    // A store without payouts.
    m_harness->click(m_harness->findItem("storeViewBackButton"));
    openStore("a-hq");
    // Even the year period finds no payouts for a-hq: its only seeded payout item belongs to a
    // payout of b-ikeja.
    sheet = openHistory("year");
    QVERIFY(sheet);
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::findIn(sheet, "noPayoutsText")->isVisible(), 15000);
    QCOMPARE(ModuleHarness::visibleTexts(ModuleHarness::findIn(sheet, "noPayoutsText")),
             QStringList{"No payout records found"});
    closeSheet("payoutHistorySheet");
}

void StoreAnalyticsScreenTest::breakdownClosedBeforeItsReplyLeavesTheNextAlone()
{
    // Builds the breakdown state directly, with no QML. componentComplete starts its query, which
    // is why busy() is true right after.
    const auto opened = [this] {
        auto state = std::make_unique<PayoutBreakdownSheetState>();
        state->setProperty("storeId", id("b-ikeja"));
        state->setProperty("payoutId", id("pay-pending"));
        state->componentComplete();
        return state;
    };
    // Closed at once: its reply comes to nothing.
    auto closed = opened();
    QVERIFY(closed->busy());
    // Destroys the first state while its query is still open.
    closed.reset();

    auto reopened = opened();
    QVERIFY(reopened->busy());
    QSignalSpy busy(reopened.get(), &PayoutBreakdownSheetState::busyChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!reopened->busy(), 15000);
    // Exactly one busyChanged, the switch from busy to done. The reply meant for the destroyed
    // state must not reach the new one.
    QCOMPARE(busy.size(), 1);
    // item-1 and item-2; the emulator rules are still open at this point, so no problem is
    // reported.
    QCOMPARE(reopened->items().size(), 2);
    QCOMPARE(reopened->problem(), QString());
}

void StoreAnalyticsScreenTest::failingPayoutQueryReplacesTheStoreView()
{
    // Payouts of one store and payout items of another cannot be read.
    QVERIFY(m_admin->setFirestoreRules(kProject, QStringLiteral(R"(rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    match /payouts/{id} { allow read: if resource.data.storeId != '%1'; }
    match /payout_items/{id} { allow read: if resource.data.storeId != '%2'; }
    match /{collection}/{document=**} {
      allow read, write: if collection != 'payouts' && collection != 'payout_items';
    }
  }
})")
                                                     .arg(id("d-fail"), id("b-ikeja"))));

    openStore("d-fail");
    QTRY_VERIFY_WITH_TIMEOUT(m_harness->findItem("payoutErrorText")->isVisible(), 15000);
    // The error text takes the place of the store view.
    QVERIFY(!m_harness->findItem("storeView")->isVisible());
    // "PAYOUT ERROR:\n\n" is 15 characters; a size above 16 means at least two more characters of
    // message follow it.
    QVERIFY(m_harness->findItem("payoutErrorText")->property("text").toString().startsWith("PAYOUT ERROR:\n\n"));
    QVERIFY(m_harness->findItem("payoutErrorText")->property("text").toString().size() > 16);
    snap("payout-error");
}

void StoreAnalyticsScreenTest::failingBreakdownQueryShowsItsError()
{
    // The rules of the test before still stand.
    openStore("b-ikeja");
    // b-ikeja's payouts are still readable, so the store view shows.
    QTRY_VERIFY_WITH_TIMEOUT(m_harness->findItem("storeView")->isVisible(), 15000);
    QQuickItem* sheet = openHistory("day");
    // If the history sheet fails to open, the message shows the state's payout problem.
    QVERIFY2(sheet, qPrintable(analytics()->property("payoutProblem").toString()));
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::findIn(sheet, "payoutCard_0"), 15000);
    // Card 0 is pay-pending, whose items are seeded under b-ikeja, so its breakdown query is
    // refused.
    m_harness->click(ModuleHarness::findIn(ModuleHarness::findIn(sheet, "payoutCard_0"), "breakdownButton"));
    QQuickItem* breakdown = contentOf(openedSheet("payoutBreakdownSheet"));
    QVERIFY(breakdown);
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::findIn(breakdown, "breakdownErrorText")->isVisible(), 15000);
    const QString error = ModuleHarness::findIn(breakdown, "breakdownErrorText")->property("text").toString();
    // "PAYOUT ITEMS ERROR:\n\n" is 21 characters; a size above 22 means at least two characters of
    // message follow it.
    QVERIFY2(error.startsWith("PAYOUT ITEMS ERROR:\n\n") && error.size() > 22, qPrintable(error));
    // On failure the list and the loading indicator are both hidden and only the error shows.
    QVERIFY(!ModuleHarness::findIn(breakdown, "breakdownList")->isVisible());
    QVERIFY(!ModuleHarness::findIn(breakdown, "breakdownLoading")->isVisible());
    // Closes the nested sheet before the history sheet, so the breakdown is still found inside the
    // open history sheet.
    closeSheet("payoutBreakdownSheet");
    closeSheet("payoutHistorySheet");
}

// Creates the application object and runs the slots. The class is declared in this .cpp, so its
// moc output is included below.
QTEST_MAIN(StoreAnalyticsScreenTest)
#include "store_analytics_screen_test.moc"
