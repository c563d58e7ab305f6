// The counter's sale machine on its own: every move from each phase, the guards the view and
// the scanner ask, and what a new sale throws away. No stack, no window.

#include "counter_sale.h"

#include <QTest>

#include <map>

using Phase = CounterSale::Phase;
using Event = CounterSale::Event;

namespace {

// The events that lead from Idle to each phase.
const std::map<Phase, QList<Event>>& roads()
{
    // Each road is the run of events that saleIn applies from Idle to reach a phase.
    // CompletionFailed and NotCompleted go on from the Completing road, while Completed leaves it
    // with SaleCompleted. As a function-local static, the map is built once and every caller
    // shares it.
    static const std::map<Phase, QList<Event>> roads{
        {Phase::Idle, {}},
        {Phase::Validating, {Event::TokenSubmitted}},
        {Phase::Opening, {Event::TokenSubmitted, Event::PurchaseOpened}},
        {Phase::Verifying, {Event::TokenSubmitted, Event::PurchaseOpened, Event::DialogShown}},
        {Phase::Completing,
         {Event::TokenSubmitted, Event::PurchaseOpened, Event::DialogShown, Event::CompletionStarted}},
        {Phase::CompletionFailed,
         {Event::TokenSubmitted, Event::PurchaseOpened, Event::DialogShown, Event::CompletionStarted,
          Event::CompletionFailed}},
        {Phase::NotCompleted,
         {Event::TokenSubmitted, Event::PurchaseOpened, Event::DialogShown, Event::CompletionStarted,
          Event::CompletionFailed, Event::FailureSeen}},
        {Phase::Completed,
         {Event::TokenSubmitted, Event::PurchaseOpened, Event::DialogShown, Event::CompletionStarted,
          Event::SaleCompleted}},
    };
    return roads;
}

// A sale in phase, with a purchase pending from Opening on.
CounterSale saleIn(Phase phase)
{
    CounterSale sale;
    // at() throws for a phase the map lacks, so every Phase a test row starts from needs a road
    // here.
    for (const Event event : roads().at(phase)) {
        // A refused step would leave the sale in an earlier phase, and every check after it would
        // test the wrong phase, so the run stops at once.
        if (!sale.apply(event))
            qFatal("the road to a phase is refused");
        // The purchase is set just after PurchaseOpened. This gives every phase from Opening on,
        // Completed included, a pending purchase before the guards and newSaleDropsThePurchase
        // look at it. value() relies on the one-item view being accepted.
        if (event == Event::PurchaseOpened)
            sale.setPending(PendingPurchase::fromView(nlohmann::ordered_json::parse(R"({"items":[{"name":"Milk"}]})"),
                                                      QStringLiteral("TOKEN00001"))
                                .value());
    }
    return sale;
}

} // namespace

// Registers Event so that QTest::addColumn<Event> and QFETCH can carry it through the data tables.
Q_DECLARE_METATYPE(CounterSale::Event)

class CounterSaleTest : public QObject {
    Q_OBJECT

private slots:
    // Each *_data slot fills the rows for the slot of the same name, and QtTest runs that slot
    // once per row.
    void transitions_data();
    void transitions();
    void guards_data();
    void guards();
    void newSaleDropsThePurchase();
};

// Each row starts from a phase reached through saleIn, applies one event, and names the phase
// after it. In refused rows, 'to' equals 'from' and newSale is false.
void CounterSaleTest::transitions_data()
{
    QTest::addColumn<Phase>("from");
    QTest::addColumn<Event>("event");
    QTest::addColumn<Phase>("to"); // from itself when refused
    QTest::addColumn<bool>("accepted");
    // newSale says whether apply changed the run counter. For example, TokenSubmitted from
    // Completed starts a new run, while SaleCompleteClosed returns to Idle without one.
    QTest::addColumn<bool>("newSale");

    QTest::newRow("a token is checked") << Phase::Idle << Event::TokenSubmitted << Phase::Validating << true << true;
    // From Completed, a scanned token starts the next sale directly, with no SaleCompleteClosed
    // before it.
    QTest::newRow("a token scanned into Sale Completed")
        << Phase::Completed << Event::TokenSubmitted << Phase::Validating << true << true;
    QTest::newRow("no second token while one is checked")
        << Phase::Validating << Event::TokenSubmitted << Phase::Validating << false << false;
    QTest::newRow("no token over a pending purchase")
        << Phase::Verifying << Event::TokenSubmitted << Phase::Verifying << false << false;
    QTest::newRow("no token while completing")
        << Phase::Completing << Event::TokenSubmitted << Phase::Completing << false << false;
    QTest::newRow("token refused") << Phase::Validating << Event::TokenRefused << Phase::Idle << true << true;
    QTest::newRow("purchase opened") << Phase::Validating << Event::PurchaseOpened << Phase::Opening << true << false;
    QTest::newRow("dialog shown") << Phase::Opening << Event::DialogShown << Phase::Verifying << true << false;
    // TokenRefused also leads out of Opening back to Idle, with a new run, when the dialog could
    // not be shown.
    QTest::newRow("the dialog could not be shown")
        << Phase::Opening << Event::TokenRefused << Phase::Idle << true << true;
    QTest::newRow("a dialog shown again changes nothing")
        << Phase::Verifying << Event::DialogShown << Phase::Verifying << false << false;
    QTest::newRow("no completion before the dialog is up")
        << Phase::Opening << Event::CompletionStarted << Phase::Opening << false << false;
    QTest::newRow("not let go before the dialog is up")
        << Phase::Opening << Event::Abandoned << Phase::Opening << false << false;
    QTest::newRow("no token refused over a shown purchase")
        << Phase::Verifying << Event::TokenRefused << Phase::Verifying << false << false;
    QTest::newRow("all verified") << Phase::Verifying << Event::CompletionStarted << Phase::Completing << true << false;
    QTest::newRow("no completion before a token")
        << Phase::Idle << Event::CompletionStarted << Phase::Idle << false << false;
    QTest::newRow("no second completion in flight")
        << Phase::Completing << Event::CompletionStarted << Phase::Completing << false << false;
    QTest::newRow("no retry while the failure is on screen")
        << Phase::CompletionFailed << Event::CompletionStarted << Phase::CompletionFailed << false << false;
    QTest::newRow("completion failed") << Phase::Completing << Event::CompletionFailed << Phase::CompletionFailed
                                       << true << false;
    QTest::newRow("failure seen") << Phase::CompletionFailed << Event::FailureSeen << Phase::NotCompleted << true
                                  << false;
    // FailureSeen arriving after the sale has gone back to Idle is refused, so it cannot move an
    // idle counter.
    QTest::newRow("a stale failure dialog closed later")
        << Phase::Idle << Event::FailureSeen << Phase::Idle << false << false;
    QTest::newRow("retry") << Phase::NotCompleted << Event::CompletionStarted << Phase::Completing << true << false;
    QTest::newRow("completed") << Phase::Completing << Event::SaleCompleted << Phase::Completed << true << true;
    // A completion reply that comes after Abandoned is refused in Idle, and no run starts for it.
    QTest::newRow("a late reply after the sale was let go")
        << Phase::Idle << Event::SaleCompleted << Phase::Idle << false << false;
    QTest::newRow("let go while verifying") << Phase::Verifying << Event::Abandoned << Phase::Idle << true << true;
    QTest::newRow("let go after a failure") << Phase::NotCompleted << Event::Abandoned << Phase::Idle << true << true;
    QTest::newRow("not let go while completing")
        << Phase::Completing << Event::Abandoned << Phase::Completing << false << false;
    QTest::newRow("not let go while the failure is on screen")
        << Phase::CompletionFailed << Event::Abandoned << Phase::CompletionFailed << false << false;
    QTest::newRow("not let go while the token is checked")
        << Phase::Validating << Event::Abandoned << Phase::Validating << false << false;
    // The run already changed at SaleCompleted (the "completed" row), so closing the dialog
    // returns to Idle without another.
    QTest::newRow("Sale Completed closed")
        << Phase::Completed << Event::SaleCompleteClosed << Phase::Idle << true << false;
}

