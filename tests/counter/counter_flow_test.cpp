// The staff dashboard's state against the local stack, without its view: names and today's
// figures from the Firestore emulator, the purchase token through the local cloud (retries,
// refusals, malformed replies), the scanner, the queue of item requests, and the sale completion
// with its export and its failures.

#include "counter_stack.h"
#include "debug_capture.h"
#include "pending_purchase.h"
#include "staff_dashboard.h"

#include "app_services.h"
#include "app_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// Reads the JSON text stored under "body" in a request the local cloud recorded and parses it into
// an object; a body that is not a JSON object gives an empty object, so key lookups on it return
// nothing rather than failing.
QJsonObject body(const QJsonValue& request)
{
    return QJsonDocument::fromJson(request.toObject().value("body").toString().toUtf8()).object();
}

// One result dialog the dashboard asked the fake view to show: the id is what closeResult takes to
// dismiss it, and the map holds the fields the dialog would display, such as title, message,
// itemName, quantity, requiredQuantity and code.
struct ShownResult {
    int id;
    QVariantMap dialog;
};

} // namespace

// Drives StaffDashboardState against the running local stack, with the lambdas wired in
// openDashboard playing the view; the member flags below let a case change how that fake view
// behaves, and init puts them back before every case.
class CounterFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first case.
    void initTestCase();
    // Runs before every case, so each case starts with no scripted replies, no recorded requests,
    // a signed-in user and an empty debug capture.
    void init();
    // Runs after every case.
    void cleanup();

    void staffInfo_data();
    void staffInfo();
    void noSignedInUser();
    void figuresFollowTodaysSales();
    void figuresShowErrWhenTheQueryFails();

    void tokenFieldStartsValidations();
    void validationAttempts_data();
    void validationAttempts();
    void validatedPurchaseOpensTheDialog();
    void failureBeforeTheDialogLeavesTheCounterReady();
    void scannerTakesCodesOnlyWhileIdle();

    void queueRunsTenAtTheServerInScanOrder();
    void itemResults();
    void completionWaitsForOpenResultDialogs();
    void purchaseWithoutSessionShowsVerificationError();

    void completionOutcomes_data();
    void completionOutcomes();
    void failedCompletionCanBeRetriedOnce();
    void failedCompletionCanBeAbandoned();
    void purchaseCanBeAbandonedWhileNoCompletionRuns();
    void scanAfterARefusedTokenStartsANewOne();
    void itemBeingCheckedIsShown();
    void sessionLostDuringVerificationAsksToSignInAgain();
    void refusedSessionAsksToSignInAgain_data();
    void refusedSessionAsksToSignInAgain();
    void waitingCompletionThatDropsCanBePostedAgain();

private:
    // Builds a dashboard for the given store, or for the stack's own store when none is given,
    // with the fake view attached.
    std::unique_ptr<StaffDashboardState> openDashboard(const QString& storeId = {});
    // Types a token and waits for its check to end; returns false only if the check is still
    // running after fifteen seconds.
    bool validate(StaffDashboardState& dashboard, const QString& token);
    // Queues one scripted reply for the named cloud action.
    void script(const QString& type, const QJsonObject& reply);
    // Closes every result dialog noted so far.
    void closeResults(StaffDashboardState& dashboard);
    // A one-item purchase, validated and its item scanned: the completion has been posted.
    std::unique_ptr<StaffDashboardState> verifyWholePurchase();

    // One stack for the whole run: started in initTestCase and shared by every case, which is why
    // the cases give their stores and purchases fresh ids instead of reusing fixed ones.
    CounterStack m_stack;
    // Emplaced once in initTestCase and cleared in init, so linesStartingWith in a case sees only
    // the lines written during that case.
    std::optional<DebugCapture> m_debug;
    // When false, the fake view does not acknowledge the verification dialog, letting a case see
    // what the state does when the dialog never shows.
    bool m_dialogOpens = true;
    // When false, result dialogs stay open until the case closes them, so it can check that the
    // counter waits for them.
    bool m_closeResultsAtOnce = true;
    // Every result dialog requested, in order of request.
    QList<ShownResult> m_results;
    // Number of times the phase entered Opening.
    int m_verificationOpens = 0;
    // Whether the fake view currently treats the verification dialog as shown; it is set on
    // Opening and cleared once the state reports the dialog closed, so each close is counted once.
    bool m_verificationShown = false;
    // working() as it was at the moment the phase turned to Opening.
    bool m_workingWhileOpening = false;
    // Number of times a shown verification dialog went away.
    int m_verificationCloses = 0;
    // Number of sale-complete dialogs the state asked for.
    int m_saleCompleteDialogs = 0;
};

void CounterFlowTest::initTestCase()
{
    // Constructed before the stack starts; init only clears it, so one capture serves every case.
    m_debug.emplace();
    // Without a running stack no case can pass, so a start failure stops the run here and reports
    // the stack's own error text.
    QVERIFY2(m_stack.start(), qPrintable(m_stack.error()));
}

void CounterFlowTest::init()
{
    // Replies scripted but never used by an earlier case would otherwise answer this case's
    // requests.
    QVERIFY(m_stack.cloud().clearScripts());
    // Request counts such as requests("validate_token").size() are checked against exact numbers,
    // so the record must start empty.
    QVERIFY(m_stack.cloud().clearRequests());
    // Cases such as noSignedInUser and sessionLostDuringVerificationAsksToSignInAgain sign out, so
    // the next case signs in again before it starts.
    if (!m_stack.auth().currentUser())
        QVERIFY(m_stack.signIn());
    m_dialogOpens = true;
    m_closeResultsAtOnce = true;
    m_results.clear();
    m_verificationOpens = 0;
    m_verificationShown = false;
    m_workingWhileOpening = false;
    m_verificationCloses = 0;
    m_saleCompleteDialogs = 0;
    m_debug->clear();
}

void CounterFlowTest::cleanup()
{
    // Scripts a case left unused are dropped as soon as it ends, not only when the next case
    // starts.
    QVERIFY(m_stack.cloud().clearScripts());
    // A sale's CSV export runs on the pool and logs when it is done: it ends within its case, not
    // after the last one when nothing takes the test's output any more.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
}

// The fake view's connections use the state as their context object, so they vanish together with
// the dashboard when the returned pointer is destroyed.
std::unique_ptr<StaffDashboardState> CounterFlowTest::openDashboard(const QString& storeId)
{
    auto dashboard = std::make_unique<StaffDashboardState>();
    // The raw pointer is what the lambdas capture; the unique_ptr itself is moved out to the
    // caller.
    StaffDashboardState* state = dashboard.get();
    // An empty storeId is the default, meaning the stack's own store; staffInfo and the figures
    // cases pass their own store ids.
    state->setStoreId(storeId.isEmpty() ? m_stack.storeId() : storeId);
    // The view's part: the verification dialog follows the phase and shows when asked (unless a
    // test says it cannot), result dialogs are noted and, unless a test holds them, closed at once.
    connect(state, &StaffDashboardState::phaseChanged, state, [this, state] {
        // Every entry into Opening counts as one dialog opening, and working() is sampled at that
        // moment for validatedPurchaseOpensTheDialog to check.
        if (state->phase() == CounterPhase::Opening) {
            ++m_verificationOpens;
            m_workingWhileOpening = state->working();
            m_verificationShown = m_dialogOpens;
            if (m_dialogOpens)
                state->itemVerificationShown();
        } else if (m_verificationShown && !state->verificationOpen()) {
            m_verificationShown = false;
            ++m_verificationCloses;
        }
    });
    // Each requested result is recorded first, so a case sees it even when it is closed at once.
    connect(state->itemChecks(), &ItemChecks::resultRequested, state, [this, state](int id, const QVariantMap& dialog) {
        m_results.append({id, dialog});
        // The close is queued rather than called directly, so it runs from the event loop after
        // the state has finished emitting resultRequested.
        if (m_closeResultsAtOnce)
            QMetaObject::invokeMethod(
                state, [state, id] { state->itemChecks()->closeResult(id); }, Qt::QueuedConnection);
    });
    // Each sale-complete request is counted and then closed by a queued call, the same way result
    // dialogs are.
    connect(state, &StaffDashboardState::saleCompleteRequested, state, [this, state] {
        ++m_saleCompleteDialogs;
        QMetaObject::invokeMethod(
            state, [state] { state->saleCompleteClosed(); }, Qt::QueuedConnection);
    });
    // componentComplete is called only after every connection is made, so no phase change or
    // dialog request from the start is missed.
    state->componentComplete();
    // Only a warning on timeout: the caller's own checks then fail with the state as it stands,
    // which says more than a bare timeout would.
    if (!QTest::qWaitFor([state] { return state->staff()->status() != CounterStaff::Loading; }, 10000))
        qWarning("the dashboard is still loading");
    return dashboard;
}

