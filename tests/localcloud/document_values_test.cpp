// Documents written through the local cloud's control path land in the Firestore emulator as typed values
// and read back unchanged: what every action's records rely on.

#include "stack_calls.h"

#include <QTest>

// Each data row writes one value under the key "value" through the control path, then checks both
// the emulator's typed form of that document and the control path's read-back of it.
class DocumentValuesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();

private:
    StackCalls m_stack;
    // Random per run from runPrefix, so this run's documents sit apart from earlier runs'
    // documents in the shared emulator.
    std::string m_prefix;
};

void DocumentValuesTest::initTestCase()
{
    // Failing here in initTestCase skips every data row, so no row sends calls to hosts that are
    // empty strings.
    QVERIFY2(m_stack.configured(), "the local stack's environment is not set");
    m_prefix = runPrefix();
}

void DocumentValuesTest::roundTrip_data()
{
    QTest::addColumn<QString>("plain"); // as the control path and the actions hold it
    QTest::addColumn<QString>("typed"); // as Firestore stores it

    QTest::newRow("integer") << "1500"
                             << R"({"integerValue":"1500"})";
    QTest::newRow("negative integer") << "-3"
                                      << R"({"integerValue":"-3"})";
    // 2^53 + 1 is one past the largest integer a double holds exactly, so the row passes only if
    // the value is not rounded through a double on its way in or out.
    QTest::newRow("large integer") << "9007199254740993"
                                   << R"({"integerValue":"9007199254740993"})";
    QTest::newRow("real") << "2.5"
                          << R"({"doubleValue":2.5})";
    QTest::newRow("text") << R"("Ada")"
                          << R"({"stringValue":"Ada"})";
    QTest::newRow("boolean") << "true"
                             << R"({"booleanValue":true})";
    QTest::newRow("null") << "null"
                          << R"({"nullValue":null})";
    QTest::newRow("timestamp") << R"({"$timestamp":"2026-03-05T09:07:00.250Z"})"
                               << R"({"timestampValue":"2026-03-05T09:07:00.250Z"})";
    QTest::newRow("list") << R"([1,"two"])"
                          << R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"two"}]}})";
    // Empty containers are stored with no "values" or "fields" key at all.
    QTest::newRow("empty list") << "[]"
                                << R"({"arrayValue":{}})";
    QTest::newRow("map in a map")
        << R"({"bank":{"accountNumber":"0123"}})"
        << R"({"mapValue":{"fields":{"bank":{"mapValue":{"fields":{"accountNumber":{"stringValue":"0123"}}}}}}})";
    QTest::newRow("empty map") << "{}"
                               << R"({"mapValue":{}})";
}

void DocumentValuesTest::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, typed);

    // The data tag with spaces turned to hyphens gives each row its own document, e.g.
    // "value_checks/<prefix>-empty-list".
    const std::string path = "value_checks/" + m_prefix + "-" +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').toStdString();
    const Json value = Json::parse(plain.toStdString());
    QVERIFY(m_stack.putDocument(path, {{"value", value}}));

    Json stored = m_stack.storedDocument(path);
    // text() dumps the typed object as JSON, and ordered_json keeps the reply's key order, so this
    // compares exact text, including key order and number formatting such as 2.5.
    QCOMPARE(text(stored["fields"]["value"]), typed);
    Json readBack = m_stack.controlDocument(path);
    QCOMPARE(text(readBack["value"]), text(value));
}

QTEST_GUILESS_MAIN(DocumentValuesTest)
#include "document_values_test.moc"
