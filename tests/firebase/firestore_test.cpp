// Cloud Firestore against the Firestore emulator (and the Auth emulator for signed-in requests).
#include "await_result.h"
#include "emulator_stage.h"
#include "firebase_under_test.h"

#include "firebase/field_value.h"
#include "firebase/geo_point.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

using namespace firebase;

// Lets Query be a QTest data column, so addColumn<Query> and QFETCH(Query, ...) compile in
// queries_data and invalidQueriesAreRefused_data.
Q_DECLARE_METATYPE(firebase::Query)

namespace {

// Apart from the demo data of the local stack.
const QString project = QStringLiteral("demo-brevlo-client-test");
// A separate project handed to allowOwnPrivateDocumentOnly in idTokenDecidesUnderRules, so the
// rules set there are set on it rather than on project, whose seeded data the other tests read.
const QString rulesProject = QStringLiteral("demo-brevlo-client-rules");

const QDate queryDay(2024, 3, 10);

// A UTC time on queryDay, shifted by daysLater; for example at(23, 0, -1) is 2024-03-09 23:00 UTC,
// the evening before, so it falls before at(0).
QDateTime at(int hour, int minute = 0, int daysLater = 0)
{
    return QDateTime(queryDay.addDays(daysLater), QTime(hour, minute), Qt::UTC);
}

// Builds a Firestore REST value holding an ISO-8601 timestamp, for documents written through the
// admin client.
QJsonObject timestampValue(const QDateTime& dateTime)
{
    return {{QStringLiteral("timestampValue"), dateTime.toString(Qt::ISODate)}};
}

QJsonObject stringValue(const QString& text)
{
    return {{QStringLiteral("stringValue"), text}};
}

// The REST form carries 64-bit integers as decimal strings, for example "100", not as JSON
// numbers.
QJsonObject integerValue(qint64 integer)
{
    return {{QStringLiteral("integerValue"), QString::number(integer)}};
}

// Reals stay JSON numbers, so the seeded amounts mix integer and double kinds in one field.
QJsonObject doubleValue(double real)
{
    return {{QStringLiteral("doubleValue"), real}};
}

// One purchase's fields: who sold it, its status, when it was used and its amount in whichever
// numeric kind the caller passes.
QJsonObject purchase(const char* staffId, const char* status, const QDateTime& usedAt, const QJsonObject& amount)
{
    return {{QStringLiteral("staffId"), stringValue(QLatin1String(staffId))},
            {QStringLiteral("status"), stringValue(QLatin1String(status))},
            {QStringLiteral("usedAt"), timestampValue(usedAt)},
            {QStringLiteral("amount"), amount}};
}

// A product whose storeIds field is an array of strings, for the ArrayContains queries.
QJsonObject product(const QStringList& storeIds)
{
    QJsonArray values;
    for (const QString& id : storeIds)
        values.append(stringValue(id));
    return {{QStringLiteral("storeIds"),
             QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}}}};
}

// Keeps the snapshot's order, so comparing against an expected list checks the query's ordering as
// well as its matches.
QStringList idsOf(const QuerySnapshot& snapshot)
{
    QStringList ids;
    for (const DocumentSnapshot& document : snapshot.documents)
        ids << document.id();
    return ids;
}

// Each wrapper hands the Firestore call the context and callback from awaitResult and returns what
// that yields; tests check the optional before reading the Result.
std::optional<Result<DocumentSnapshot>> getDocument(Firestore& firestore, const QString& path)
{
    return awaitResult<DocumentSnapshot>(
        [&](QObject* context, Callback<DocumentSnapshot> done) { firestore.getDocument(path, context, done); });
}

std::optional<Result<QuerySnapshot>> runQuery(Firestore& firestore, const Query& query)
{
    return awaitResult<QuerySnapshot>(
        [&](QObject* context, Callback<QuerySnapshot> done) { firestore.runQuery(query, context, done); });
}

std::optional<Result<QString>> addDocument(Firestore& firestore, const QString& collection, const QVariantMap& data)
{
    return awaitResult<QString>(
        [&](QObject* context, Callback<QString> done) { firestore.addDocument(collection, data, context, done); });
}

} // namespace

class FirestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void missingDocumentIsNotAnError();
    void idsThatNeedEncoding();
    void queries_data();
    void queries();
    void reducedQueryRunsOffTheUiThread();
    void reducedQueryOfAClosedScreenIsDropped();
    void invalidQueriesAreRefused_data();
    void invalidQueriesAreRefused();
    void addWithServerTimestamps();
    void idTokenDecidesUnderRules();