bool CounterFlowTest::validate(StaffDashboardState& dashboard, const QString& token)
{
    // A token of the wrong length starts no check, so the wait ends at once and validate returns
    // true without any request having been sent.
    dashboard.tokenEdited(token);
    // The lambda captures the dashboard by reference, which is valid because qWaitFor returns
    // before validate does.
    return QTest::qWaitFor([&] { return !dashboard.validating(); }, 15000);
}

void CounterFlowTest::script(const QString& type, const QJsonObject& reply)
{
    // The reply is copied and given a "type" key naming the cloud action it is meant to answer.
    QJsonObject entry = reply;
    entry.insert("type", type);
    // A failed QVERIFY here returns only from this helper, but the test framework still records
    // the failure against the case.
    QVERIFY(m_stack.cloud().script(entry));
}

void CounterFlowTest::closeResults(StaffDashboardState& dashboard)
{
    // Closes by the ids kept in m_results, including ones that may already be closed.
    for (const ShownResult& result : std::as_const(m_results))
        dashboard.itemChecks()->closeResult(result.id);
}

// ---- Names and figures ----

void CounterFlowTest::staffInfo_data()
{
    // An empty map means the store document is not written, so the dashboard finds no store
    // record.
    QTest::addColumn<QVariantMap>("store"); // empty: no store record
    QTest::addColumn<QVariantMap>("staff"); // empty: no staff record
    QTest::addColumn<QString>("storeName");
    QTest::addColumn<QString>("staffName");
    QTest::addColumn<bool>("online");

    // Each row gives the two records and the names and online state expected; where a name is
    // missing the dashboard falls back to "Store" or "Staff", an online field that is absent
    // counts as online, one that is text counts as offline, and numeric names are shown as text
    // such as "42" and "1.5".
    QTest::newRow("both records") << QVariantMap{{"name", "Ikeja Till"}}
                                  << QVariantMap{{"name", "Chidi"}, {"online", true}} << "Ikeja Till"
                                  << "Chidi" << true;
    QTest::newRow("offline") << QVariantMap{{"name", "S"}} << QVariantMap{{"name", "Chidi"}, {"online", false}} << "S"
                             << "Chidi" << false;
    QTest::newRow("online missing shows online") << QVariantMap{{"name", "S"}} << QVariantMap{{"name", "Chidi"}} << "S"
                                                 << "Chidi" << true;
    QTest::newRow("online as text shows offline")
        << QVariantMap{{"name", "S"}} << QVariantMap{{"online", "true"}} << "S"
        << "Staff" << false;
    QTest::newRow("no staff record") << QVariantMap{{"name", "S"}} << QVariantMap{} << "S"
                                     << "Staff" << true;
    QTest::newRow("no store record") << QVariantMap{} << QVariantMap{{"name", "Chidi"}} << "Store"
                                     << "Chidi" << true;
    QTest::newRow("name as a number") << QVariantMap{{"name", qint64(42)}} << QVariantMap{{"name", 1.5}} << "42"
                                      << "1.5" << true;
}

void CounterFlowTest::staffInfo()
{
    QFETCH(QVariantMap, store);
    QFETCH(QVariantMap, staff);
    QFETCH(QString, storeName);
    QFETCH(QString, staffName);
    QFETCH(bool, online);

    // Each row gets its own store id from the first eight characters of the uid and the row's tag
    // with spaces turned into dashes, e.g. the tag "no staff record" gives "info-<8
    // chars>-no-staff-record", so records written for one row are never read by another.
    const QString storeId =
        QStringLiteral("info-%1-%2").arg(m_stack.uid().left(8)).arg(QTest::currentDataTag()).replace(' ', '-');
    // A record is written only when its map is non-empty, which is how a row leaves the document
    // missing.
    if (!store.isEmpty())
        QVERIFY(m_stack.writeDocument("stores/" + storeId, store));
    if (!staff.isEmpty())
        QVERIFY(m_stack.writeDocument(QStringLiteral("stores/%1/staff/%2").arg(storeId, m_stack.uid()), staff));

    // openDashboard waits until loading ends, so the names are final by the time it returns.
    auto dashboard = openDashboard(storeId);
    QVERIFY(dashboard->staff()->status() != CounterStaff::Loading);
    QCOMPARE(dashboard->staff()->storeName(), storeName);
    QCOMPARE(dashboard->staff()->staffName(), staffName);
    QCOMPARE(dashboard->staff()->status() == CounterStaff::Online, online);
    // A missing record is a normal case rather than an error, so no load error may be logged for
    // any row.
    QVERIFY(m_debug->linesStartingWith("LOAD STAFF ERROR: ").isEmpty());
}

void CounterFlowTest::noSignedInUser()
{
    // The signed-out state carries into the next case only until init signs in again.
    m_stack.auth().signOut();
    // With no user the dashboard still finishes loading, using the default names and zero figures.
    auto dashboard = openDashboard();
    QVERIFY(dashboard->staff()->status() != CounterStaff::Loading);
    QCOMPARE(dashboard->staff()->storeName(), QStringLiteral("Store"));
    QCOMPARE(dashboard->staff()->staffName(), QStringLiteral("Staff"));
    QCOMPARE(dashboard->figures()->earningsText(), QStringLiteral("₦0"));
    QCOMPARE(dashboard->figures()->itemsSoldText(), QStringLiteral("0"));

    // A token then meets an expired session, and nothing is sent.
    QCOMPARE(QString(), dashboard->statusMessage());
    // Ten characters is the length that starts a check; here it ends at once with the session
    // message, and the cloud receives nothing.
    dashboard->tokenEdited("ABCDEFGHJK");
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Staff session expired. Please sign in again."));
    QVERIFY(!dashboard->validating());
    QCOMPARE(m_stack.cloud().requests("validate_token").size(), 0);
}

void CounterFlowTest::figuresFollowTodaysSales()
{
    // A fresh store per run, so the purchases written below are the only ones the figures query
    // can see.
    const QString storeId = m_stack.newStore("Figures Store");
    QVERIFY(!storeId.isEmpty());
    const QDateTime now = QDateTime::currentDateTime();
    // One second after midnight is still today; p5 below uses one second before midnight, which is
    // yesterday.
    const QDateTime todayEarly = now.date().startOfDay().addSecs(1);
    const QString uid = m_stack.uid();
    // Each purchase defaults to a used sale by this staff member five seconds ago; the given
    // fields are inserted over those defaults, so a row can change any one of them.
    auto purchase = [&](const QString& id, const QVariantMap& fields) {
        QVariantMap record{{"token", id}, {"status", "used"}, {"staffId", uid}, {"usedAt", now.addSecs(-5)}};
        record.insert(fields);
        QVERIFY(m_stack.writeDocument(QStringLiteral("stores/%1/purchases/%2").arg(storeId, id), record));
    };
    // p1's items mix a quantity given as text, an item with no quantity, and an entry that is a
    // bare number rather than an item map.
    purchase("p1", {{"amount", qint64(1000)},
                    {"usedAt", todayEarly},
                    {"items", QVariantList{QVariantMap{{"qty", "3"}}, QVariantMap{{"name", "no qty"}}, qint64(9)}}});
    purchase("p2", {{"amount", qint64(2000)}});
    purchase("p3", {{"amount", qint64(150)}});
    // The amount "1200.5" is text and the quantity 2.0 is a double, so the figures must read both
    // numbers given as text and numbers that are not integers.
    purchase("p4", {{"amount", "1200.5"}, {"items", QVariantList{QVariantMap{{"qty", 2.0}}}}});
    // Not counted: yesterday's, another staff member's, and one not used.
    purchase("p5", {{"amount", qint64(9000)}, {"usedAt", now.date().startOfDay().addSecs(-1)}});
    purchase("p6", {{"amount", qint64(9000)}, {"staffId", "someone-else"}});
    purchase("p7", {{"amount", qint64(9000)}, {"status", "paid"}});

    // The figures come from a live query, so the first check waits for them to arrive rather than
    // reading them at once.
    auto dashboard = openDashboard(storeId);
    // 800 + 1800 + 0 + 1000.5; 3 + 1 + 1 items.
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->figures()->earningsText(), QStringLiteral("₦3,600.5"), 10000);
    QCOMPARE(dashboard->figures()->itemsSoldText(), QStringLiteral("5"));
    QVERIFY(!dashboard->figures()->failed());

    // A sale completed while the dashboard is shown appears by itself.
    purchase("p8", {{"amount", qint64(1200)}, {"items", QVariantList{QVariantMap{{"qty", qint64(4)}}}}});
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->figures()->earningsText(), QStringLiteral("₦4,600.5"), 10000);
    QCOMPARE(dashboard->figures()->itemsSoldText(), QStringLiteral("9"));
}

