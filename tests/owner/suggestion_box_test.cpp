// The suggestion box's state against the Firestore emulator: what is written, when, and what a
// failed write leaves behind.

#include "app_services.h"
#include "counter_stack.h"
#include "suggestion_box_screen.h"

#include <firebase/firebase_app.h>
#include <firebase/firestore.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

// Each slot builds its own SuggestionBoxScreenState, which works through the AppServices installed
// by installFirestore; cleanup reinstalls the stack's Firestore after every slot, undoing the
// unreachable one the failure slot puts in.
class SuggestionBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void writesTheTrimmedSuggestionAfterThePause();
    void categoryChosenDuringThePauseIsWritten();
    void blankSuggestionDoesNothing();
    void failedWriteKeepsTheFormAndRetriesAtOnce();
    void closeAndTheEndOfTheThanksLeaveOnce();
    void screenGoneDuringThePauseWritesNothing();

private:
    // The stored suggestions with this message.
    QList<firebase::DocumentSnapshot> stored(const QString& message);
    void installFirestore(firebase::Firestore* firestore);
    // Appends a 128-bit UUID so the query below finds only this slot's document.
    static QString unique(const QString& text)
    {
        return text + " " + QUuid::createUuid().toString(QUuid::Id128);
    }

    // Started once in initTestCase and shared by every slot.
    CounterStack m_stack;
};

void SuggestionBoxTest::initTestCase()
{
    QVERIFY2(m_stack.start(), qPrintable(m_stack.error()));
}

void SuggestionBoxTest::cleanup()
{
    installFirestore(&m_stack.firestore());
}

void SuggestionBoxTest::installFirestore(firebase::Firestore* firestore)
{
    // Settings built from empty JSON and then the environment, paired with the stack's auth and
    // the given Firestore, and installed for each state object built afterwards.
    AppSettings settings = AppSettings::fromJson({});
    settings.applyEnvironment();
    AppServices::install(std::make_unique<AppServices>(settings, &m_stack.auth(), firestore));
}

QList<firebase::DocumentSnapshot> SuggestionBoxTest::stored(const QString& message)
{
    std::optional<firebase::Result<firebase::QuerySnapshot>> result;
    // An equality query on message, waited for up to ten seconds; a timeout or an error gives an
    // empty list, so a count check fails instead of hanging.
    m_stack.firestore().runQuery(
        firebase::Query("suggestions").where("message", firebase::Query::Operator::Equal, message), nullptr,
        [&](firebase::Result<firebase::QuerySnapshot> r) { result.emplace(std::move(r)); });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000) || !result->ok())
        return {};
    return result->value().documents;
}

void SuggestionBoxTest::writesTheTrimmedSuggestionAfterThePause()
{
    SuggestionBoxScreenState box;
    const QString message = unique("Line one\n  line two");
    // Whitespace around the unique text; the lookup by the bare message finds the record only if
    // the ends were trimmed, while the inner newline and indent stay.
    box.setProperty("text", "  \n" + message + " \t\n");
    box.setProperty("selectedCategory", 2);
    QSignalSpy submitted(&box, &SuggestionBoxScreenState::submittedChanged);
    QElapsedTimer clock;
    clock.start();
    box.submitSuggestion();
    QVERIFY(box.busy());
    // A second tap while it runs does nothing.
    box.submitSuggestion();
    QTRY_VERIFY_WITH_TIMEOUT(box.submitted(), 10000);
    // The write waits at least kSubmitPauseMs after the tap.
    QVERIFY(clock.elapsed() >= SuggestionBoxScreenState::kSubmitPauseMs);

    const auto records = stored(message);
    QCOMPARE(records.size(), 1);
    const firebase::DocumentSnapshot& record = records.first();
    QCOMPARE(record.value("category").toString(), "Design");
    QCOMPARE(record.value("emoji").toString(), QString::fromUtf8("🎨"));
    QCOMPARE(record.value("createdAt").typeId(), QMetaType::QDateTime);
    // The map's keys come back sorted, and the record holds exactly these four fields.
    QCOMPARE(record.data().keys(), (QStringList{"category", "createdAt", "emoji", "message"}));
}

void SuggestionBoxTest::categoryChosenDuringThePauseIsWritten()
{
    SuggestionBoxScreenState box;
    const QString message = unique("Faster sign-in");
    box.setProperty("text", message);
    box.submitSuggestion();
    // The text was taken with the tap; the category is read after the pause.
    box.setProperty("text", "something else");
    // Category 3 is written as "Performance" with ⚡, since it is read only when the pause ends.
    box.setProperty("selectedCategory", 3);
    QTRY_VERIFY_WITH_TIMEOUT(box.submitted(), 10000);
    const auto records = stored(message);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("category").toString(), "Performance");
    QCOMPARE(records.first().value("emoji").toString(), QString::fromUtf8("⚡"));
}