private:
    EmulatorStage m_stage;
    std::unique_ptr<FirebaseUnderTest> m_firebase;
};

// Skips the whole case when the emulators are absent, and clears the project first so documents
// left by an earlier run cannot change the expected query results.
void FirestoreTest::initTestCase()
{
    if (!m_stage.start())
        QSKIP("FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST are not set: no emulators to test against.");
    QVERIFY(m_stage.admin().clearFirestore(project));
    m_firebase = std::make_unique<FirebaseUnderTest>(m_stage.endpoints(), project);
    QVERIFY(m_firebase->initialized);

    // The query data set: a day of purchases at two stores, and products.
    const QList<std::pair<QString, QJsonObject>> documents{
        {QStringLiteral("stores/S1/purchases/p1"), purchase("u1", "used", at(9), integerValue(100))},
        {QStringLiteral("stores/S1/purchases/p2"), purchase("u1", "used", at(11), doubleValue(250.5))},
        {QStringLiteral("stores/S1/purchases/p3"), purchase("u1", "pending", at(10), integerValue(80))},
        {QStringLiteral("stores/S1/purchases/p4"), purchase("u2", "used", at(12), integerValue(300))},
        {QStringLiteral("stores/S1/purchases/p5"), purchase("u1", "used", at(23, 0, -1), integerValue(40))},
        {QStringLiteral("stores/S2/purchases/q1"), purchase("u1", "used", at(10, 30), integerValue(60))},
        {QStringLiteral("products/a"), product({QStringLiteral("S1"), QStringLiteral("S2")})},
        {QStringLiteral("products/b"), product({QStringLiteral("S2")})},
        {QStringLiteral("products/c"), QJsonObject{{QStringLiteral("name"), stringValue(QStringLiteral("loose"))}}},
    };
    // Seeds through the admin client rather than the client under test, so query results do not
    // depend on the client's own write path.
    for (const auto& [path, fields] : documents)
        QVERIFY2(m_stage.admin().writeDocument(project, path, fields), qPrintable(path));
}

void FirestoreTest::cleanupTestCase()
{
    // Leaves the emulator stage as the stage's cleanup defines.
    m_stage.cleanup();
}

void FirestoreTest::valuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("storedKind");
    QTest::addColumn<QVariant>("expected");

    // 2^53 + 1 = 9007199254740993 is the first integer a double cannot hold exactly, so it only
    // survives if it is written and read as an integer, not a JSON number.
    const qint64 beyondDouble = (qint64(1) << 53) + 1;
    const QVariantMap nested{
        {QStringLiteral("list"),
         QVariantList{qint64(1), QStringLiteral("x"), QVariantMap{{QStringLiteral("ok"), true}}}},
        {QStringLiteral("inner"), QVariantMap{{QStringLiteral("none"), QVariant::fromValue(nullptr)}}}};
    // Milliseconds check that the fractional part of a timestamp survives the round trip.
    const QDateTime withMilliseconds(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);

    QTest::newRow("integer beyond 2^53") << QVariant(beyondDouble) << "integerValue" << QVariant(beyondDouble);
    QTest::newRow("negative integer") << QVariant(qint64(-42)) << "integerValue" << QVariant(qint64(-42));
    // A plain int is stored as an integer and read back as qint64, which the metaType comparison
    // below tells apart from int.
    QTest::newRow("int becomes qint64") << QVariant(7) << "integerValue" << QVariant(qint64(7));
    QTest::newRow("double") << QVariant(3.25) << "doubleValue" << QVariant(3.25);
    // A whole-valued double must not be narrowed to an integer on the way.
    QTest::newRow("whole double stays double") << QVariant(2.0) << "doubleValue" << QVariant(2.0);
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "doubleValue"
                              << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("string") << QVariant(QStringLiteral("Ünïcødé ₦ \"q\"")) << "stringValue"
                            << QVariant(QStringLiteral("Ünïcødé ₦ \"q\""));
    QTest::newRow("empty string") << QVariant(QString()) << "stringValue" << QVariant(QString());
    QTest::newRow("boolean") << QVariant(true) << "booleanValue" << QVariant(true);
    QTest::newRow("timestamp with fraction")
        << QVariant(withMilliseconds) << "timestampValue" << QVariant(withMilliseconds);
    QTest::newRow("timestamp in another zone")
        << QVariant(withMilliseconds.toOffsetFromUtc(3600)) << "timestampValue" << QVariant(withMilliseconds);
    QTest::newRow("nested map and array") << QVariant(nested) << "mapValue" << QVariant(nested);
    QTest::newRow("null") << QVariant::fromValue(nullptr) << "nullValue" << QVariant::fromValue(nullptr);
    // An invalid QVariant is written as a Firestore null and read back as a nullptr variant, not
    // as an invalid one.
    QTest::newRow("invalid variant is null") << QVariant() << "nullValue" << QVariant::fromValue(nullptr);
    QTest::newRow("empty map") << QVariant(QVariantMap()) << "mapValue" << QVariant(QVariantMap());
    QTest::newRow("empty array") << QVariant(QVariantList()) << "arrayValue" << QVariant(QVariantList());
    QTest::newRow("geo point") << QVariant::fromValue(GeoPoint{6.5244, 3.3792}) << "geoPointValue"
                               << QVariant::fromValue(GeoPoint{6.5244, 3.3792});
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x10", 3)) << "bytesValue"
                           << QVariant(QByteArray("\x00\xff\x10", 3));
}