void CounterFlowTest::figuresShowErrWhenTheQueryFails()
{
    // A Firestore that refuses every read; the store and staff reads fail with it. (One that cannot
    // be reached is not a failure of the live query: its stream waits and tries again.)
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    // Without the emulator's endpoints in the environment this case cannot build its own app, so
    // it fails here.
    QVERIFY(endpoints);
    // A separate project id, so its deny-all rules leave the shared stack's project untouched.
    const QString refusing = QStringLiteral("demo-brevlo-counter-refusing");
    // Sets the project's rules, with %1 replaced by true to allow every read and write or by false
    // to refuse them all; returns whether the rules were applied.
    auto allowEverything = [&](bool allowed) {
        return EmulatorAdmin(*endpoints)
            .setFirestoreRules(refusing, QStringLiteral(R"(rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    match /{document=**} {
      allow read, write: if %1;
    }
  }
})")
                                             .arg(allowed ? "true" : "false"));
    };
    QVERIFY(allowEverything(false));
    QNetworkAccessManager network;
    // A second app and Firestore client on the refusing project, signed in through the stack's own
    // auth object.
    firebase::FirebaseApp app(&network, *endpoints);
    QVERIFY(app.initializeApp({"k", "1:1:web:1", "1", refusing, {}, {}, {}}).ok());
    firebase::Firestore firestore(&app, &m_stack.auth());
    AppSettings settings = AppSettings::fromJson({});
    settings.applyEnvironment();
    // The dashboard reaches Firestore through the installed AppServices, so installing one built
    // on the refusing client is what makes its reads fail.
    AppServices::install(std::make_unique<AppServices>(settings, &m_stack.auth(), &firestore));

    {
        auto dashboard = openDashboard();
        QTRY_COMPARE_WITH_TIMEOUT(dashboard->figures()->earningsText(), QStringLiteral("ERR"), 10000);
        QCOMPARE(dashboard->figures()->itemsSoldText(), QStringLiteral("ERR"));
        QVERIFY(dashboard->figures()->failed());
        QVERIFY(!dashboard->figures()->current());
        // The store and staff reads fail too, yet the names fall back to their defaults and the
        // staff shows as online; only one LOAD STAFF ERROR line is written.
        QCOMPARE(dashboard->staff()->storeName(), QStringLiteral("Store"));
        QCOMPARE(dashboard->staff()->staffName(), QStringLiteral("Staff"));
        QCOMPARE(dashboard->staff()->status(), CounterStaff::Online);
        QCOMPARE(m_debug->linesStartingWith("LOAD STAFF ERROR: ").size(), 1);

        // Reads allowed again: the query is made again by itself and the mark goes.
        QVERIFY(allowEverything(true));
        // The wait is three retry periods, so at least one retry falls after the rules are allowed
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->figures()->current(), 3 * TodaysFigures::kRetryMs);
        QCOMPARE(dashboard->figures()->earningsText(), QStringLiteral("₦0"));
        QVERIFY(!dashboard->figures()->failed());
    }
    // Puts back services built on the stack's own Firestore, so the cases after this one read from
    // the shared project again.
    AppServices::install(std::make_unique<AppServices>(settings, &m_stack.auth(), &m_stack.firestore()));
}

// ---- Purchase token ----

void CounterFlowTest::tokenFieldStartsValidations()
{
    auto dashboard = openDashboard();
    // The 400 ms delay keeps the check running long enough for the edits below to arrive while it
    // is still in flight.
    script("validate_token",
           {{"status", 200}, {"body", R"({"success":false,"message":"Store closed"})"}, {"delayMs", 400}});

    dashboard->tokenEdited("ABCDEFGHJ"); // nine
    dashboard->tokenEdited("ABCDEFGHJKL"); // eleven
    QVERIFY(!dashboard->validating());
    // The token is checked after trimming, and the body sent below shows it in capitals, so
    // lower-case input is accepted.
    dashboard->tokenEdited("  abcdefghjk \n"); // ten once trimmed
    QVERIFY(dashboard->validating());
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("⏳ Checking purchase..."));
    // An edit that arrives while a check runs starts nothing, so the recorded count below stays at
    // one.
    dashboard->tokenEdited("ABCDEFGHJX"); // while one runs: nothing
    QTRY_VERIFY_WITH_TIMEOUT(!dashboard->validating(), 10000);
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("Store closed"));

    const QJsonArray sent = m_stack.cloud().requests("validate_token");
    QCOMPARE(sent.size(), 1);
    // The body's exact text, key order included, is compared, with the store id and uid filled in.
    QCOMPARE(sent[0].toObject().value("body").toString(),
             QStringLiteral(R"({"type":"validate_token","storeId":"%1","token":"ABCDEFGHJK","staffUid":"%2"})")
                 .arg(m_stack.storeId(), m_stack.uid()));

    // Deleting back to ten characters starts a new validation.
    script("validate_token", {{"status", 200}, {"body", R"({"success":false})"}});
    dashboard->tokenEdited("ABCDEFGHJK");
    QTRY_VERIFY_WITH_TIMEOUT(!dashboard->validating(), 10000);
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Purchase cannot be verified"));
    QCOMPARE(m_stack.cloud().requests("validate_token").size(), 2);
}

void CounterFlowTest::validationAttempts_data()
{
    // An empty list of replies would be answered entirely by the cloud's own replies.
    QTest::addColumn<QJsonArray>("replies"); // scripted, in order; fewer than three: the cloud's own after them
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("attempts");
    // The single entry "*" means only the number of lines is checked, not their text.
    QTest::addColumn<QStringList>("attemptErrors"); // the "VALIDATE ATTEMPT ERROR => " lines

    // Builds a scripted reply with the given HTTP status and raw body text.
    auto reply = [](int status, const char* text) { return QJsonObject{{"status", status}, {"body", text}}; };
    const QJsonObject invalid = reply(200, R"({"success":false,"message":"Invalid Token"})");
    // A message saying the token is invalid is retried whatever its case or extra words, and after
    // three such replies the generic failure text is shown.
    QTest::newRow("invalid token three times")
        << QJsonArray{invalid, reply(403, R"({"success":false,"message":"INVALID TOKEN"})"),
                      reply(200, R"({"success":false,"message":"invalid token, try again"})")}
        << "❌ Unable to verify purchase" << 3 << QStringList{};
    // Any other refusal message ends the check after one attempt and is shown as given.
    QTest::newRow("another message is shown at once")
        << QJsonArray{reply(200, R"({"success":false,"message":"This purchase has already been used"})")}
        << "This purchase has already been used" << 1 << QStringList{};
    QTest::newRow("no message") << QJsonArray{reply(200, R"({"success":false,"error":"x"})")}
                                << "❌ Purchase cannot be verified" << 1 << QStringList{};
    // A success field that is the text "true" rather than the boolean counts as a refusal, so its
    // message is shown.
    QTest::newRow("success not the boolean true")
        << QJsonArray{reply(200, R"({"success":"true","message":"Token is valid"})")} << "Token is valid" << 1
        << QStringList{};
    // A body that is not JSON, a JSON array, and a message that is not text each count as
    // malformed and are retried, each writing its own attempt error line.
    QTest::newRow("malformed replies are retried")
        << QJsonArray{reply(200, "<html>busy</html>"), reply(200, "[1,2]"),
                      reply(200, R"({"success":false,"message":42})")}
        << "❌ Unable to verify purchase" << 3
        << QStringList{"Invalid server response", "Invalid server response", "the reply's message is not a text"};
    // Replies with status 500 and 502 and a dropped connection are all retried; only the dropped
    // one writes an attempt error line, since the others arrived with a status.
    QTest::newRow("server errors and a dropped connection are retried")
        << QJsonArray{reply(500, R"({"success":true})"), QJsonObject{{"drop", true}}, reply(502, "Bad gateway")}
        << "❌ Unable to verify purchase" << 3 << QStringList{"*"};
    // An empty item list, and data that is an array rather than an object, both end with the
    // no-items message after one attempt.
    QTest::newRow("no items") << QJsonArray{reply(200, R"({"success":true,"data":{"items":[]}})")}
                              << "❌ This purchase has no items" << 1 << QStringList{};
    QTest::newRow("no data") << QJsonArray{reply(200, R"({"success":true,"data":[{"items":[{"qty":1}]}]})")}
                             << "❌ This purchase has no items" << 1 << QStringList{};
    // An item list holding a number ends the check with the network error after one attempt, and
    // one VALIDATION ERROR line.
    QTest::newRow("an item that is not an object")
        << QJsonArray{reply(200, R"({"success":true,"data":{"items":[{"name":"A"},5],"verificationSessionId":"S"}})")}
        << "❌ Network error" << 1 << QStringList{};
}