void SuggestionBoxTest::blankSuggestionDoesNothing()
{
    SuggestionBoxScreenState box;
    QSignalSpy busy(&box, &SuggestionBoxScreenState::busyChanged);
    box.setProperty("text", " \n\t ");
    box.submitSuggestion();
    // Whitespace only: busy never changes, so busyChanged never fires.
    QCOMPARE(busy.size(), 0);
    QVERIFY(!box.busy());
    QVERIFY(!box.submitted());
}

void SuggestionBoxTest::failedWriteKeepsTheFormAndRetriesAtOnce()
{
    // A database that cannot be reached.
    QNetworkAccessManager network;
    auto endpoints = *EmulatorAdmin::endpointsFromEnvironment();
    // Port 1 on the loopback address, where the connection fails.
    endpoints.firestoreEmulatorHost = QStringLiteral("127.0.0.1:1");
    firebase::FirebaseApp deadApp(&network, endpoints);
    // The app must initialize before a Firestore can be built on it.
    QVERIFY(deadApp.initializeApp({"key", "1:1:web:1", "1", CounterStack::kProject, {}, {}, {}}).ok());
    firebase::Firestore deadFirestore(&deadApp, nullptr);
    installFirestore(&deadFirestore);

    SuggestionBoxScreenState box;
    const QString message = unique("Dark mode");
    box.setProperty("text", message);
    box.setProperty("selectedCategory", 1);
    QSignalSpy busy(&box, &SuggestionBoxScreenState::busyChanged);
    box.submitSuggestion();
    // Two changes: busy set on the tap, then cleared by the failed write.
    QTRY_COMPARE_WITH_TIMEOUT(busy.size(), 2, 10000);
    QVERIFY(!box.busy());
    QVERIFY(!box.submitted());
    // The text and the category are kept, so the same form can be sent again.
    QCOMPARE(box.property("text").toString(), message);
    QCOMPARE(box.selectedCategory(), 1);

    installFirestore(&m_stack.firestore());
    // The retry is busy at once, right after the working Firestore is installed.
    box.submitSuggestion();
    QVERIFY(box.busy());
    QTRY_VERIFY_WITH_TIMEOUT(box.submitted(), 10000);
    const auto records = stored(message);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("category").toString(), "Feature");
}

void SuggestionBoxTest::closeAndTheEndOfTheThanksLeaveOnce()
{
    SuggestionBoxScreenState box;
    QSignalSpy closing(&box, &SuggestionBoxScreenState::closeRequested);
    box.setProperty("text", unique("Close me"));
    box.submitSuggestion();
    QTRY_VERIFY_WITH_TIMEOUT(box.submitted(), 10000);
    box.leave();
    QCOMPARE(closing.size(), 1);
    // The end of the thanks asks no second time.
    QVERIFY(!closing.wait(SuggestionBoxScreenState::kThanksMs + 500));

    // Without a tap, the thanks end by themselves.
    SuggestionBoxScreenState waiting;
    QSignalSpy waitingClosed(&waiting, &SuggestionBoxScreenState::closeRequested);
    waiting.setProperty("text", unique("Wait for me"));
    waiting.submitSuggestion();
    QTRY_VERIFY_WITH_TIMEOUT(waiting.submitted(), 10000);
    QCOMPARE(waitingClosed.size(), 0);
    // No close request when the thanks appear, then exactly one once they end.
    QTRY_COMPARE_WITH_TIMEOUT(waitingClosed.size(), 1, 10000);
}

void SuggestionBoxTest::screenGoneDuringThePauseWritesNothing()
{
    const QString message = unique("Gone too soon");
    {
        // The state is destroyed while busy, inside the pause.
        SuggestionBoxScreenState box;
        box.setProperty("text", message);
        box.submitSuggestion();
        QVERIFY(box.busy());
    }
    // Queries again for kSubmitPauseMs plus 500 ms; the message must never be stored.
    QVERIFY(
        !QTest::qWaitFor([&] { return !stored(message).isEmpty(); }, SuggestionBoxScreenState::kSubmitPauseMs + 500));
}

QTEST_MAIN(SuggestionBoxTest)
#include "suggestion_box_test.moc"
