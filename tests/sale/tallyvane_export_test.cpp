// The Tallyvane CSV of a completed sale: what is written, where, and what is refused.

#include "debug_capture.h"
#include "tallyvane_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The export as the counter runs it, until its outcome arrives on the event loop.
TallyvaneOutcome exportAndWait(const std::optional<nlohmann::ordered_json>& block, const QString& drop)
{
    std::optional<TallyvaneOutcome> outcome;
    QObject context;
    exportTallyvane(block, drop, &context, [&](const TallyvaneOutcome& o) { outcome = o; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
        return TallyvaneOutcome::notSaved(QStringLiteral("test gave up waiting"));
    return *outcome;
}

} // namespace

class TallyvaneExportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_drop = std::make_unique<QTemporaryDir>();
        QVERIFY(m_drop->isValid());
        m_debug.emplace();
    }
    void cleanup() { m_debug.reset(); }

    void everyKeyIsNeeded_data()
    {
        QTest::addColumn<QString>("emptyKey");
        for (const char* key : {"transactionId", "csvContent", "targetDirectoryPath", "timestamp",
                                "baseFileName", "tempFileName", "fileName", "tempFilePath", "csvFilePath"})
            QTest::newRow(key) << key;
    }

    void everyKeyIsNeeded()
    {
        QFETCH(QString, emptyKey);
        nlohmann::ordered_json json = blockJson("sales");
        json[emptyKey.toStdString()] = (emptyKey == "timestamp") ? nlohmann::ordered_json() : "";
        QVERIFY(!TallyvaneExport::fromJson(json).isComplete());
        QCOMPARE(exportAndWait(json, m_drop->path()).failure,
                 QStringLiteral("the backend's export data is incomplete"));
        QCOMPARE(m_debug->lines(), QStringList{"Tallyvane export skipped: incomplete backend export data."});
        QVERIFY(!QDir(m_drop->filePath("sales")).exists());
    }

    void noBlockIsAnOutcomeToo()
    {
        QCOMPARE(exportAndWait(std::nullopt, m_drop->path()).failure,
                 QStringLiteral("the backend sent no export data"));
        QCOMPARE(m_debug->lines(), QStringList{"Tallyvane export data was not returned by the backend."});
    }

    void savedInANewFolder()
    {
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("2026/12/till-1"));
        QVERIFY(!unsafeExportPath(block, m_drop->path()));
        const TallyvaneOutcome outcome = exportAndWait(blockJson("2026/12/till-1"), m_drop->path());
        QVERIFY2(outcome.saved(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(outcome.csvFilePath, block.csvFilePath);
        QVERIFY(m_debug->lines().contains("Tallyvane CSV saved: " + block.csvFilePath));
        QCOMPARE(readFile(block.csvFilePath), QStringLiteral("ref,item,qty\nTX-9,Garri ₦,2\n"));
        QVERIFY(!QFile::exists(block.tempFilePath));
        QVERIFY(m_debug->lines().contains("Transaction TX-9 saved as sale-TX-9.csv"));
    }

    void hostilePathsWriteNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // %1: the drop folder
        QTest::newRow("folder outside") << "targetDirectoryPath" << "/tmp/elsewhere";
        QTest::newRow("folder climbs out") << "targetDirectoryPath" << "%1/../escape";
        QTest::newRow("folder relative") << "targetDirectoryPath" << "sales";
        QTest::newRow("drop folder's sibling") << "targetDirectoryPath" << "%1-evil";
        QTest::newRow("final elsewhere") << "csvFilePath" << "/tmp/sale.csv";
        QTest::newRow("final in a sub-folder") << "csvFilePath" << "%1/sales/deeper/sale.csv";
        QTest::newRow("final climbs out") << "csvFilePath" << "%1/sales/../../sale.csv";
        QTest::newRow("temporary elsewhere") << "tempFilePath" << "/tmp/sale.tmp";
        QTest::newRow("device name") << "csvFilePath" << "%1/sales/CON.csv";
        QTest::newRow("drive in name") << "csvFilePath" << "%1/sales/C:sale.csv";
        QTest::newRow("file name with separator") << "fileName" << "../sale.csv";
        QTest::newRow("temporary is the final file") << "tempFilePath" << "%1/sales/sale-TX-9.csv";
    }

    void hostilePathsWriteNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        nlohmann::ordered_json json = blockJson("sales");
        json[key.toStdString()] = QString(value).replace("%1", m_drop->path()).toStdString();
        const auto unsafe = unsafeExportPath(TallyvaneExport::fromJson(json), m_drop->path());
        QVERIFY(unsafe);
        QCOMPARE(exportAndWait(json, m_drop->path()).failure, unsafe);
        QVERIFY2(m_debug->lines().size() == 1 && m_debug->lines().first().startsWith("Tallyvane export skipped: "),
                 qPrintable(m_debug->lines().join(" | ")));
        QVERIFY(!QFile::exists("/tmp/sale.csv"));
        QVERIFY(!QDir(m_drop->filePath("sales")).exists());
    }

    // An earlier sale's CSV in the target folder, named by the backend as this sale's
    // temporary or final file: it keeps its bytes, and the outcome says why this one is missing.
    void existingFilesAreNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("keptInTemporary");
        QTest::newRow("temporary names it") << "tempFilePath" << false;
        QTest::newRow("final names it") << "csvFilePath" << true;
    }

    void existingFilesAreNeverWrittenOver()
    {
        QFETCH(QString, key);
        QFETCH(bool, keptInTemporary);
        nlohmann::ordered_json json = blockJson("sales");
        const QString earlier = m_drop->filePath("sales/earlier.csv");
        json[key.toStdString()] = earlier.toStdString();
        QVERIFY(QDir().mkpath(m_drop->filePath("sales")));
        writeFile(earlier, "earlier sale\n");

        QCOMPARE(exportAndWait(json, m_drop->path()).failure, QStringLiteral("a file named earlier.csv exists already"));
        QCOMPARE(readFile(earlier), QStringLiteral("earlier sale\n"));
        const QString temporary = m_drop->filePath("sales/sale-TX-9.csv.tmp");
        QCOMPARE(QFile::exists(temporary), keptInTemporary); // kept, so the sale is not lost
        QVERIFY(m_debug->lines().first().startsWith("Error dropping transaction CSV: "));
    }

    void aFolderThatCannotBeMadeLeavesNoFile()
    {
        writeFile(m_drop->filePath("blocked"), {}); // a file where the folder should be
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("blocked/inner"));
        QCOMPARE(exportAndWait(blockJson("blocked/inner"), m_drop->path()).failure,
                 QStringLiteral("its folder cannot be created"));
        QVERIFY(m_debug->lines().contains("Tallyvane CSV could not be saved."));
        QVERIFY(m_debug->lines().first().startsWith("Error dropping transaction CSV: "));
        QVERIFY(!QFile::exists(block.csvFilePath));
    }

private:
    nlohmann::ordered_json blockJson(const QString& folder) const
    {
        const QString target = m_drop->filePath(folder);
        return {{"transactionId", "TX-9"},
                {"csvContent", "ref,item,qty\nTX-9,Garri ₦,2\n"},
                {"targetDirectoryPath", target.toStdString()},
                {"timestamp", "20261214T101500"},
                {"baseFileName", "sale-TX-9"},
                {"tempFileName", "sale-TX-9.csv.tmp"},
                {"fileName", "sale-TX-9.csv"},
                {"tempFilePath", (target + "/sale-TX-9.csv.tmp").toStdString()},
                {"csvFilePath", (target + "/sale-TX-9.csv").toStdString()}};
    }

    std::unique_ptr<QTemporaryDir> m_drop;
    std::optional<DebugCapture> m_debug;
};

QTEST_GUILESS_MAIN(TallyvaneExportTest)
#include "tallyvane_export_test.moc"