void CounterFlowTest::validationAttempts()
{
    QFETCH(QJsonArray, replies);
    QFETCH(QString, status);
    QFETCH(int, attempts);
    QFETCH(QStringList, attemptErrors);

    // The replies are queued before the dashboard opens, so every attempt of the check meets them
    // in order.
    for (const QJsonValue reply : replies)
        script("validate_token", reply.toObject());
    auto dashboard = openDashboard();
    QElapsedTimer clock;
    clock.start();
    // Any ten-character token will do: the scripted replies decide the outcome, not the purchase
    // records.
    QVERIFY(validate(*dashboard, "K7M2Q9X4TA"));
    const qint64 tookMs = clock.elapsed();

    QCOMPARE(dashboard->statusMessage(), status);
    QVERIFY(!dashboard->hasPendingPurchase());
    const QJsonArray sent = m_stack.cloud().requests("validate_token");
    // The cloud records every request, so its count is the number of attempts the dashboard made.
    QCOMPARE(sent.size(), qsizetype(attempts));
    if (attempts == 3) {
        // 700 ms between attempts, and after the last one before giving up.
        for (int i = 1; i < 3; ++i)
            QVERIFY(sent[i]["time"].toInteger() - sent[i - 1]["time"].toInteger() >= 700);
        // Two gaps of 700 ms between attempts plus a 700 ms wait after the third makes 2100 ms at
        // the least.
        QVERIFY(tookMs >= 2100);
    }
    const QStringList errors = m_debug->linesStartingWith("VALIDATE ATTEMPT ERROR => ");
    if (attemptErrors == QStringList{"*"}) {
        QCOMPARE(errors.size(), 1); // the dropped connection; the others had a status
    } else {
        QStringList expected;
        for (const QString& error : attemptErrors)
            expected.append("VALIDATE ATTEMPT ERROR => " + error);
        QCOMPARE(errors, expected);
    }
    // Every reply that came is written out.
    QCOMPARE(m_debug->linesStartingWith("VALIDATE STATUS => ").size(),
             qsizetype(attempts) - (attemptErrors == QStringList{"*"} ? 1 : 0));
    if (status == "❌ Network error")
        QCOMPARE(m_debug->linesStartingWith("VALIDATION ERROR => ").size(), 1);
}

void CounterFlowTest::validatedPurchaseOpensTheDialog()
{
    // Two items with quantities 2 and 1, so three units need scanning.
    const QString token = m_stack.addPurchase(
        {CounterStack::item("Milk", "6151234500034", 2), CounterStack::item("Rice 5kg", "6151234500010", 1)});
    QVERIFY(!token.isEmpty());
    auto dashboard = openDashboard();
    // The spy is made before the check, so the single focus release it records is the one the
    // validated purchase causes.
    QSignalSpy focusReleased(dashboard.get(), &StaffDashboardState::tokenFocusReleaseRequested);
    // The token is sent in lower case to show that a real purchase is found that way too.
    QVERIFY(validate(*dashboard, token.toLower()));

    QCOMPARE(dashboard->statusMessage(), QStringLiteral("🔍 Verify every purchased item"));
    QVERIFY(dashboard->hasPendingPurchase());
    QCOMPARE(m_verificationOpens, 1);
    QVERIFY(dashboard->verificationOpen());
    QCOMPARE(focusReleased.size(), 1);
    // Working from the dialog's opening until the first item reply.
    QVERIFY(m_workingWhileOpening);
    QVERIFY(dashboard->working());
    QCOMPARE(m_debug->linesStartingWith("VALIDATE STATUS => "), QStringList{"VALIDATE STATUS => 200"});
    QCOMPARE(m_debug->linesStartingWith("VALIDATE BODY => ").size(), 1);

    // The pending purchase keeps the validated reply as JSON; the reference and total checked
    // below are the values the local cloud returns for this token.
    const auto& pending = dashboard->pendingPurchase()->json();
    QCOMPARE(QString::fromStdString(pending["token"].get<std::string>()), token);
    QCOMPARE(QString::fromStdString(pending["reference"].get<std::string>()), "REF-" + token);
    QCOMPARE(pending["total"].get<qint64>(), qint64(5000));
    // A session id must be present, since every later item check and the completion send it.
    QVERIFY(verificationSessionId(pending).has_value());
    QCOMPARE(dashboard->summaryScanned(), qint64(0));
    // Required is the sum of the item quantities, 2 + 1 = 3, and nothing has been scanned yet.
    QCOMPARE(dashboard->summaryRequired(), qint64(3));
}

void CounterFlowTest::failureBeforeTheDialogLeavesTheCounterReady()
{
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "111", 1)});
    auto dashboard = openDashboard();
    // With the fake view not confirming the dialog, the expected result is the network error, one
    // VALIDATION ERROR line and no pending purchase, with the counter no longer working.
    m_dialogOpens = false;
    QVERIFY(validate(*dashboard, token));
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Network error"));
    QCOMPARE(m_debug->linesStartingWith("VALIDATION ERROR => ").size(), 1);
    QVERIFY(!dashboard->hasPendingPurchase());
    QVERIFY(!dashboard->working());

    // The next shopper's token goes through.
    m_dialogOpens = true;
    const QString next = m_stack.addPurchase({CounterStack::item("Bread", "222", 1)});
    QVERIFY(validate(*dashboard, next));
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("🔍 Verify every purchased item"));
    QVERIFY(dashboard->hasPendingPurchase());
}

void CounterFlowTest::scannerTakesCodesOnlyWhileIdle()
{
    // A bare window is enough to receive the key events.
    QWindow window;
    auto dashboard = openDashboard();
    QSignalSpy tokenSet(dashboard.get(), &StaffDashboardState::tokenTextSetRequested);
    // Sends each character as a key press whose key code is its upper-case character code, then a
    // Return, the way a keyboard scanner types a code.
    auto scan = [&window](const QString& code) {
        for (const QChar character : code) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key(character.toUpper().unicode()), Qt::NoModifier, character);
            QCoreApplication::sendEvent(&window, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(&window, &enter);
    };

    // While the token field has the focus, the field takes the keys itself.
    dashboard->tokenEntry()->setProperty("fieldHasFocus", true);
    scan("zzzzzzzzzz");
    QCOMPARE(tokenSet.size(), 0);
    dashboard->tokenEntry()->setProperty("fieldHasFocus", false);

    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "111", 1)});
    // The first four characters are sent in lower case with a space after them; the token text
    // request below carries the token in its original form, without the space.
    scan(token.left(4).toLower() + " " + token.mid(4));
    QCOMPARE(tokenSet.size(), 1);
    QCOMPARE(tokenSet[0][0].toString(), token);
    QTRY_VERIFY_WITH_TIMEOUT(dashboard->hasPendingPurchase(), 10000);
    const QJsonArray sent = m_stack.cloud().requests("validate_token");
    QCOMPARE(sent.size(), 1);
    // The scanned token alone starts the check, through the request sent to the cloud.
    QCOMPARE(body(sent[0])["token"].toString(), token);

    // While a purchase is pending the scanner takes nothing: the dialog's field does.
    scan("ABCDEFGHJK");
    QCOMPARE(tokenSet.size(), 1);
    QCOMPARE(m_stack.cloud().requests("validate_token").size(), 1);
}

// ---- Item verification ----

