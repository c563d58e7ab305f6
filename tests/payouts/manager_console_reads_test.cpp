// The manager console's reads against the Firestore emulator: today's store figures, a staff
// member's card data, figures and payout of today, with the records written as the backend would.

#include "counter_stack.h"
#include "manager_console_reads.h"
#include "purchase_record.h"

#include <QTest>
#include <QUuid>

// Runs the console reads against one local stack started in initTestCase, which seeds two extra
// staff and five purchases; the store and staff figure slots read that shared data, and the payout
// slot writes its own records.
class ManagerConsoleReadsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void storeFiguresCountTodaysUsedPurchasesAndActiveDevices();
    void cardDataMergesTheTwoRecords();
    void staffFiguresFailOnATextAmount();
    void todaysPayoutIsTheFirstOfTheDay();

private:
    // The read's result, or nothing when it never came.
    template <typename T> static std::optional<T> awaited(const std::function<void(std::function<void(T)>)>& read)
    {
        // The callback captures result by reference, and the wait below runs the event loop until
        // the callback has filled it.
        std::optional<T> result;
        read([&](T value) { result.emplace(std::move(value)); });
        // Waits up to 15 seconds; a read that never answers gives nullopt, which the callers'
        // QVERIFY turns into a failure instead of a hang.
        return QTest::qWaitFor([&] { return result.has_value(); }, 15000) ? result : std::nullopt;
    }
    bool addStaff(const QString& uid, const QString& name, const std::optional<QVariantMap>& merchantUser);
    bool addPurchase(const QString& staffUid, const QVariant& amount, const QDateTime& usedAt,
                     const QString& status = QStringLiteral("used"));

    // Gives the store id every record is written under, and uid(), the store's existing staff
    // member used as the staffId of most seeded purchases.
    CounterStack m_stack;
    // Uids of the two added staff. They carry a random suffix so each run writes fresh documents.
    QString m_other;
    QString m_active;
    // Numbers the purchase document ids console-1, console-2 and so on; it is incremented before
    // use, so the first id is 1.
    int m_purchases = 0;
};

bool ManagerConsoleReadsTest::addStaff(const QString& uid, const QString& name,
                                       const std::optional<QVariantMap>& merchantUser)
{
    bool written = m_stack.writeDocument(QStringLiteral("stores/%1/staff/%2").arg(m_stack.storeId(), uid),
                                         {{"uid", uid}, {"name", name}, {"email", uid + "@test"}, {"role", "staff"}});
    // With nullopt only the staff document is written and no merchant_users record exists for that
    // uid.
    if (merchantUser)
        written = written && m_stack.writeDocument("merchant_users/" + uid, *merchantUser);
    return written;
}

bool ManagerConsoleReadsTest::addPurchase(const QString& staffUid, const QVariant& amount, const QDateTime& usedAt,
                                          const QString& status)
{
    const int number = ++m_purchases;
    // Each purchase carries one Milk line with qty as qint64, so it is stored as a whole number;
    // amount is a QVariant so a test can store it as text.
    return m_stack.writeDocument(QStringLiteral("stores/%1/purchases/console-%2").arg(m_stack.storeId()).arg(number),
                                 {{"token", QStringLiteral("TOKEN%1").arg(number)},
                                  {"status", status},
                                  {"amount", amount},
                                  {"staffId", staffUid},
                                  {"usedAt", usedAt},
                                  {"items", QVariantList{QVariantMap{{"name", "Milk"}, {"qty", qint64(1)}}}}});
}

void ManagerConsoleReadsTest::initTestCase()
{
    QVERIFY2(m_stack.start(), qPrintable(m_stack.error()));
    // The first eight hex characters of a fresh UUID keep this run's uids apart.
    const QString prefix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_other = "locked-" + prefix;
    m_active = "active-" + prefix;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Locked with a recent login: shown green but not active. Unlocked and recent: active.
    QVERIFY(addStaff(m_other, "Locked Lola",
                     QVariantMap{{"uid", m_other}, {"deviceLocked", true}, {"lastLoginAt", now.addSecs(-180)}}));
    QVERIFY(addStaff(m_active, "Active Ade",
                     QVariantMap{{"uid", m_active},
                                 {"deviceLocked", false},
                                 {"name", "TILL-9 (Windows)"},
                                 {"lastLoginAt", now.addSecs(-60)}}));
    // Local midnight: the purchase one minute before it falls on yesterday and must not count in
    // today's figures.
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    QVERIFY(addPurchase(m_stack.uid(), qint64(150), now));
    QVERIFY(addPurchase(m_stack.uid(), qint64(1200), now));
    QVERIFY(addPurchase(m_other, QStringLiteral("1200"), now));
    QVERIFY(addPurchase(m_stack.uid(), qint64(5000), today.addSecs(-60)));
    // Its status is paid rather than used, so the figures leave it out although it is dated today.
    QVERIFY(addPurchase(m_stack.uid(), qint64(9000), now, QStringLiteral("paid")));
}