void FirestoreTest::valuesRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QString, storedKind);
    QFETCH(QVariant, expected);

    // The client picks the document id; added holds the new document's path, used below for both
    // the admin read and the client read.
    const auto added = addDocument(m_firebase->firestore, QStringLiteral("values"), {{QStringLiteral("v"), value}});
    QVERIFY(added);
    QVERIFY2(added->ok(), describe(*added).constData());

    // Reads the raw stored form through the admin client, so the kind chosen on write is checked
    // apart from how the client decodes it.
    const QJsonObject stored = m_stage.admin()
                                   .documentAsStored(project, added->value())
                                   .value(QStringLiteral("fields"))
                                   .toObject()
                                   .value(QStringLiteral("v"))
                                   .toObject();
    // Exactly one key, the value kind, for example {"integerValue": "7"}.
    QCOMPARE(stored.keys(), QStringList{storedKind});
    // Integers must be stored as the exact decimal string, for example "9007199254740993" for the
    // first row.
    if (storedKind == QLatin1String("integerValue"))
        QCOMPARE(stored.value(storedKind).toString(), QString::number(expected.toLongLong()));

    const auto read = getDocument(m_firebase->firestore, added->value());
    QVERIFY(read && read->ok());
    QVERIFY(read->value().exists());
    const QVariant readBack = read->value().value(QStringLiteral("v"));
    // QVariant compares numbers across types: check that integers and reals stay apart.
    QCOMPARE(readBack.metaType(), expected.metaType());
    QCOMPARE(readBack, expected);
}

// A missing document is a successful read whose snapshot does not exist but still carries the
// requested id and path, with no data.
void FirestoreTest::missingDocumentIsNotAnError()
{
    const auto read = getDocument(m_firebase->firestore, QStringLiteral("stores/S1/staff/nobody"));
    QVERIFY(read);
    QVERIFY2(read->ok(), describe(*read).constData());
    QVERIFY(!read->value().exists());
    QCOMPARE(read->value().id(), QStringLiteral("nobody"));
    QCOMPARE(read->value().path(), QStringLiteral("stores/S1/staff/nobody"));
    QVERIFY(read->value().data().isEmpty());
}

void FirestoreTest::idsThatNeedEncoding()
{
    // A space, '?', '#' and a non-ASCII letter all carry meaning in a URL, so the id has to be
    // encoded in the request path and decoded in the returned document path.
    const QString odd = QStringLiteral("a b?c#dé");
    QVERIFY(m_stage.admin().writeDocument(project, QStringLiteral("odd/%1/items/i1").arg(odd),
                                          {{QStringLiteral("n"), integerValue(1)}}));

    // Both a query over the odd collection and a direct read of the document are checked, since
    // each builds its request path separately.
    const auto items = runQuery(m_firebase->firestore, Query(QStringLiteral("odd/%1/items").arg(odd)));
    QVERIFY(items);
    QVERIFY2(items->ok(), describe(*items).constData());
    QCOMPARE(idsOf(items->value()), QStringList{QStringLiteral("i1")});
    QCOMPARE(items->value().documents.first().path(), QStringLiteral("odd/%1/items/i1").arg(odd));

    const auto item = getDocument(m_firebase->firestore, QStringLiteral("odd/%1/items/i1").arg(odd));
    QVERIFY(item && item->ok());
    QVERIFY(item->value().exists());
}