void CounterFlowTest::queueRunsTenAtTheServerInScanOrder()
{
    // 25 units over three items, scanned one by one.
    const QString token =
        m_stack.addPurchase({CounterStack::item("Rice", "1001", 10), CounterStack::item("Oil", "1002", 10),
                             CounterStack::item("Milk", "1003", 5)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    QVERIFY(dashboard->hasPendingPurchase());

    // Ten units of the first code, ten of the second and five of the third, one per scan.
    QStringList scanned;
    for (int i = 0; i < 25; ++i)
        scanned.append(i < 10 ? "1001" : i < 20 ? "1002" : "1003");
    // Rotating by three starts the order with seven scans of 1001, then ten of 1002, five of 1003,
    // and the last three of 1001, so the codes are neither grouped nor sorted.
    std::rotate(scanned.begin(), scanned.begin() + 3, scanned.end()); // mixed, not grouped
    // Each request, in the order it arrives, waits longer than the one before, so that they
    // finish one at a time and the next code starts in the freed place. The first delay leaves
    // room for ten connections to open on a slow, busy two-core machine.
    QList<qint64> delays;
    // Delays run from 2000 ms for the first request to 2960 ms for the 25th, so a later request is
    // always held longer than the one before it.
    for (int i = 0; i < 25; ++i) {
        delays.append(2000 + 40 * i);
        script("items_validation", {{"delayMs", delays.last()}});
    }

    // The completion stays in flight while the hand-over is looked at.
    script("complete_items_validation", {{"delayMs", 3000}});
    QSignalSpy handedOver(dashboard.get(), &StaffDashboardState::saleCompletionStarted);
    int revisionAtHandOver = -1;
    QString statusAtHandOver;
    // Saves the scan revision and status at the instant the hand-over signal is emitted.
    connect(dashboard.get(), &StaffDashboardState::saleCompletionStarted, this, [&] {
        revisionAtHandOver = dashboard->scanRevision();
        statusAtHandOver = dashboard->statusMessage();
    });
    // All 25 codes are queued at once; the queue itself decides how many go to the server
    // together.
    for (const QString& code : std::as_const(scanned))
        dashboard->itemChecks()->enqueue(code);

    QTRY_COMPARE_WITH_TIMEOUT(handedOver.size(), 1, 30000);
    // The revision counts handled replies, so 25 here means every item reply was handled before
    // the completion started.
    QCOMPARE(revisionAtHandOver, 25); // every reply handled first
    const QJsonArray sent = m_stack.cloud().requests("items_validation");
    QCOMPARE(sent.size(), qsizetype(25));

    QList<qint64> arrived;
    QStringList order;
    for (const QJsonValue request : sent) {
        arrived.append(request["time"].toInteger());
        order.append(body(request)["barcode"].toString());
    }
    // Ten at once: all ten arrive before the first of them can have been answered.
    QVERIFY2(arrived[9] - arrived[0] < delays[0], qPrintable(QString::number(arrived[9] - arrived[0])));
    // Never more: when a later one arrives, at most nine of those before it are surely running.
    for (int i = 10; i < 25; ++i) {
        // Counts the earlier requests whose arrival plus delay lies after this one's arrival,
        // which must still be running; nine at most means this request never made an eleventh.
        int running = 0;
        for (int j = 0; j < i; ++j)
            running += arrived[j] + delays[j] > arrived[i] ? 1 : 0;
        QVERIFY2(running <= 9, qPrintable(QStringLiteral("request %1 found %2 running").arg(i).arg(running)));
    }
    // The first ten are the first ten scanned; the rest come in scan order.
    QStringList firstTen = order.mid(0, 10);
    QStringList scannedTen = scanned.mid(0, 10);
    // The first ten may arrive in any order among themselves, so both lists are sorted before
    // comparing.
    firstTen.sort();
    scannedTen.sort();
    QCOMPARE(firstTen, scannedTen);
    // From the eleventh on, requests go out in exactly the order scanned.
    QCOMPARE(order.mid(10), scanned.mid(10));

    // The counts are the backend's: every item reached its quantity.
    QCOMPARE(dashboard->summaryScanned(), qint64(25));
    QCOMPARE(dashboard->summaryRequired(), qint64(25));
    const VerificationProgress progress = dashboard->pendingPurchase()->progress();
    QVERIFY(progress.allVerified());
    // The third row is the third item, whose scanned count is its quantity, 5.
    QCOMPARE(progress.rows[2].toMap()["scanned"].toLongLong(), qint64(5));
    QCOMPARE(statusAtHandOver, QStringLiteral("✅ All items verified"));
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("⏳ Completing sale..."));
    // No result dialog is raised while every scan is accepted.
    QVERIFY(m_results.isEmpty());

    // Codes after the hand-over are dropped.
    dashboard->itemChecks()->enqueue("1001");
    // No request may appear within 200 ms, so qWaitFor must give up and return false.
    QVERIFY(!QTest::qWaitFor([&] { return m_stack.cloud().requests("items_validation").size() > 25; }, 200));
    QCOMPARE(m_stack.cloud().requests("items_validation").size(), qsizetype(25));
    QCOMPARE(handedOver.size(), 1);
}

void CounterFlowTest::itemResults()
{
    const QString token = m_stack.addPurchase(
        {CounterStack::item("Milk", "6151234500034", 1), CounterStack::item("Rice", "6151234500010", 2)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    // The session id from validation is what the item request body must carry.
    const QString session = *dashboard->pendingPurchase()->sessionId();
    QSignalSpy revisions(dashboard.get(), &StaffDashboardState::scanRevisionChanged);

    // Accepted by name: one of one.
    dashboard->itemChecks()->enqueue(" milk ");
    QTRY_COMPARE_WITH_TIMEOUT(revisions.size(), 1, 10000);
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("✅ Milk verified"));
    QCOMPARE(
        m_stack.cloud().requests("items_validation")[0].toObject().value("body").toString(),
        QStringLiteral(
            R"({"type":"items_validation","storeId":"%1","staffUid":"%2","verificationSessionId":"%3","barcode":"MILK","productName":"MILK"})")
            .arg(m_stack.storeId(), m_stack.uid(), session));
    QCOMPARE(m_debug->linesStartingWith("ITEM VALIDATION STATUS => "), QStringList{"ITEM VALIDATION STATUS => 200"});

    // Scanned again: refused, and it matches an item.
    dashboard->itemChecks()->enqueue("6151234500034");
    QTRY_COMPARE_WITH_TIMEOUT(m_results.size(), 1, 10000);
    QCOMPARE(m_results[0].dialog["title"].toString(), QStringLiteral("Milk ALREADY VERIFIED"));
    QCOMPARE(m_results[0].dialog["message"].toString(), QStringLiteral("Item already fully verified"));
    QCOMPARE(m_results[0].dialog["itemName"].toString(), QStringLiteral("Milk"));
    QCOMPARE(m_results[0].dialog["quantity"].toLongLong(), qint64(1));
    QCOMPARE(m_results[0].dialog["requiredQuantity"].toLongLong(), qint64(1));
    QCOMPARE(m_results[0].dialog["code"].toString(), QStringLiteral("6151234500034"));
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("Item already fully verified"));

    // Not part of the purchase.
    dashboard->itemChecks()->enqueue("999");
    QTRY_COMPARE_WITH_TIMEOUT(m_results.size(), 2, 10000);
    QCOMPARE(m_results[1].dialog["title"].toString(), QStringLiteral("NOT VERIFIED"));
    QVERIFY(!m_results[1].dialog.contains("quantity"));

    // The server fails: nothing changes, the staff member scans again.
    script("items_validation", {{"status", 500}, {"body", R"({"success":true,"verified":true})"}});
    dashboard->itemChecks()->enqueue("6151234500010");
    QTRY_COMPARE_WITH_TIMEOUT(m_results.size(), 3, 10000);
    QCOMPARE(m_results[2].dialog["title"].toString(), QStringLiteral("VALIDATION ERROR"));
    QCOMPARE(m_results[2].dialog["message"].toString(),
             QStringLiteral("Unable to verify this item with the server.\n\nPlease try scanning it again."));
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Unable to verify item"));
    QCOMPARE(m_debug->linesStartingWith("ITEM VALIDATION ERROR => "),
             QStringList{"ITEM VALIDATION ERROR => Server returned 500"});
    QCOMPARE(dashboard->summaryScanned(), qint64(1));

    // A reply with fewer scans than shown replaces the count.
    script(
        "items_validation",
        {{"status", 200},
         {"body",
          R"({"success":true,"verified":true,"data":{"itemName":"Milk","scannedQty":0,"requiredQty":1,"allItemsVerified":false}})"}});
    // The reply's scannedQty of 0 replaces the displayed count of 1, so the count can go down as
    // well as up.
    dashboard->itemChecks()->enqueue("MILK");
    QTRY_COMPARE_WITH_TIMEOUT(revisions.size(), 2, 10000);
    QCOMPARE(dashboard->summaryScanned(), qint64(0));
    QVERIFY(!dashboard->working());
}

void CounterFlowTest::completionWaitsForOpenResultDialogs()
{
    const QString token =
        m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1), CounterStack::item("Rice", "RICE-1", 1)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    // Result dialogs are held open from here so the hand-over can be seen to wait for them.
    m_closeResultsAtOnce = false;
    QSignalSpy handedOver(dashboard.get(), &StaffDashboardState::saleCompletionStarted);
    QSignalSpy revisions(dashboard.get(), &StaffDashboardState::scanRevisionChanged);

    dashboard->itemChecks()->enqueue("MILK-1");
    // Queued straight after the first code; its refusal opens the one held dialog.
    dashboard->itemChecks()->enqueue("NOT-HERE");
    QTRY_COMPARE_WITH_TIMEOUT(m_results.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(revisions.size(), 1, 10000);
    dashboard->itemChecks()->enqueue("RICE-1");
    QTRY_COMPARE_WITH_TIMEOUT(revisions.size(), 2, 10000);
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("✅ All items verified"));
    // Every item is verified, yet nothing is handed over in 300 ms while the refusal's dialog
    // stays open.
    QVERIFY(!handedOver.wait(300)); // the refusal's dialog is still open

    closeResults(*dashboard);
    QTRY_COMPARE(handedOver.size(), 1);
    // Closing the dialogs hands over exactly once; no second hand-over follows within 200 ms.
    QVERIFY(!handedOver.wait(200));
}

