// The live list model and its search under QAbstractItemModelTester, and a sum kept from the
// changes, while the watch state hands them snapshots of scripted change sequences.
#include "live_list_filter.h"
#include "live_list_model.h"
#include "scripted_listen_server.h"

#include <firebase/document_tally.h>
#include <firebase/watch_state.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace watch;

namespace {

constexpr int target = 1;

QVariantMap idAndN(const firebase::DocumentSnapshot& document)
{
    return {{QStringLiteral("id"), document.id()}, {QStringLiteral("n"), document.value(QStringLiteral("n"))}};
}

QStringList rowsOf(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        rows << model.data(index, Qt::UserRole).toString() + u'=' + model.data(index, Qt::UserRole + 1).toString();
    }
    return rows;
}

// The rows of the documents whose id is one of the letters of ids (all when empty).
QStringList documentsAsRows(const QList<firebase::DocumentSnapshot>& documents, const QString& ids = {})
{
    QStringList rows;
    for (const auto& document : documents) {
        if (ids.isEmpty() || ids.contains(document.id()))
            rows << document.id() + u'=' + document.value(QStringLiteral("n")).toString();
    }
    return rows;
}

// One step of a script: "ADD", "RESET", "CURRENT", "x=5" (x sent with n 5), "-x" (deleted), "~x"
// (no longer matching); every step ends at a consistent point.
std::vector<ListenResponse> responsesOf(const QString& step, int& clock)
{
    std::vector<ListenResponse> responses;
    for (const QString& word : step.split(u' ', Qt::SkipEmptyParts)) {
        const std::string path = "c/" + word.section(u'=', 0, 0).remove(u'-').remove(u'~').toStdString();
        if (word == u"ADD")
            responses.push_back(targetChange(TargetChange::ADD, {target}));
        else if (word == u"RESET")
            responses.push_back(targetChange(TargetChange::RESET, {target}));
        else if (word == u"CURRENT")
            responses.push_back(targetChange(TargetChange::CURRENT, {target}, "token"));
        else if (word.startsWith(u'-'))
            responses.push_back(documentDelete(path, {target}));
        else if (word.startsWith(u'~'))
            responses.push_back(documentRemove(path, {target}));
        else
            responses.push_back(documentChange(path, word.section(u'=', 1).toLongLong(), {target}, ++clock));
    }
    responses.push_back(globalReadTime());
    return responses;
}

// Plays the script's steps to a watch state on one target ordered by n and hands on each snapshot
// it makes; returns how many.
int playScript(const QStringList& steps, const std::function<void(const firebase::QuerySnapshot&)>& seen)
{
    firebase::WatchState state("projects/p/databases/(default)");
    state.add(target, firebase::WatchTarget{{}, {{QStringLiteral("n"), firebase::Query::Direction::Ascending}}, {}});
    int clock = 0;
    int snapshots = 0;
    for (const QString& step : steps) {
        for (const ListenResponse& response : responsesOf(step, clock)) {
            for (const auto& [id, snapshot] : state.handle(response).snapshots) {
                ++snapshots;
                seen(snapshot);
            }
        }
        if (QTest::currentTestFailed())
            break;
    }
    return snapshots;
}

} // namespace

class LiveListModelTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheSnapshots_data();
    void rowsFollowTheSnapshots();
    void tallyFollowsTheSnapshots_data()
    {
        rowsFollowTheSnapshots_data();
    }
    void tallyFollowsTheSnapshots();
    void summaryRowsFollowTheirKeys_data();
    void summaryRowsFollowTheirKeys();
};