void FirestoreTest::queries_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<QStringList>("ids");

    using Op = Query::Operator;
    const Query purchases(QStringLiteral("stores/S1/purchases"));
    const Query products(QStringLiteral("products"));
    const QString staffId = QStringLiteral("staffId");
    const QString status = QStringLiteral("status");
    const QString usedAt = QStringLiteral("usedAt");
    const QString used = QStringLiteral("used");

    // With only equalities the emulator returns documents by id: u2 has only p4.
    QTest::newRow("equality") << purchases.where(staffId, Op::Equal, QStringLiteral("u2")) << QStringList{"p4"};
    // Ordered by id, not time: p5 is the earliest sale, yet it comes after p1 and p2; pending p3
    // is excluded.
    QTest::newRow("two equalities, by id")
        << purchases.where(staffId, Op::Equal, QStringLiteral("u1")).where(status, Op::Equal, used)
        << QStringList{"p1", "p2", "p5"};
    // A range orders by its field: p1 9:00, p3 10:00, p2 11:00, p4 12:00; p5, the evening before,
    // is out.
    QTest::newRow("at or after, implicitly by that field")
        << purchases.where(usedAt, Op::GreaterThanOrEqual, at(0)) << QStringList{"p1", "p3", "p2", "p4"};
    // Before 10:00 on the day: p5 from the previous evening, then p1 at 9:00.
    QTest::newRow("before") << purchases.where(usedAt, Op::LessThan, at(10)) << QStringList{"p5", "p1"};
    // [00:00, 11:00): p1 and p3; p2 at exactly 11:00 is dropped because LessThan excludes the
    // bound.
    QTest::newRow("range of a day")
        << purchases.where(usedAt, Op::GreaterThanOrEqual, at(0)).where(usedAt, Op::LessThan, at(11))
        << QStringList{"p1", "p3"};
    // u1's used sales since midnight, newest first: p2 at 11:00, then p1 at 9:00; p3 is pending
    // and p5 is from the day before.
    QTest::newRow("today's sales of one staff member, latest first")
        << purchases.where(staffId, Op::Equal, QStringLiteral("u1"))
               .where(status, Op::Equal, used)
               .where(usedAt, Op::GreaterThanOrEqual, at(0))
               .orderBy(usedAt, Query::Direction::Descending)
        << QStringList{"p2", "p1"};
    // Amounts 40, 80, 100, 250.5 and 300 sort as one number line, although 250.5 is stored as a
    // double and the rest as integers.
    QTest::newRow("integers and reals in one order")
        << purchases.orderBy(QStringLiteral("amount")) << QStringList{"p5", "p3", "p1", "p2", "p4"};
    // The integer bound 250 matches the double 250.5 (p2) as well as the integer 300 (p4).
    QTest::newRow("an integer bound matches a real")
        << purchases.where(QStringLiteral("amount"), Op::GreaterThanOrEqual, 250) << QStringList{"p2", "p4"};
    // Latest two by usedAt: p4 at 12:00, then p2 at 11:00.
    QTest::newRow("descending with limit")
        << purchases.orderBy(usedAt, Query::Direction::Descending).limit(2) << QStringList{"p4", "p2"};
    QTest::newRow("limit alone, by id") << purchases.limit(1) << QStringList{"p1"};
    // Only product a lists S1; product c, which has no storeIds field at all, never matches.
    QTest::newRow("array contains") << products.where(QStringLiteral("storeIds"), Op::ArrayContains,
                                                      QStringLiteral("S1"))
                                    << QStringList{"a"};
    QTest::newRow("array contains, two matches")
        << products.where(QStringLiteral("storeIds"), Op::ArrayContains, QStringLiteral("S2")) << QStringList{"a", "b"};
    QTest::newRow("no match") << purchases.where(staffId, Op::Equal, QStringLiteral("nobody")) << QStringList{};
    // A collection with no documents yields an empty snapshot, not an error.
    QTest::newRow("empty collection") << Query(QStringLiteral("nothing")) << QStringList{};
    // The query stays inside S2's purchases: q1 only, none of u1's sales at S1.
    QTest::newRow("another store's sub-collection")
        << Query(QStringLiteral("stores/S2/purchases")).where(staffId, Op::Equal, QStringLiteral("u1"))
        << QStringList{"q1"};
}

void FirestoreTest::queries()
{
    QFETCH(Query, query);
    QFETCH(QStringList, ids);

    const auto result = runQuery(m_firebase->firestore, query);
    QVERIFY(result);
    QVERIFY2(result->ok(), describe(*result).constData());
    QCOMPARE(idsOf(result->value()), ids);
}