void CounterFlowTest::purchaseWithoutSessionShowsVerificationError()
{
    // The session id is only spaces, which the dashboard treats as missing.
    script("validate_token",
           {{"status", 200},
            {"body", R"({"success":true,"data":{"items":[{"name":"Milk","qty":1}],"verificationSessionId":"  "}})"}});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, "ABCDEFGHJK"));
    QVERIFY(dashboard->hasPendingPurchase());
    const QString statusBefore = dashboard->statusMessage();

    // The check fails locally: a result dialog with the scanned code, an unchanged status line,
    // and no item request sent.
    dashboard->itemChecks()->enqueue("MILK");
    QTRY_COMPARE(m_results.size(), 1);
    QCOMPARE(m_results[0].dialog["title"].toString(), QStringLiteral("VERIFICATION ERROR"));
    QCOMPARE(m_results[0].dialog["message"].toString(),
             QStringLiteral("This purchase does not have a valid verification session."));
    QCOMPARE(m_results[0].dialog["code"].toString(), QStringLiteral("MILK"));
    QCOMPARE(dashboard->statusMessage(), statusBefore);
    QCOMPARE(m_stack.cloud().requests("items_validation").size(), 0);
}

// ---- Sale completion ----

namespace {

// The exact message the failed-completion dialog must show.
const QString kNotCompletedMessage = QStringLiteral("All items were verified, but the sale could not be completed.\n\n"
                                                    "Please do not rescan the items. Try completing the sale again.");

// The drop folder the installed settings name; exports must land inside it.
QString dropFolder()
{
    return AppServices::instance().settings().tallyvaneDropFolder;
}

// A complete export block; folder is where it puts the file.
QJsonObject exportBlock(const QString& folder, const QString& name)
{
    // Paths are built from folder and name, so a test can point the export at any folder,
    // including ones outside the drop folder.
    return {{"transactionId", "T-" + name},
            {"csvContent", "id,total\nT-" + name + ",200\n"},
            {"targetDirectoryPath", folder},
            {"timestamp", "20260105T090700"},
            {"baseFileName", name},
            {"tempFileName", name + ".tmp"},
            {"fileName", name + ".csv"},
            {"tempFilePath", folder + "/" + name + ".tmp"},
            {"csvFilePath", folder + "/" + name + ".csv"}};
}

// Compact JSON text, to be used as the raw body of a scripted reply.
QString replyBody(const QJsonObject& reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

} // namespace

std::unique_ptr<StaffDashboardState> CounterFlowTest::verifyWholePurchase()
{
    // Returns null on any failed step, so a caller only needs QVERIFY(dashboard).
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1)});
    auto dashboard = openDashboard();
    if (!validate(*dashboard, token) || !dashboard->hasPendingPurchase())
        return nullptr;
    dashboard->itemChecks()->enqueue("MILK-1");
    // The completion is complete once either its status line or its error line is written; the
    // wait is up to 15 s.
    if (!QTest::qWaitFor(
            [this] {
                return !m_debug->linesStartingWith("COMPLETE SALE STATUS => ").isEmpty() ||
                       !m_debug->linesStartingWith("COMPLETE SALE ERROR => ").isEmpty();
            },
            15000))
        return nullptr;
    return dashboard;
}

void CounterFlowTest::completionOutcomes_data()
{
    // Each reply is scripted for complete_items_validation only; an empty object leaves the answer
    // to the cloud itself.
    QTest::addColumn<QJsonObject>("reply"); // scripted; empty: the local cloud's own
    QTest::addColumn<QString>("status"); // the status line afterwards
    QTest::addColumn<QString>("exportLine"); // the export's debug line; empty for a failure
    QTest::addColumn<QString>("savedFile"); // a file the export must leave; empty: none
    QTest::addColumn<QString>("absentFolder"); // a folder the export must not create
    QTest::addColumn<QString>("notice"); // how the export notice starts; empty: none

    const QString completed = QStringLiteral("✅ Sale completed successfully");
    const QString notInBackOffice = QStringLiteral("This sale is not in the back office yet: ");
    // A sub-folder of the drop folder that the rows write into.
    const QString inside = dropFolder() + "/flow-test";
    // A folder in the system's temporary directory, outside the drop folder, where no export may
    // be written.
    const QString hostile = QDir::tempPath() + "/brevlo-hostile-export";
    // A block complete except for its timestamp, which must be enough for the export to be
    // skipped.
    QJsonObject withoutTimestamp = exportBlock(inside + "/no-timestamp", "no-timestamp");
    withoutTimestamp.remove("timestamp");

    // The cloud's own reply; its file path is known only after the sale, so it is checked later
    // from the logged body.
    QTest::newRow("the local cloud's receipt and export") << QJsonObject() << completed << "Tallyvane CSV saved: "
                                                          << ""
                                                          << ""
                                                          << "";
    // A sale completes without export data, and the notice says the back office lacks it.
    QTest::newRow("no export block") << QJsonObject{{"status", 200},
                                                    {"body", R"({"success":true,"data":{"reference":"R-1"}})"}}
                                     << completed << "Tallyvane export data was not returned by the backend."
                                     << ""
                                     << "" << notInBackOffice + "the backend sent no export data.";
    QTest::newRow("export without timestamp")
        << QJsonObject{{"status", 200}, {"body", replyBody({{"success", true}, {"tallyvaneExport", withoutTimestamp}})}}
        << completed << "Tallyvane export skipped: incomplete backend export data."
        << "" << inside + "/no-timestamp" << notInBackOffice + "the backend's export data is incomplete.";
    // A target folder that does not yet exist inside the drop folder is created, and the file is
    // saved there.
    QTest::newRow("export in a new folder inside the drop folder")
        << QJsonObject{{"status", 200},
                       {"body", replyBody({{"success", true},
                                           {"tallyvaneExport", exportBlock(inside + "/new/deeper", "nested")}})}}
        << completed << "Tallyvane CSV saved: " << inside + "/new/deeper/nested.csv"
        << ""
        << "";
    // A target outside the drop folder is skipped and never created.
    QTest::newRow("export outside the drop folder")
        << QJsonObject{{"status", 200},
                       {"body", replyBody({{"success", true}, {"tallyvaneExport", exportBlock(hostile, "hostile")}})}}
        << completed << "Tallyvane export skipped: "
        << "" << hostile << notInBackOffice;
    // A path that climbs out of the drop folder through ".." is skipped in the same way, even
    // though its text begins inside it.
    QTest::newRow("export climbing out with ..")
        << QJsonObject{{"status", 200},
                       {"body", replyBody({{"success", true},
                                           {"tallyvaneExport", exportBlock(inside + "/../../escape", "escape")}})}}
        << completed << "Tallyvane export skipped: "
        << "" << inside + "/../../escape" << notInBackOffice;
    // The failure rows set an empty export line, which is what sends completionOutcomes down its
    // failure branch.
    QTest::newRow("status 500") << QJsonObject{{"status", 500}, {"body", R"({"success":true})"}}
                                << "❌ Completion failed: 500"
                                << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("not JSON") << QJsonObject{{"status", 200}, {"body", "<html>busy</html>"}}
                              << "❌ Invalid completion response"
                              << ""
                              << ""
                              << ""
                              << "";
    QTest::newRow("refused with a message")
        << QJsonObject{{"status", 200}, {"body", R"({"success":false,"message":"Session expired"})"}}
        << "❌ Session expired"
        << ""
        << ""
        << ""
        << "";
    QTest::newRow("refused with a message that names an exception")
        << QJsonObject{{"status", 200}, {"body", R"({"success":false,"message":"Exception: till locked"})"}}
        << "❌ Exception: till locked"
        << ""
        << ""
        << ""
        << "";
    // A success field that is the text "true" counts as a refusal, and with no message the
    // standard text is shown.
    QTest::newRow("refused without a message")
        << QJsonObject{{"status", 200}, {"body", R"({"success":"true"})"}} << "❌ Sale could not be completed"
        << ""
        << ""
        << ""
        << "";
}

