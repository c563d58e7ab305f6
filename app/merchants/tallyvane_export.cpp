/*
 * Saves a completed sale's CSV into the Tallyvane drop folder, as the backend describes it.
 * fromJson reads the nine fields as text, and isComplete requires every one of them.
 * unsafeExportPath then checks that the target folder and both file paths sit inside the drop
 * folder. Only after that does a thread pool worker write the temporary file and rename it into
 * place. The outcome returns through a queued call on the application object, and done runs only
 * while context still exists.
 */
#include "tallyvane_export.h"

#include "debug_output.h"
#include "json_text.h"
#include "safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {

QString textOf(const nlohmann::ordered_json& block, const char* key)
{
    const auto it = block.find(key);
    // A missing key gives an empty text, as does a value jsonAsText cannot read as text;
    // isComplete then rejects the block.
    return it == block.end() ? QString() : jsonAsText(*it).value_or(QString());
}

#ifdef Q_OS_WIN
// Windows paths compare without regard to case, so C:/Drop and c:/drop name the same folder.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool isWithin(const QString& path, const QString& folder)
{
    // The added slash keeps sibling names out: with folder /drop, /drop and /drop/sales pass, but
    // /dropbox does not.
    return path.compare(folder, kPathCase) == 0 || path.startsWith(folder + u'/', kPathCase);
}

QString cleanAbsolute(const QString& path)
{
    // Turns backslashes into slashes and folds . and .. segments, so C:\drop\a\..\b becomes
    // C:/drop/b; a relative path stays relative.
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

} // namespace

TallyvaneExport TallyvaneExport::fromJson(const nlohmann::ordered_json& block)
{
    return {textOf(block, "transactionId"), textOf(block, "csvContent"),
            textOf(block, "targetDirectoryPath"), textOf(block, "timestamp"),
            textOf(block, "baseFileName"), textOf(block, "tempFileName"),
            textOf(block, "fileName"), textOf(block, "tempFilePath"),
            textOf(block, "csvFilePath")};
}

bool TallyvaneExport::isComplete() const
{
    for (const QString* value : {&transactionId, &csvContent, &targetDirectoryPath, &timestamp,
                                 &baseFileName, &tempFileName, &fileName, &tempFilePath,
                                 &csvFilePath}) {
        if (value->isEmpty())
            return false;
    }
    return true;
}

std::optional<QString> unsafeExportPath(const TallyvaneExport& block, const QString& dropFolder)
{
    const QString drop = cleanAbsolute(dropFolder);
    const QString target = cleanAbsolute(block.targetDirectoryPath);
    // An empty or relative drop folder leaves nothing to compare against, so every block is
    // refused.
    if (drop.isEmpty() || !QDir::isAbsolutePath(drop))
        return QStringLiteral("no Tallyvane drop folder is set");
    // The raw path is checked for .. as well: /drop/a/../b cleans to /drop/b, which is inside the
    // folder, yet it is refused.
    if (!QDir::isAbsolutePath(target) || !isWithin(target, drop) ||
        QDir::fromNativeSeparators(block.targetDirectoryPath).split(u'/').contains(QStringLiteral("..")))
        return QStringLiteral("the target folder is outside the Tallyvane drop folder");
    if (!isPlainFileName(block.fileName))
        return QStringLiteral("the file name is not a plain name");
    for (const QString& path : {block.tempFilePath, block.csvFilePath}) {
        const QString clean = cleanAbsolute(path);
        const QFileInfo file(clean);
        // Each file's folder must equal the target exactly: with target /drop/sales,
        // /drop/sales/x.csv passes and /drop/sales/sub/x.csv does not.
        if (!isPlainFileName(file.fileName()) || file.path().compare(target, kPathCase) != 0 ||
            QDir::fromNativeSeparators(path).split(u'/').contains(QStringLiteral("..")))
            return QStringLiteral("a file path is not a plain name in the target folder");
    }
    return std::nullopt;
}

bool dropTransactionCSV(const QString& csvContent, const QString& csvFilePath,
                        const QString& fileName, const QString& targetDirectoryPath,
                        const QString& tempFilePath, const QString& transactionId, QString* failure)
{
    auto fail = [failure](const QString& error) {
        debugLine(QStringLiteral("Error dropping transaction CSV: ") + error);
        if (failure)
            *failure = error;
        return false;
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(targetDirectoryPath))
        return fail(QStringLiteral("cannot create the folder ") + targetDirectoryPath);

    QFile temporary(tempFilePath);
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(temporary.errorString() + QStringLiteral(": ") + tempFilePath);
    const QByteArray bytes = csvContent.toUtf8();
    // A short write counts as a failure, and the file is flushed to the disk before it is renamed.
    if (temporary.write(bytes) != bytes.size() || !flushToDisk(temporary))
        return fail(temporary.errorString() + QStringLiteral(": ") + tempFilePath);
    temporary.close();

    // An existing final file is kept; the sale's content stays in the temporary file, and the
    // message names both paths.
    if (QFileInfo::exists(csvFilePath))
        return fail(QStringLiteral("%1 exists already; the sale stays in %2").arg(csvFilePath, tempFilePath));
    if (!QFile::rename(tempFilePath, csvFilePath))
        return fail(QStringLiteral("cannot rename %1 to %2").arg(tempFilePath, csvFilePath));

    debugLine(QStringLiteral("Transaction ") + transactionId + QStringLiteral(" saved as ") + fileName);
    return true;
}

void exportTallyvaneSilently(const TallyvaneExport& block, const QString& dropFolder, QObject* context,
                             std::function<void(TallyvaneFailure)> done)
{
    const QPointer<QObject> guard(context);
    // Told from the worker thread too: the application object receives it, the context may be gone.
    const auto tell = [guard, done](TallyvaneFailure failure) {
        if (!done)
            return;
        // The call is queued even on the event loop's own thread, so done never runs before
        // exportTallyvaneSilently returns.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, failure] {
                // A null context gives a null guard, so done never runs for it.
                if (guard)
                    done(failure);
            },
            Qt::QueuedConnection);
    };
    if (!block.isComplete()) {
        debugLine(QStringLiteral("Tallyvane export skipped: incomplete backend export data."));
        return tell(QStringLiteral("the backend's export data is incomplete"));
    }
    if (const auto unsafe = unsafeExportPath(block, dropFolder)) {
        debugLine(QStringLiteral("Tallyvane export skipped: ") + *unsafe + u'.');
        return tell(*unsafe);
    }
    // The block is captured by value, so the caller's copy may go away before the worker runs.
    QThreadPool::globalInstance()->start([block, tell] {
        QString failure;
        if (dropTransactionCSV(block.csvContent, block.csvFilePath, block.fileName,
                               block.targetDirectoryPath, block.tempFilePath, block.transactionId, &failure)) {
            debugLine(QStringLiteral("Tallyvane CSV saved: ") + block.csvFilePath);
            tell(std::nullopt);
        } else {
            debugLine(QStringLiteral("Tallyvane CSV could not be saved."));
            tell(failure);
        }
    });
}