void LiveListModelTest::rowsFollowTheSnapshots_data()
{
    QTest::addColumn<QStringList>("steps");
    const QString first = QStringLiteral("ADD a=10 b=20 c=30 d=40 CURRENT");
    QTest::newRow("added") << QStringList{first, "e=25", "f=5", "g=50"};
    QTest::newRow("changed in place") << QStringList{first, "b=21", "d=41 a=11"};
    QTest::newRow("moved by the order key") << QStringList{first, "a=35", "d=1", "b=45 c=15"};
    QTest::newRow("removed") << QStringList{first, "-b", "~d", "-a -c"};
    QTest::newRow("sent again unchanged") << QStringList{first, "b=20", "-b", "b=20"};
    QTest::newRow("several at once") << QStringList{first, "-a e=15 c=5 b=50", "a=1 -e ~c"};
    QTest::newRow("reset and resumed") << QStringList{first, "RESET a=10 c=35 e=22 CURRENT", "b=2"};
    QTest::newRow("from nothing and back") << QStringList{"ADD CURRENT", "a=1 b=2", "-a -b", "c=3"};
}

void LiveListModelTest::rowsFollowTheSnapshots()
{
    QFETCH(QStringList, steps);
    LiveListModel model({QStringLiteral("id"), QStringLiteral("n")}, idAndN);
    // A search for the documents b and c stays applied throughout.
    LiveListFilter search(&model, [](const firebase::DocumentSnapshot& document, const QString& text) {
        return text.contains(document.id());
    });
    search.setSearchText(QStringLiteral("BC"));
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester searchTester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    const int snapshots = playScript(steps, [&](const firebase::QuerySnapshot& snapshot) {
        model.apply(snapshot);
        QCOMPARE(rowsOf(model), documentsAsRows(snapshot.documents));
        QCOMPARE(rowsOf(search), documentsAsRows(snapshot.documents, QStringLiteral("bc")));
    });
    QVERIFY(snapshots >= 2);
    QVERIFY(model.loaded());
    QCOMPARE(resets.count(), 1);
}

// Rows that are not one document each (a summary), each set whole: "a=1 b=2" is row a with n 1,
// then row b.
void LiveListModelTest::summaryRowsFollowTheirKeys_data()
{
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("entering first and last") << QStringList{"b=1", "a=1 b=1 c=1"};
    QTest::newRow("changed in place") << QStringList{"a=1 b=1 c=1", "a=1 b=2 c=1"};
    QTest::newRow("leaving") << QStringList{"a=1 b=1 c=1 d=1", "a=1 c=1", ""};
    QTest::newRow("reordered") << QStringList{"a=1 b=1 c=1 d=1", "d=1 c=2 b=1 a=1", "b=1 d=1 a=3 c=2"};
    QTest::newRow("everything at once") << QStringList{"a=1 b=1 c=1", "e=1 c=5 a=1 f=2"};
}

void LiveListModelTest::summaryRowsFollowTheirKeys()
{
    QFETCH(QStringList, lists);
    LiveListModel model({QStringLiteral("id"), QStringLiteral("n")}, idAndN);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const QString& list : lists) {
        QList<firebase::DocumentSnapshot> rows;
        for (const QString& row : list.split(u' ', Qt::SkipEmptyParts)) {
            rows << firebase::DocumentSnapshot::existing(row.section(u'=', 0, 0),
                                                         {{QStringLiteral("n"), row.section(u'=', 1).toLongLong()}});
        }
        model.setRows(rows);
        QCOMPARE(rowsOf(model), list.split(u' ', Qt::SkipEmptyParts));
    }
    QCOMPARE(resets.count(), 1);
}

// A sum kept from the changes equals the sum over the documents after every snapshot.
void LiveListModelTest::tallyFollowsTheSnapshots()
{
    QFETCH(QStringList, steps);
    const firebase::DocumentTally<qint64> sumOfN(
        [](const firebase::DocumentSnapshot& document) { return document.value(QStringLiteral("n")).toLongLong(); });
    playScript(steps, [&](const firebase::QuerySnapshot& snapshot) {
        qint64 expected = 0;
        for (const firebase::DocumentSnapshot& document : snapshot.documents)
            expected += document.value(QStringLiteral("n")).toLongLong();
        QCOMPARE(sumOfN(snapshot), expected);
    });
}

QTEST_GUILESS_MAIN(LiveListModelTest)
#include "live_list_model_test.moc"