// What a reducer saw of a query's result, and where it ran.
struct Reduced {
    // The ids the reducer saw, in query order.
    QStringList ids;
    // Set by the reducer from the thread it ran on; the test expects false.
    bool onUiThread = true;
};

void FirestoreTest::reducedQueryRunsOffTheUiThread()
{
    const auto reduce = [](const QuerySnapshot& snapshot) {
        // qApp->thread() is the thread that made the application object, here the one running the
        // tests.
        return Reduced{idsOf(snapshot), QThread::currentThread() == qApp->thread()};
    };
    // Records the thread of the final callback, which runQuery is expected to deliver on the UI
    // thread after reducing elsewhere.
    bool deliveredOnUiThread = false;
    const auto result = awaitResult<Reduced>([&](QObject* context, Callback<Reduced> done) {
        m_firebase->firestore.runQuery(Query(QStringLiteral("stores/S2/purchases")), context, reduce,
                                       [&deliveredOnUiThread, done](Result<Reduced> reduced) {
                                           deliveredOnUiThread = QThread::currentThread() == qApp->thread();
                                           done(std::move(reduced));
                                       });
    });
    QVERIFY(result);
    QVERIFY2(result->ok(), describe(*result).constData());
    QCOMPARE(result->value().ids, QStringList{"q1"});
    QVERIFY(!result->value().onUiThread);
    QVERIFY(deliveredOnUiThread);

    // A refused query comes as its error, without reducing anything.
    const auto refused = awaitResult<Reduced>([&](QObject* context, Callback<Reduced> done) {
        // "stores/S1" names a document, not a collection, which invalidQueriesAreRefused shows is
        // refused.
        m_firebase->firestore.runQuery(Query(QStringLiteral("stores/S1")), context, reduce, done);
    });
    QVERIFY(refused);
    QVERIFY(!refused->ok());
}

void FirestoreTest::reducedQueryOfAClosedScreenIsDropped()
{
    // The reducer outlives this test if it fails: what it touches is its own.
    const auto reducing = std::make_shared<QSemaphore>();
    const auto mayFinish = std::make_shared<QSemaphore>();
    // Releases mayFinish on every exit, including a failed QTRY below, so a reducer blocked in
    // acquire is not left waiting forever.
    const auto finishAnyway = qScopeGuard([mayFinish] { mayFinish->release(); });
    // The context object standing in for a screen; destroying it must stop delivery.
    auto screen = std::make_unique<QObject>();
    bool delivered = false;
    m_firebase->firestore.runQuery(
        Query(QStringLiteral("stores/S2/purchases")), screen.get(),
        [reducing, mayFinish](const QuerySnapshot& snapshot) {
            // Tells the test the reducer has started, then blocks until the test has destroyed the
            // screen.
            reducing->release();
            mayFinish->acquire();
            return idsOf(snapshot);
        },
        [&delivered](Result<QStringList>) { delivered = true; });
    // Waits up to 15 seconds for the reducer to start, so the screen goes away while it is
    // mid-run, not before the query is sent.
    QTRY_VERIFY_WITH_TIMEOUT(reducing->available() > 0, 15000);
    // The screen goes while its figures are being summed; the sum ends later.
    screen.reset();
    // Lets the reducer finish only after the context is gone.
    mayFinish->release();
    // Waiting for the global pool and then flushing posted events gives any queued delivery its
    // chance to run before delivered is checked.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
}

void FirestoreTest::invalidQueriesAreRefused_data()
{
    QTest::addColumn<Query>("query");

    // An even number of segments names a document, not a collection.
    QTest::newRow("document path") << Query(QStringLiteral("stores/S1"));
    QTest::newRow("empty segment") << Query(QStringLiteral("stores//purchases"));
    QTest::newRow("zero limit") << Query(QStringLiteral("stores")).limit(0);
    // QPoint has no Firestore value kind, so the filter cannot be encoded.
    QTest::newRow("value of no Firestore type")
        << Query(QStringLiteral("stores")).where(QStringLiteral("x"), Query::Operator::Equal, QVariant(QPoint(1, 1)));
}

void FirestoreTest::invalidQueriesAreRefused()
{
    QFETCH(Query, query);
    const auto result = runQuery(m_firebase->firestore, query);
    QVERIFY(result && !result->ok());
    // Each of these is answered with the INVALID_ARGUMENT code.
    QCOMPARE(result->error().code, QStringLiteral("INVALID_ARGUMENT"));
}