void CounterSaleTest::transitions()
{
    QFETCH(Phase, from);
    QFETCH(Event, event);
    QFETCH(Phase, to);
    QFETCH(bool, accepted);
    QFETCH(bool, newSale);

    CounterSale sale = saleIn(from);
    // The run is read before apply, so the comparison below sees only what this one event did.
    const quint64 run = sale.run();
    QCOMPARE(sale.apply(event), accepted);
    QCOMPARE(sale.phase(), to);
    QCOMPARE(sale.run() != run, newSale);
}

// There is one row per phase. verificationOpen holds from Opening through NotCompleted, canRetry
// only in NotCompleted, and scans are accepted only in Idle.
void CounterSaleTest::guards_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<bool>("acceptsScans");
    QTest::addColumn<bool>("acceptsItems");
    QTest::addColumn<bool>("canAbandon");
    QTest::addColumn<bool>("canRetry");
    QTest::addColumn<bool>("verificationOpen");

    QTest::newRow("idle") << Phase::Idle << true << false << false << false << false;
    QTest::newRow("validating") << Phase::Validating << false << false << false << false << false;
    QTest::newRow("opening") << Phase::Opening << false << false << false << false << true;
    QTest::newRow("verifying") << Phase::Verifying << false << true << true << false << true;
    QTest::newRow("completing") << Phase::Completing << false << false << false << false << true;
    // While the failure is on screen, items are still accepted, but neither abandoning nor
    // retrying is.
    QTest::newRow("completion failed") << Phase::CompletionFailed << false << true << false << false << true;
    QTest::newRow("not completed") << Phase::NotCompleted << false << true << true << true << true;
    QTest::newRow("completed") << Phase::Completed << false << false << false << false << false;
}

void CounterSaleTest::guards()
{
    QFETCH(Phase, phase);
    QFETCH(bool, acceptsScans);
    QFETCH(bool, acceptsItems);
    QFETCH(bool, canAbandon);
    QFETCH(bool, canRetry);
    QFETCH(bool, verificationOpen);

    // The guards are called on a const sale, so each must work on a const CounterSale.
    const CounterSale sale = saleIn(phase);
    QCOMPARE(sale.acceptsScans(), acceptsScans);
    QCOMPARE(sale.acceptsItems(), acceptsItems);
    QCOMPARE(sale.canAbandon(), canAbandon);
    QCOMPARE(sale.canRetry(), canRetry);
    QCOMPARE(sale.verificationOpen(), verificationOpen);
}

void CounterSaleTest::newSaleDropsThePurchase()
{
    CounterSale sale = saleIn(Phase::NotCompleted);
    // The all-verified flag is set before abandoning, so the checks below show that Abandoned
    // clears both the pending purchase and this flag.
    sale.setAllVerified();
    QVERIFY(sale.pending());
    QVERIFY(sale.apply(Event::Abandoned));
    QVERIFY(!sale.pending());
    QVERIFY(!sale.allVerified());
    // Refused events change nothing, the purchase included.
    CounterSale verifying = saleIn(Phase::Verifying);
    QVERIFY(!verifying.apply(Event::TokenSubmitted));
    QVERIFY(verifying.pending());
}

// QTEST_APPLESS_MAIN runs the tests without creating any application object, in keeping with the
// machine being tested without a window.
QTEST_APPLESS_MAIN(CounterSaleTest)
#include "counter_sale_test.moc"