void CounterFlowTest::completionOutcomes()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, status);
    QFETCH(QString, exportLine);
    QFETCH(QString, savedFile);
    QFETCH(QString, absentFolder);
    QFETCH(QString, notice);
    // The export rules depend on a configured drop folder, so a missing one fails every row here.
    QVERIFY(!dropFolder().isEmpty());
    // A file or folder left by an earlier run would let the checks pass without this run's export,
    // so both are removed first.
    if (!savedFile.isEmpty())
        QFile::remove(savedFile);
    if (!absentFolder.isEmpty())
        QDir(absentFolder).removeRecursively();
    if (!reply.isEmpty())
        script("complete_items_validation", reply);

    auto dashboard = verifyWholePurchase();
    QVERIFY(dashboard);
    const auto posted = m_stack.cloud().requests("complete_items_validation");
    QCOMPARE(posted.size(), 1);
    // QJsonObject::keys returns its keys sorted, so the body must hold exactly these four.
    QCOMPARE(body(posted[0]).keys(), (QStringList{"staffUid", "storeId", "type", "verificationSessionId"}));
    QCOMPARE(body(posted[0]).value("staffUid").toString(), m_stack.uid());
    QCOMPARE(m_debug->linesStartingWith("COMPLETE SALE BODY => ").size(), 1);
    QCOMPARE(dashboard->statusMessage(), status);
    QVERIFY(!dashboard->working());

    // An empty export line marks a failure row.
    if (exportLine.isEmpty()) {
        // Failed: the purchase and its dialog stay; the result dialog says so.
        QCOMPARE(m_debug->linesStartingWith("COMPLETE SALE ERROR => ").size(), 1);
        QVERIFY(dashboard->hasPendingPurchase());
        QCOMPARE(m_verificationCloses, 0);
        QTRY_COMPARE(m_results.size(), 1);
        QCOMPARE(m_results[0].dialog["title"].toString(), QStringLiteral("SALE NOT COMPLETED"));
        QCOMPARE(m_results[0].dialog["message"].toString(), kNotCompletedMessage);
        QCOMPARE(m_results[0].dialog["code"].toString(), QString());
        // The retry is offered only after the failure's result dialog has closed, which the fake
        // view does through a queued call, hence the wait.
        QTRY_VERIFY(dashboard->canRetryCompletion());
        QCOMPARE(m_saleCompleteDialogs, 0);
        return;
    }
    QVERIFY(!dashboard->hasPendingPurchase());
    QCOMPARE(m_verificationCloses, 1);
    // The sale-complete dialog comes either way, since no receipt printer is set up on this
    // machine.
    QTRY_COMPARE(m_saleCompleteDialogs, 1); // printed or not: no printer here
    QCOMPARE(dashboard->receipt()->problem(),
             QStringLiteral("No receipt printer is set up. Choose one under Printer."));
    // The export runs on the thread pool, so its line may come after the status, hence the
    // ten-second wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_debug->linesStartingWith(exportLine).size(), 1, 10000);
    QVERIFY(!dashboard->canRetryCompletion());
    // The notice comes after the export's end, and stays until the next sale.
    if (notice.isEmpty()) {
        // With nothing to report, the notice must stay empty for 100 ms.
        QVERIFY(!QTest::qWaitFor([&] { return !dashboard->exportNotice().isEmpty(); }, 100));
    } else {
        QTRY_VERIFY2(dashboard->exportNotice().startsWith(notice), qPrintable(dashboard->exportNotice()));
        QVERIFY(dashboard->exportNotice().endsWith(u'.'));
        // The next validated token clears the notice.
        QVERIFY(validate(*dashboard, m_stack.addPurchase({CounterStack::item("Rice", "RICE-1", 1)})));
        QCOMPARE(dashboard->exportNotice(), QString());
    }

    if (reply.isEmpty()) {
        // The local cloud's own export: the file holds the reply's content.
        const QString body = m_debug->linesStartingWith("COMPLETE SALE BODY => ")[0].mid(22);
        const QJsonObject block = QJsonDocument::fromJson(body.toUtf8()).object().value("tallyvaneExport").toObject();
        savedFile = block.value("csvFilePath").toString();
        // The saved line ends with the exact path from the reply's export block.
        QCOMPARE(m_debug->linesStartingWith(exportLine)[0], exportLine + savedFile);
        QFile csv(savedFile);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()), block.value("csvContent").toString());
        // The temporary file named in the block does not remain once the CSV is saved.
        QVERIFY(!QFile::exists(block.value("tempFilePath").toString()));
    } else if (!savedFile.isEmpty()) {
        QFile csv(savedFile);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // A scripted block's CSV starts with the header line that exportBlock puts in its content.
        QVERIFY(csv.readAll().startsWith("id,total\n"));
    }
    if (!absentFolder.isEmpty())
        QVERIFY(!QFileInfo::exists(absentFolder));
}

void CounterFlowTest::failedCompletionCanBeRetriedOnce()
{
    // The failure's result dialog is held open, so a retry can be tried while it shows.
    m_closeResultsAtOnce = false;
    script("complete_items_validation", {{"status", 500}, {"body", "{}"}});
    auto dashboard = verifyWholePurchase();
    QVERIFY(dashboard);
    QTRY_COMPARE(m_results.size(), 1);
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Completion failed: 500"));

    // Not while the result dialog is open.
    dashboard->retryCompletion();
    QVERIFY(!QTest::qWaitFor([&] { return m_stack.cloud().requests("complete_items_validation").size() > 1; }, 200));
    QVERIFY(!dashboard->canRetryCompletion());

    closeResults(*dashboard);
    QVERIFY(dashboard->canRetryCompletion());
    QVERIFY(dashboard->hasPendingPurchase());
    // Two taps while the first retry runs post it once.
    script("complete_items_validation", {{"delayMs", 300}});
    dashboard->retryCompletion();
    dashboard->retryCompletion();
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("⏳ Completing sale..."));
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->statusMessage(), QStringLiteral("✅ Sale completed successfully"), 10000);
    // Two posts: the failed one and a single retry; the item was sent only once.
    QCOMPARE(m_stack.cloud().requests("complete_items_validation").size(), 2);
    QCOMPARE(m_stack.cloud().requests("items_validation").size(), 1); // no item scanned again
    QVERIFY(!dashboard->hasPendingPurchase());
    QTRY_COMPARE(m_saleCompleteDialogs, 1);
}

void CounterFlowTest::failedCompletionCanBeAbandoned()
{
    // A refusal with a message is a failed completion, which leaves the retry on offer.
    script("complete_items_validation", {{"status", 200}, {"body", R"({"success":false,"message":"Try later"})"}});
    auto dashboard = verifyWholePurchase();
    QVERIFY(dashboard);
    QTRY_VERIFY(dashboard->canRetryCompletion());
    QSignalSpy focus(dashboard.get(), &StaffDashboardState::tokenFocusRequested);
    QSignalSpy tokenText(dashboard.get(), &StaffDashboardState::tokenTextSetRequested);

    // Abandoning closes the dialog, gives focus back to the token field, and asks for its text to
    // be emptied.
    dashboard->abandonPurchase();
    QVERIFY(!dashboard->hasPendingPurchase());
    QVERIFY(!dashboard->canRetryCompletion());
    QCOMPARE(m_verificationCloses, 1);
    QCOMPARE(focus.size(), 1);
    QCOMPARE(tokenText.size(), 1);
    QCOMPARE(tokenText[0][0].toString(), QString());
    QCOMPARE(m_saleCompleteDialogs, 0);

    // The counter takes the next token.
    const QString next = m_stack.addPurchase({CounterStack::item("Rice", "RICE-1", 1)});
    QVERIFY(validate(*dashboard, next));
    QVERIFY(dashboard->hasPendingPurchase());
}

