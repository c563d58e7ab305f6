// The Tallyvane CSV of a completed sale: what is written, where, and what is refused.

#include "debug_capture.h"
#include "tallyvane_export.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

// Gives an empty string when the file cannot be opened. A missing file therefore shows up as a
// content mismatch, not as an error here.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QVERIFY and QCOMPARE here return from this helper only. The failure is recorded, but the calling
// slot carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The export as the counter runs it, until its outcome arrives on the event loop.
TallyvaneOutcome exportAndWait(const std::optional<nlohmann::ordered_json>& block, const QString& drop)
{
    // Filled by the callback once exportTallyvane reports back. context is the callback's receiver
    // and lives only for this wait.
    std::optional<TallyvaneOutcome> outcome;
    QObject context;
    exportTallyvane(block, drop, &context, [&](const TallyvaneOutcome& o) { outcome = o; });
    // qWaitFor runs the event loop for up to 10 s. With no outcome by then, a notSaved outcome
    // with its own text makes the following comparison fail and show why.
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
        return TallyvaneOutcome::notSaved(QStringLiteral("test gave up waiting"));
    return *outcome;
}

// The permission bits as the disk has them, links not followed.
int modeOf(const QString& path)
{
    struct stat status { };
    // lstat describes a link itself, not what it leads to. The 07777 mask keeps the permission,
    // setuid, setgid and sticky bits and drops the file-type bits. A folder made with 0700 reads
    // 0700, and a missing path reads -1.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

// Every slot gets a new drop folder and a new debug capture from init. Folders, files and links
// made by one test are therefore gone before the next test starts.
class TallyvaneExportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_drop = std::make_unique<QTemporaryDir>();
        QVERIFY(m_drop->isValid());
        // A new capture per test: the slots compare lines() against exact lists.
        m_debug.emplace();
    }
    void cleanup()
    {
        // Drops this test's capture, so the next test's init starts its own.
        m_debug.reset();
    }

    void everyKeyIsNeeded_data()
    {
        QTest::addColumn<QString>("emptyKey");
        // One row per block key; each row blanks just that key.
        for (const char* key : {"transactionId", "csvContent", "targetDirectoryPath", "timestamp", "baseFileName",
                                "tempFileName", "fileName", "tempFilePath", "csvFilePath"})
            QTest::newRow(key) << key;
    }

    void everyKeyIsNeeded()
    {
        QFETCH(QString, emptyKey);
        nlohmann::ordered_json json = blockJson("sales");
        // The timestamp is blanked as JSON null, and every other key as an empty string.
        json[emptyKey.toStdString()] = (emptyKey == "timestamp") ? nlohmann::ordered_json() : "";
        QVERIFY(!TallyvaneExport::fromJson(json).isComplete());
        // An incomplete block is refused before anything reaches the disk. The checks are the
        // failure text, a single debug line and no "sales" folder.
        QCOMPARE(exportAndWait(json, m_drop->path()).failure,
                 QStringLiteral("the backend's export data is incomplete"));
        QCOMPARE(m_debug->lines(), QStringList{"Tallyvane export skipped: incomplete backend export data."});
        QVERIFY(!QDir(m_drop->filePath("sales")).exists());
    }

    void noBlockIsAnOutcomeToo()
    {
        // A missing block still reaches the callback, with its own failure text and a different
        // debug line.
        QCOMPARE(exportAndWait(std::nullopt, m_drop->path()).failure,
                 QStringLiteral("the backend sent no export data"));
        QCOMPARE(m_debug->lines(), QStringList{"Tallyvane export data was not returned by the backend."});
    }

    void savedInANewFolder()
    {
        // The target is three levels below the drop folder, and none of them exist yet, so the
        // export must create them all.
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("2026/12/till-1"));
        QVERIFY(!unsafeExportPath(block, m_drop->path()));
        const TallyvaneOutcome outcome = exportAndWait(blockJson("2026/12/till-1"), m_drop->path());
        QVERIFY2(outcome.saved(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(outcome.csvFilePath, block.csvFilePath);
        QVERIFY(m_debug->lines().contains("Tallyvane CSV saved: " + block.csvFilePath));
        QCOMPARE(readFile(block.csvFilePath), QStringLiteral("ref,item,qty\nTX-9,Garri ₦,2\n"));
        // The temporary file does not remain once the final CSV is in place.
        QVERIFY(!QFile::exists(block.tempFilePath));
        QVERIFY(m_debug->lines().contains("Transaction TX-9 saved as sale-TX-9.csv"));
    }

    void hostilePathsWriteNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // %1: the drop folder
        // "%1" is replaced by the drop folder. The sibling "%1-evil" shares the drop folder's text
        // as a prefix, so a plain prefix test on the text would let it through.
        QTest::newRow("folder outside") << "targetDirectoryPath"
                                        << "/tmp/elsewhere";
        QTest::newRow("folder climbs out") << "targetDirectoryPath"
                                           << "%1/../escape";
        QTest::newRow("folder relative") << "targetDirectoryPath"
                                         << "sales";
        QTest::newRow("drop folder's sibling") << "targetDirectoryPath"
                                               << "%1-evil";
        // The file paths agree with the folder, so the folder checks alone decide.
        QTest::newRow("every path in the drop folder's sibling") << "every path"
                                                                 << "%1-evil";
        // This path resolves back inside the drop folder, yet it is refused: a ".." in the path is
        // enough.
        QTest::newRow("folder steps back in") << "targetDirectoryPath"
                                              << "%1/x/../sales";
        QTest::newRow("final elsewhere") << "csvFilePath"
                                         << "/tmp/sale.csv";
        // The final file must sit directly in the target folder, not below it.
        QTest::newRow("final in a sub-folder") << "csvFilePath"
                                               << "%1/sales/deeper/sale.csv";
        QTest::newRow("final climbs out") << "csvFilePath"
                                          << "%1/sales/../../sale.csv";
        QTest::newRow("temporary elsewhere") << "tempFilePath"
                                             << "/tmp/sale.tmp";
        // Reserved device names and drive prefixes are refused in the file name as well.
        QTest::newRow("device name") << "csvFilePath"
                                     << "%1/sales/CON.csv";
        QTest::newRow("drive in name") << "csvFilePath"
                                       << "%1/sales/C:sale.csv";
        QTest::newRow("file name with separator") << "fileName"
                                                  << "../sale.csv";
        // A temporary path equal to the final path is refused, though both lie in the right
        // folder.
        QTest::newRow("temporary is the final file") << "tempFilePath"
                                                     << "%1/sales/sale-TX-9.csv";
    }

    void hostilePathsWriteNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        nlohmann::ordered_json json = blockJson("sales");
        const QString path = QString(value).replace("%1", m_drop->path());
        // "every path" rebuilds the whole block at the hostile folder, so its paths agree. The
        // other rows overwrite one key of a sound block.
        if (key == "every path")
            json = blockJsonAt(path);
        else
            json[key.toStdString()] = path.toStdString();
        const auto unsafe = unsafeExportPath(TallyvaneExport::fromJson(json), m_drop->path());
        QVERIFY(unsafe);
        // The export's failure must be the very reason unsafeExportPath gives. Both take the same
        // decision.
        QCOMPARE(exportAndWait(json, m_drop->path()).failure, unsafe);
        // A single debug line, from the skip; nothing was attempted on the disk.
        QVERIFY2(m_debug->lines().size() == 1 && m_debug->lines().first().startsWith("Tallyvane export skipped: "),
                 qPrintable(m_debug->lines().join(" | ")));
        QVERIFY(!QFile::exists("/tmp/sale.csv"));
        QVERIFY(!QDir(m_drop->filePath("sales")).exists());
        QVERIFY(!QDir(m_drop->path() + "-evil").exists());
    }

    // A link below the drop folder, made by someone else on this computer, that leads out of it:
    // nothing is made or written through it.
    void linksLeadingOutWriteNothing_data()
    {
        // Each row places one link at a different depth of the target path. The "failure" column
        // is the outcome's failure text.
        QTest::addColumn<QString>("link"); // below the drop folder; leads to <outside>/<link's name>
        QTest::addColumn<QString>("folder"); // the block's target, below the drop folder
        QTest::addColumn<QString>("failure");
        const QString outside = "the target folder is outside the Tallyvane drop folder";
        QTest::newRow("store folder") << "store1"
                                      << "store1" << outside;
        QTest::newRow("below the store folder") << "store1"
                                                << "store1/2026/12" << outside;
        QTest::newRow("folder on the way") << "2026"
                                           << "2026/store1" << outside;
        // A link with nothing at its end, placed where the final CSV will go. It is refused as an
        // existing file rather than followed.
        QTest::newRow("final name, dangling") << "sales/sale-TX-9.csv"
                                              << "sales"
                                              << "a file named sale-TX-9.csv exists already";
    }

    void linksLeadingOutWriteNothing()
    {
        QFETCH(QString, link);
        QFETCH(QString, folder);
        QFETCH(QString, failure);
        QTemporaryDir outside;
        const QString linkPath = m_drop->filePath(link);
        QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
        const QString linkTarget = outside.filePath(QFileInfo(link).fileName());
        // Only the ".csv" link is left dangling; the others lead to a real folder, so the export
        // could descend through them.
        const bool dangling = link.endsWith(".csv");
        if (!dangling)
            QVERIFY(QDir().mkpath(linkTarget));
        QVERIFY(QFile::link(linkTarget, linkPath));

        QCOMPARE(exportAndWait(blockJson(folder), m_drop->path()).failure, failure);
        QVERIFY(m_debug->lines().first().startsWith("Error dropping transaction CSV: "));
        QStringList written;
        // Lists everything in the outside folder, hidden entries and sub-folders included.
        QDirIterator entries(outside.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            written.append(entries.next());
        // Outside holds only the link's own target folder, with nothing in it, or nothing at all
        // for the dangling link.
        QCOMPARE(written, dangling ? QStringList() : QStringList{linkTarget});
    }

    // The owner may keep the drop folder itself elsewhere behind a link: sales go where it leads.
    void aLinkedDropFolderIsFollowed()
    {
        // Unlike links below the drop folder, a drop folder that is itself a link is used. The CSV
        // lands in the folder the link leads to.
        const QString real = m_drop->filePath("real");
        QVERIFY(QDir().mkpath(real));
        const QString drop = m_drop->filePath("drop");
        QVERIFY(QFile::link(real, drop));
        const QString target = drop + "/sales";
        const TallyvaneOutcome outcome = exportAndWait(blockJsonAt(target), drop);
        QVERIFY2(outcome.saved(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(readFile(real + "/sales/sale-TX-9.csv"), QStringLiteral("ref,item,qty\nTX-9,Garri ₦,2\n"));
    }

    // Sales are the owner's alone: every folder made and the file, whatever the umask says.
    void foldersAndFileArePrivate()
    {
        // With umask 0, any restrictive mode on the new folders or file must come from the export
        // itself. The umask is restored straight after the export, before any check can return
        // early.
        const mode_t umaskBefore = ::umask(0);
        // The drop folder "not-yet" does not exist either, so the export makes it, and it too must
        // be 0700.
        const QString drop = m_drop->filePath("not-yet");
        const TallyvaneOutcome outcome = exportAndWait(blockJsonAt(drop + "/2026/12"), drop);
        ::umask(umaskBefore);
        QVERIFY2(outcome.saved(), qPrintable(outcome.failure.value_or(QString())));
        for (const QString& folder : {drop, drop + "/2026", drop + "/2026/12"})
            QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(drop + "/2026/12/sale-TX-9.csv"), 0600);
    }

    // An earlier sale's CSV in the target folder, or a link that leads nowhere, named by the
    // backend as this sale's temporary or final file: it stays as it was, the outcome says why
    // this sale is missing, and nothing of this sale is left in the folder.
    void existingNamesAreNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("danglingLink");
        QTest::newRow("temporary names a file") << "tempFilePath" << false;
        QTest::newRow("final names a file") << "csvFilePath" << false;
        QTest::newRow("temporary names a dangling link") << "tempFilePath" << true;
        QTest::newRow("final names a dangling link") << "csvFilePath" << true;
    }

    void existingNamesAreNeverWrittenOver()
    {
        QFETCH(QString, key);
        QFETCH(bool, danglingLink);
        nlohmann::ordered_json json = blockJson("sales");
        const QString earlier = m_drop->filePath("sales/earlier.csv");
        // Points the temporary or the final path at earlier.csv. The other path keeps its default
        // name in "sales".
        json[key.toStdString()] = earlier.toStdString();
        QVERIFY(QDir().mkpath(m_drop->filePath("sales")));
        // A link to gone.csv, which does not exist.
        if (danglingLink)
            QVERIFY(QFile::link(m_drop->filePath("gone.csv"), earlier));
        else
            writeFile(earlier, "earlier sale\n");

        QCOMPARE(exportAndWait(json, m_drop->path()).failure,
                 QStringLiteral("a file named earlier.csv exists already"));
        if (danglingLink)
            QCOMPARE(QFileInfo(earlier).symLinkTarget(), m_drop->filePath("gone.csv"));
        else
            QCOMPARE(readFile(earlier), QStringLiteral("earlier sale\n"));
        // Only earlier.csv remains, hidden entries included. Neither this sale's temporary file
        // nor its final file is left behind.
        QCOMPARE(QDir(m_drop->filePath("sales"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"earlier.csv"});
        // gone.csv was not created, so nothing was written through the dangling link.
        QVERIFY(!QFileInfo::exists(m_drop->filePath("gone.csv")));
        QVERIFY(m_debug->lines().first().startsWith("Error dropping transaction CSV: "));
    }

    void aFolderThatCannotBeMadeLeavesNoFile()
    {
        // The empty file named "blocked" makes the folder blocked/inner impossible to create.
        writeFile(m_drop->filePath("blocked"), {}); // a file where the folder should be
        const TallyvaneExport block = TallyvaneExport::fromJson(blockJson("blocked/inner"));
        QCOMPARE(exportAndWait(blockJson("blocked/inner"), m_drop->path()).failure,
                 QStringLiteral("its folder cannot be created"));
        // Both the "could not be saved" line and an error line appear, and the error line comes
        // first.
        QVERIFY(m_debug->lines().contains("Tallyvane CSV could not be saved."));
        QVERIFY(m_debug->lines().first().startsWith("Error dropping transaction CSV: "));
        QVERIFY(!QFile::exists(block.csvFilePath));
    }

private:
    [[nodiscard]] nlohmann::ordered_json blockJson(const QString& folder) const
    {
        // The target is given relative to this test's drop folder.
        return blockJsonAt(m_drop->filePath(folder));
    }

    static nlohmann::ordered_json blockJsonAt(const QString& target)
    {
        // A complete block whose paths all lie directly in the target folder. Every test that
        // saves compares the file with this CSV text.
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

    // A unique_ptr so that init can replace the folder for each test. The old QTemporaryDir is
    // destroyed with it, which removes its contents by default.
    std::unique_ptr<QTemporaryDir> m_drop;
    // Empty outside a test; init fills it and cleanup resets it.
    std::optional<DebugCapture> m_debug;
};

// A QCoreApplication without GUI is enough: qWaitFor needs only an event loop to deliver the
// outcome.
QTEST_GUILESS_MAIN(TallyvaneExportTest)
#include "tallyvane_export_test.moc"