void ManagerConsoleReadsTest::storeFiguresCountTodaysUsedPurchasesAndActiveDevices()
{
    const auto figures = awaited<StoreFigures>(
        [&](auto done) { getDashboardStats(m_stack.firestore(), m_stack.storeId(), this, done); });
    QVERIFY(figures);
    // 150 adds nothing, 1200 adds 1000, the text "1200" adds 1000 here.
    QCOMPARE(figures->sales, 2000.0);
    // Tokens count the three used purchases of today: the one before midnight and the paid one
    // fall out.
    QCOMPARE(figures->tokens, 3);
    // Staff counts the store's original member plus the two added here. Only the unlocked member
    // with a one-minute-old login counts as active.
    QCOMPARE(figures->staff, 3);
    QCOMPARE(figures->active, 1);

    // A store id that names no document reads as zeros.
    const auto none =
        awaited<StoreFigures>([&](auto done) { getDashboardStats(m_stack.firestore(), "a/b", this, done); });
    QVERIFY(none);
    QCOMPARE(none->staff, 0);
}

void ManagerConsoleReadsTest::cardDataMergesTheTwoRecords()
{
    using Device = firebase::Result<QVariantMap>;
    const auto own = awaited<Device>(
        [&](auto done) { getDevice(m_stack.firestore(), m_stack.storeId(), m_stack.uid(), this, done); });
    QVERIFY(own);
    QVERIFY(own->ok());
    // No merchant user record: the staff member's own name.
    QCOMPARE(own->value().value("name").toString(), QStringLiteral("Amaka Obi"));

    const auto active =
        awaited<Device>([&](auto done) { getDevice(m_stack.firestore(), m_stack.storeId(), m_active, this, done); });
    QVERIFY(active);
    // The merchant user record's name replaces the staff document's name, while email still comes
    // from the staff document, which is the only record that has one.
    QCOMPARE(active->value().value("name").toString(), QStringLiteral("TILL-9 (Windows)"));
    QCOMPARE(active->value().value("email").toString(), m_active + "@test");
    // Unlocked, with a login a minute ago, reads as ONLINE.
    QCOMPARE(deviceStateOf(active->value(), QDateTime::currentDateTime()), QStringLiteral("ONLINE"));

    const auto missing =
        awaited<Device>([&](auto done) { getDevice(m_stack.firestore(), m_stack.storeId(), "nobody", this, done); });
    QVERIFY(missing);
    QVERIFY(!missing->ok());
    // The failure message nests the inner error inside the outer one and names both the uid and
    // the store.
    QCOMPARE(missing->error().message,
             "Exception: getDevice failed: Exception: No staff document found for uid: nobody in store: " +
                 m_stack.storeId());
}

void ManagerConsoleReadsTest::staffFiguresFailOnATextAmount()
{
    using Figures = firebase::Result<StaffFigures>;
    const auto own = awaited<Figures>(
        [&](auto done) { getStaffStats(m_stack.firestore(), m_stack.storeId(), m_stack.uid(), this, done); });
    QVERIFY(own);
    QVERIFY(own->ok());
    // Own figures cover the two used purchases of today: 150 adds nothing and 1200 adds 1000.
    QCOMPARE(own->value().count, 2);
    QCOMPARE(own->value().sales, 1000.0);
    const auto other = awaited<Figures>(
        [&](auto done) { getStaffStats(m_stack.firestore(), m_stack.storeId(), m_other, this, done); });
    QVERIFY(other);
    // Unlike the store figures, a text amount among this member's purchases fails the whole read.
    QVERIFY(!other->ok());
    QVERIFY2(other->error().message.startsWith("Exception: getStaffStats failed: "),
             qPrintable(other->error().message));
}

void ManagerConsoleReadsTest::todaysPayoutIsTheFirstOfTheDay()
{
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    auto payout = [&](const QString& id, const QDateTime& createdAt, qint64 total, const QVariant& status) {
        QVariantMap fields{{"staffId", m_active},
                           {"storeId", m_stack.storeId()},
                           {"createdAt", createdAt},
                           {"total", total},
                           {"bankDetails", QVariantMap{{"bankName", "Bank"}, {"accountNumber", "0123"}}}};
        if (status.isValid())
            fields.insert("status", status);
        return m_stack.writeDocument("payouts/" + id + m_active, fields);
    };
    // Written out of time order: the payout created later is written first, so the read must
    // choose by createdAt, not by write order. Yesterday's paid payout is outside today.
    QVERIFY(payout("yesterday-", today.addSecs(-60), 50, "paid"));
    QVERIFY(payout("second-", today.addSecs(120), 200, QVariant()));
    QVERIFY(payout("first-", today.addSecs(60), 100, QVariant()));

    using Status = firebase::Result<TodayPayoutStatus>;
    const auto status =
        awaited<Status>([&](auto done) { getTodayPayoutStatus(m_stack.firestore(), m_active, this, done); });
    QVERIFY(status);
    QVERIFY(status->ok());
    QVERIFY(status->value().submitted);
    // Amount 100 is the payout created one minute after midnight. It has no status field and still
    // reads as pending.
    QCOMPARE(status->value().amount, 100.0);
    QCOMPARE(status->value().status, QStringLiteral("pending"));
    // bankDetails is present because the record has it; accountName was never written, so it reads
    // as empty.
    QCOMPARE(status->value().bankDetails->accountName, QString());

    const auto none =
        awaited<Status>([&](auto done) { getTodayPayoutStatus(m_stack.firestore(), m_other, this, done); });
    QVERIFY(none);
    // A staff member with no payout today reads as not submitted, with status not_submitted.
    QVERIFY(!none->value().submitted);
    QCOMPARE(none->value().status, QStringLiteral("not_submitted"));
}

QTEST_GUILESS_MAIN(ManagerConsoleReadsTest)
#include "manager_console_reads_test.moc"
