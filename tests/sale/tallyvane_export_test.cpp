// The Tallyvane CSV of a completed sale: what is written, where, and what is refused.

#include "debug_capture.h"
#include "tallyvane_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TallyvaneExportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_drop.isValid());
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
        const TallyvaneExport block = TallyvaneExport::fromJson(json);
        QVERIFY(!block.isComplete());
        exportTallyvaneSilently(block, m_drop.path());
        QCOMPARE(m_debug->lines(), QStringList{"Tallyvane export skipped: incomplete backend export data."});
        QVERIFY(!QDir(m_drop.filePath("sales")).exists());
    }

    void savedInANewFolder()
    {
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("2026/12/till-1"));
        QVERIFY(!unsafeExportPath(block, m_drop.path()));
        exportTallyvaneSilently(block, m_drop.path());
        QTRY_VERIFY(m_debug->lines().contains("Tallyvane CSV saved: " + block.csvFilePath));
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
    }

    void hostilePathsWriteNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        nlohmann::ordered_json json = blockJson("sales");
        json[key.toStdString()] = QString(value).replace("%1", m_drop.path()).toStdString();
        const TallyvaneExport block = TallyvaneExport::fromJson(json);
        QVERIFY(unsafeExportPath(block, m_drop.path()));
        exportTallyvaneSilently(block, m_drop.path());
        QVERIFY2(m_debug->lines().size() == 1 && m_debug->lines().first().startsWith("Tallyvane export skipped: "),
                 qPrintable(m_debug->lines().join(" | ")));
        QVERIFY(!QFile::exists("/tmp/sale.csv"));
        QVERIFY(!QDir(m_drop.filePath("sales")).exists());
    }

    void anExistingFileIsNeverOverwritten()
    {
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("sales"));
        QVERIFY(QDir().mkpath(block.targetDirectoryPath));
        QFile existing(block.csvFilePath);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier sale\n");
        existing.close();

        QVERIFY(!dropTransactionCSV(block.csvContent, block.csvFilePath, block.fileName,
                                    block.targetDirectoryPath, block.tempFilePath, block.transactionId));
        QCOMPARE(readFile(block.csvFilePath), QStringLiteral("earlier sale\n"));
        QCOMPARE(readFile(block.tempFilePath), block.csvContent); // kept, so the sale is not lost
        QVERIFY(m_debug->lines().last().startsWith("Error dropping transaction CSV: "));
    }

    void aFolderThatCannotBeMadeLeavesNoFile()
    {
        QFile blocker(m_drop.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("blocked/inner"));
        exportTallyvaneSilently(block, m_drop.path());
        QTRY_VERIFY(m_debug->lines().contains("Tallyvane CSV could not be saved."));
        QVERIFY(m_debug->lines().first().startsWith("Error dropping transaction CSV: "));
        QVERIFY(!QFile::exists(block.csvFilePath));
    }

private:
    nlohmann::ordered_json blockJson(const QString& folder) const
    {
        const QString target = m_drop.filePath(folder);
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

    QTemporaryDir m_drop;
    std::optional<DebugCapture> m_debug;
};

QTEST_GUILESS_MAIN(TallyvaneExportTest)
#include "tallyvane_export_test.moc"