void CounterFlowTest::purchaseCanBeAbandonedWhileNoCompletionRuns()
{
    const QString token =
        m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1), CounterStack::item("Rice", "RICE-1", 1)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    // A shopper who walks away half-way: the counter lets the purchase go.
    QVERIFY(dashboard->canAbandon());
    dashboard->abandonPurchase();
    QVERIFY(!dashboard->hasPendingPurchase());
    QCOMPARE(m_verificationCloses, 1);

    // Never while the completion is in flight: its success closes the dialog itself.
    QVERIFY(validate(*dashboard, m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1),
                                                      CounterStack::item("Rice", "RICE-1", 1)})));
    QVERIFY(dashboard->hasPendingPurchase());
    // The completion's 600 ms delay leaves a window in which abandoning is refused.
    script("complete_items_validation", {{"delayMs", 600}});
    dashboard->itemChecks()->enqueue("MILK-1");
    dashboard->itemChecks()->enqueue("RICE-1");
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->statusMessage(), QStringLiteral("⏳ Completing sale..."), 10000);
    QVERIFY(!dashboard->canAbandon());
    // The call is ignored; the purchase stays until its completion closes the dialog, which is the
    // second close counted.
    dashboard->abandonPurchase();
    QVERIFY(dashboard->hasPendingPurchase());
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->statusMessage(), QStringLiteral("✅ Sale completed successfully"), 10000);
    QCOMPARE(m_verificationCloses, 2);
}

void CounterFlowTest::scanAfterARefusedTokenStartsANewOne()
{
    auto dashboard = openDashboard();
    QSignalSpy fieldSet(dashboard.get(), &StaffDashboardState::tokenTextSetRequested);
    // A refusal with no message, so the token stays in the field as refused.
    script("validate_token", {{"status", 200}, {"body", R"({"success":false})"}});
    QVERIFY(validate(*dashboard, "ZZZZ1ZZZZ9"));
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Purchase cannot be verified"));

    // By hand: deleting and typing edits the refused token, which is then checked again.
    script("validate_token", {{"status", 200}, {"body", R"({"success":false})"}});
    // Removing the last character and typing "8" gives a new ten-character token that is checked
    // again, with no request to rewrite the field.
    dashboard->tokenEdited("ZZZZ1ZZZZ");
    QVERIFY(validate(*dashboard, "ZZZZ1ZZZZ8"));
    QCOMPARE(fieldSet.size(), 0);
    QCOMPARE(body(m_stack.cloud().requests("validate_token").last())["token"].toString(), "ZZZZ1ZZZZ8");

    // The scanner types the next token behind the refused one: the field starts again with it.
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1)});
    // Ten refused characters plus one more makes eleven, and the state asks for the field to hold
    // only the new first character.
    dashboard->tokenEdited("ZZZZ1ZZZZ8" + token.left(1));
    QCOMPARE(fieldSet.size(), 1);
    QCOMPARE(fieldSet[0][0].toString(), token.left(1));
    // The rest of the token is typed one character at a time; at ten characters it is checked and
    // the purchase opens.
    for (int typed = 2; typed <= token.size(); ++typed)
        dashboard->tokenEdited(token.left(typed));
    QTRY_VERIFY_WITH_TIMEOUT(dashboard->hasPendingPurchase(), 10000);
    QCOMPARE(body(m_stack.cloud().requests("validate_token").last())["token"].toString(), token);
}

void CounterFlowTest::itemBeingCheckedIsShown()
{
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 2)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    QVERIFY(!dashboard->itemChecks()->checking());
    // The 500 ms delay keeps the check in flight long enough for checking() and working() to be
    // read while it runs.
    script("items_validation", {{"delayMs", 500}});
    dashboard->itemChecks()->enqueue("MILK-1");
    QVERIFY(dashboard->itemChecks()->checking());
    QVERIFY(dashboard->working());
    QTRY_VERIFY_WITH_TIMEOUT(!dashboard->itemChecks()->checking(), 10000);
    // One of the two required units is counted once the reply arrives.
    QCOMPARE(dashboard->summaryScanned(), qint64(1));
}

void CounterFlowTest::sessionLostDuringVerificationAsksToSignInAgain()
{
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    // Signing out after validation, so the purchase is pending when the session is gone.
    m_stack.auth().signOut();

    dashboard->itemChecks()->enqueue("MILK-1");
    // The session check happens as soon as the code is queued, so the message is there at once and
    // no request is sent.
    QCOMPARE(dashboard->statusMessage(), QStringLiteral("❌ Staff session expired. Please sign in again."));
    QCOMPARE(m_stack.cloud().requests("items_validation").size(), 0);
    // The purchase can still be let go, so that the staff member can sign in again.
    QVERIFY(dashboard->canAbandon());
}

// The same text noSignedInUser checks, shared by the refused-session cases.
const QString kSignInAgain = QStringLiteral("❌ Staff session expired. Please sign in again.");

void CounterFlowTest::refusedSessionAsksToSignInAgain_data()
{
    // Each row picks the cloud action that answers with status 401.
    QTest::addColumn<QString>("refused"); // the action the backend answers with 401

    QTest::newRow("token check") << "validate_token";
    QTest::newRow("item check") << "items_validation";
    QTest::newRow("completion") << "complete_items_validation";
}

void CounterFlowTest::refusedSessionAsksToSignInAgain()
{
    QFETCH(QString, refused);
    // Refused twice: once before and once after the client renews the ID token.
    for (int refusal = 0; refusal < 2; ++refusal)
        script(refused, {{"status", 401}, {"body", R"({"error":"unauthenticated"})"}});
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    // Item checks and completion are reached only once a purchase is pending and its item is
    // scanned.
    if (refused != "validate_token") {
        QVERIFY(dashboard->hasPendingPurchase());
        dashboard->itemChecks()->enqueue("MILK-1");
    }
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->statusMessage(), kSignInAgain, 10000);
    QCOMPARE(dashboard->statusKind(), StatusLine::Error);
    // Refused after the renewal is final: a token check is not tried a third time.
    QVERIFY(!QTest::qWaitFor([&] { return m_stack.cloud().requests(refused).size() > 2; }, 800));
    QCOMPARE(m_stack.cloud().requests(refused).size(), 2);
    if (refused == "validate_token") {
        QVERIFY(!dashboard->hasPendingPurchase());
        return;
    }
    // The purchase is all still there: the item is scanned again, or the sale posted again.
    QVERIFY(dashboard->hasPendingPurchase());
    // A refused item check leaves the count at zero and shows no result dialog; scanning again
    // succeeds now that the script is used up.
    if (refused == "items_validation") {
        QCOMPARE(dashboard->summaryScanned(), qint64(0));
        QVERIFY(m_results.isEmpty());
        dashboard->itemChecks()->enqueue("MILK-1");
    } else {
        QTRY_VERIFY(dashboard->canRetryCompletion());
        dashboard->retryCompletion();
    }
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->statusMessage(), QStringLiteral("✅ Sale completed successfully"), 10000);
}

void CounterFlowTest::waitingCompletionThatDropsCanBePostedAgain()
{
    // A reply that never comes ends as a dropped connection: here after three and a half seconds.
    script("complete_items_validation", {{"delayMs", 3500}, {"drop", true}});
    const QString token = m_stack.addPurchase({CounterStack::item("Milk", "MILK-1", 1)});
    auto dashboard = openDashboard();
    QVERIFY(validate(*dashboard, token));
    dashboard->itemChecks()->enqueue("MILK-1");
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->phase(), CounterPhase::Completing, 10000);
    // The wait counter starts at zero when completion begins and rises by the second while the
    // request is outstanding.
    QCOMPARE(dashboard->completionWait()->seconds(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(dashboard->completionWait()->seconds() >= 2, 5000);
    // While the completion waits, abandoning is refused and the counter stays working.
    QVERIFY(!dashboard->canAbandon());
    QVERIFY(dashboard->working());

    QTRY_COMPARE_WITH_TIMEOUT(dashboard->phase(), CounterPhase::NotCompleted, 10000);
    // The dropped connection ends in NotCompleted, resets the wait counter, and raises the
    // not-completed dialog.
    QCOMPARE(dashboard->completionWait()->seconds(), 0);
    QCOMPARE(m_results.size(), 1);
    QCOMPARE(m_results[0].dialog["title"].toString(), QStringLiteral("SALE NOT COMPLETED"));
    QCOMPARE(dashboard->statusKind(), StatusLine::Error);
    QVERIFY(dashboard->hasPendingPurchase());

    // The retry goes to the cloud's own reply, because the script holds no more entries.
    dashboard->retryCompletion();
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->statusMessage(), QStringLiteral("✅ Sale completed successfully"), 10000);
    const auto posted = m_stack.cloud().requests("complete_items_validation");
    QCOMPARE(posted.size(), 2);
    // Both posts carry the same session id, so the retry completes the purchase that was verified
    // rather than a new one.
    QCOMPARE(body(posted[1]).value("verificationSessionId"), body(posted[0]).value("verificationSessionId"));
}

// Provides main, which creates the application object the key events and the window need, then
// runs every private slot as a case.
QTEST_MAIN(CounterFlowTest)
#include "counter_flow_test.moc"