void FirestoreTest::addWithServerTimestamps()
{
    // The five-second margins on either side allow for clock differences between this process and
    // the emulator.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    const QVariantMap data{{QStringLiteral("message"), QStringLiteral("More colours please")},
                           {QStringLiteral("created at"), FieldValue::serverTimestamp()},
                           {QStringLiteral("meta"), QVariantMap{{QStringLiteral("at"), FieldValue::serverTimestamp()},
                                                                {QStringLiteral("kind"), QStringLiteral("idea")}}}};
    const auto first = addDocument(m_firebase->firestore, QStringLiteral("suggestions"), data);
    const auto second = addDocument(m_firebase->firestore, QStringLiteral("suggestions"), data);
    QVERIFY(first && second);
    QVERIFY2(first->ok(), describe(*first).constData());
    QVERIFY(second->ok());
    // The same data added twice yields two documents with distinct ids.
    QVERIFY(first->value() != second->value());
    // The generated id is 20 letters or digits directly under the collection.
    QVERIFY(QRegularExpression(QStringLiteral("^suggestions/[A-Za-z0-9]{20}$")).match(first->value()).hasMatch());

    const auto read = getDocument(m_firebase->firestore, first->value());
    QVERIFY(read && read->ok() && read->value().exists());
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(5);
    const QVariant createdAt = read->value().value(QStringLiteral("created at"));
    // A server timestamp is read back as a QDateTime, not as the sentinel that was written.
    QCOMPARE(createdAt.metaType(), QMetaType::fromType<QDateTime>());
    QVERIFY(createdAt.toDateTime() >= before && createdAt.toDateTime() <= after);
    const QVariantMap meta = read->value().value(QStringLiteral("meta")).toMap();
    // The timestamp nested in a map gets the same server time as the top-level one in the same
    // write.
    QCOMPARE(meta.value(QStringLiteral("at")).toDateTime(), createdAt.toDateTime());
    QCOMPARE(meta.value(QStringLiteral("kind")).toString(), QStringLiteral("idea"));
    QCOMPARE(read->value().value(QStringLiteral("message")).toString(), QStringLiteral("More colours please"));
}

void FirestoreTest::idTokenDecidesUnderRules()
{
    // Installs rules on rulesProject that, as the name and checks below state, let a user read
    // only their own private document.
    QVERIFY(m_stage.allowOwnPrivateDocumentOnly(rulesProject));
    // A fresh UUID in the address keeps createUser from meeting an account left by an earlier run.
    const QString email = QStringLiteral("rules-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString uid = m_stage.createUser(email);
    QVERIFY(!uid.isEmpty());

    // A client set of its own on rulesProject, not yet signed in, so its first request goes
    // without an ID token.
    FirebaseUnderTest firebase(m_stage.endpoints(), rulesProject);
    const QString own = QStringLiteral("private/") + uid;
    const auto anonymous = getDocument(firebase.firestore, own);
    QVERIFY(anonymous && !anonymous->ok());
    // Unsigned, even the user's own document is denied.
    QCOMPARE(anonymous->error().code, QStringLiteral("PERMISSION_DENIED"));

    const auto user = awaitResult<User>([&](QObject* context, Callback<User> done) {
        // Signing in on this set's auth makes its Firestore send the user's ID token from here on.
        firebase.auth.signInWithEmailAndPassword(email, QString::fromLatin1(EmulatorStage::kPassword), context, done);
    });
    QVERIFY(user && user->ok());
    const auto allowed = getDocument(firebase.firestore, own);
    QVERIFY(allowed);
    QVERIFY2(allowed->ok(), describe(*allowed).constData());
    // Allowed but absent: an ok result whose snapshot does not exist.
    QVERIFY(!allowed->value().exists());

    const auto someoneElses = getDocument(firebase.firestore, QStringLiteral("private/someone-else"));
    QVERIFY(someoneElses && !someoneElses->ok());
    QCOMPARE(someoneElses->error().code, QStringLiteral("PERMISSION_DENIED"));
    // A query over the whole collection is refused even when signed in.
    const auto query = runQuery(firebase.firestore, Query(QStringLiteral("private")));
    QVERIFY(query && !query->ok());
    QCOMPARE(query->error().code, QStringLiteral("PERMISSION_DENIED"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(FirestoreTest)
#include "firestore_test.moc"
