/*
 * Checks the CSV that the backend sends with a completed sale and writes it into a folder under
 * the configured drop folder. exportTallyvane reads the block and checks it with isComplete and
 * unsafeExportPath. It then hands dropTransactionCSV to the global thread pool, and the outcome
 * comes back on the application's event loop through a queued call. dropTransactionCSV makes the
 * target folder, refuses names already taken, writes a new owner-only temporary file, flushes it
 * and renames it to the final name. Every path and name comes from the backend, so each is checked
 * before anything is written.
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
    return it == block.end() ? QString() : jsonAsText(*it).value_or(QString());
}

// Shared by the path check and the folder creation, so both report the same reason.
const QString kOutside = QStringLiteral("the target folder is outside the Tallyvane drop folder");

QString cleanAbsolute(const QString& path)
{
    // Separators become '/' and "." and ".." steps are folded, so later checks compare one
    // spelling of each path.
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

} // namespace

TallyvaneExport TallyvaneExport::fromJson(const nlohmann::ordered_json& block)
{
    return {textOf(block, "transactionId"), textOf(block, "csvContent"),   textOf(block, "targetDirectoryPath"),
            textOf(block, "timestamp"),     textOf(block, "baseFileName"), textOf(block, "tempFileName"),
            textOf(block, "fileName"),      textOf(block, "tempFilePath"), textOf(block, "csvFilePath")};
}

// One empty field makes the block incomplete, so a half-filled block is never written.
bool TallyvaneExport::isComplete() const
{
    for (const QString* value : {&transactionId, &csvContent, &targetDirectoryPath, &timestamp, &baseFileName,
                                 &tempFileName, &fileName, &tempFilePath, &csvFilePath}) {
        if (value->isEmpty())
            return false;
    }
    return true;
}

std::optional<QString> unsafeExportPath(const TallyvaneExport& block, const QString& dropFolder)
{
    const QString drop = cleanAbsolute(dropFolder);
    const QString target = cleanAbsolute(block.targetDirectoryPath);
    // An empty or relative drop folder gives no base to confine paths to, so everything is
    // refused.
    if (drop.isEmpty() || !QDir::isAbsolutePath(drop))
        return QStringLiteral("no Tallyvane drop folder is set");
    // The raw path is also searched for ".." steps, because cleaning folds them away. For example,
    // "/drop/a/../b" cleans to "/drop/b", which is inside the drop folder, yet it is still
    // refused.
    if (!QDir::isAbsolutePath(target) || !isInsideFolder(target, drop) ||
        QDir::fromNativeSeparators(block.targetDirectoryPath).split(u'/').contains(QStringLiteral("..")))
        return kOutside;
    if (!isPlainFileName(block.fileName))
        return QStringLiteral("the file name is not a plain name");
    // Each file must sit directly in the target: its cleaned parent must be the target itself, not
    // a subfolder, and its last part must be a plain name.
    for (const QString& path : {block.tempFilePath, block.csvFilePath}) {
        const QString clean = cleanAbsolute(path);
        const QFileInfo file(clean);
        if (!isPlainFileName(file.fileName()) || !isSamePath(file.path(), target) ||
            QDir::fromNativeSeparators(path).split(u'/').contains(QStringLiteral("..")))
            return QStringLiteral("a file path is not a plain name in the target folder");
    }
    // With equal paths the temporary file would already be the final file, so the block is
    // refused.
    if (isSamePath(cleanAbsolute(block.tempFilePath), cleanAbsolute(block.csvFilePath)))
        return QStringLiteral("the temporary file is the final file");
    return std::nullopt;
}

TallyvaneOutcome dropTransactionCSV(const TallyvaneExport& block, const QString& dropFolder)
{
    // Each failure logs the detailed path and gives the caller only the short reason.
    auto fail = [](const QString& reason, const QString& detail) {
        debugLine(QStringLiteral("Error dropping transaction CSV: ") + detail);
        return TallyvaneOutcome::notSaved(reason);
    };
    // makeConfinedFolder judges the folder as the disk has it, so a link leading out is caught
    // here even after the text checks passed.
    switch (makeConfinedFolder(dropFolder, block.targetDirectoryPath)) {
    case ConfinedFolder::Made:
        break;
    case ConfinedFolder::Outside:
        return fail(kOutside, block.targetDirectoryPath + QStringLiteral(" leads outside ") + dropFolder);
    case ConfinedFolder::Failed:
        return fail(QStringLiteral("its folder cannot be created"),
                    QStringLiteral("cannot create the folder ") + block.targetDirectoryPath);
    }

    const auto taken = [&fail](const QString& path) {
        return fail(QStringLiteral("a file named %1 exists already").arg(QFileInfo(path).fileName()),
                    QStringLiteral("%1 exists already").arg(path));
    };
    // Both names are looked at before anything is written, so a refused sale leaves no file.
    for (const QString& path : {block.tempFilePath, block.csvFilePath}) {
        if (nameIsTaken(path))
            return taken(path);
    }

    // NewOnly: a temporary name that is taken meanwhile, even by a link, is never opened. Sales
    // are the owner's alone, like the folder: 0600, whatever the umask.
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile temporary(block.tempFilePath);
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        // Opening also fails when the name was taken after the look above, and that case gets the
        // same reason as a name found taken.
        if (nameIsTaken(block.tempFilePath))
            return taken(block.tempFilePath);
        return fail(QStringLiteral("the file cannot be written"),
                    temporary.errorString() + QStringLiteral(": ") + block.tempFilePath);
    }
    // The content goes out as UTF-8 bytes. The file is not opened in text mode, so line ends are
    // not converted.
    const QByteArray bytes = block.csvContent.toUtf8();
    // Permissions are set again after opening. A short write counts as a failure, like a failed
    // flush.
    if (!temporary.setPermissions(kOwnerOnly) || temporary.write(bytes) != bytes.size() || !flushToDisk(temporary))
        return fail(QStringLiteral("the file cannot be written"),
                    temporary.errorString() + QStringLiteral(": ") + block.tempFilePath);
    temporary.close();

    // When the rename fails, a second look at the final path tells a name taken meanwhile apart
    // from any other failure.
    if (!renameToNewName(block.tempFilePath, block.csvFilePath)) {
        if (nameIsTaken(block.csvFilePath)) {
            // Taken since the look above: the temporary file is ours alone to remove.
            QFile::remove(block.tempFilePath);
            return taken(block.csvFilePath);
        }
        return fail(QStringLiteral("the file cannot be renamed"),
                    QStringLiteral("cannot rename %1 to %2").arg(block.tempFilePath, block.csvFilePath));
    }

    debugLine(QStringLiteral("Transaction ") + block.transactionId + QStringLiteral(" saved as ") + block.fileName);
    // A saved outcome carries the final path and no failure.
    return {block.csvFilePath, std::nullopt};
}

namespace {

// Why the block is not written at all, or nothing when it is to be written.
std::optional<QString> skipReason(const std::optional<nlohmann::ordered_json>& json, const QString& dropFolder,
                                  TallyvaneExport& block)
{
    // Having no block is a skip reported to the caller, not an error of the sale.
    if (!json) {
        debugLine(QStringLiteral("Tallyvane export data was not returned by the backend."));
        return QStringLiteral("the backend sent no export data");
    }
    // block is an out parameter, filled here so that the caller can write it when no reason is
    // returned.
    block = TallyvaneExport::fromJson(*json);
    if (!block.isComplete()) {
        debugLine(QStringLiteral("Tallyvane export skipped: incomplete backend export data."));
        return QStringLiteral("the backend's export data is incomplete");
    }
    // Only a block that passed both checks reaches the writer.
    if (auto unsafe = unsafeExportPath(block, dropFolder)) {
        debugLine(QStringLiteral("Tallyvane export skipped: ") + *unsafe + u'.');
        return unsafe;
    }
    return std::nullopt;
}

} // namespace

void exportTallyvane(const std::optional<nlohmann::ordered_json>& json, const QString& dropFolder, QObject* context,
                     std::function<void(const TallyvaneOutcome&)> done)
{
    // guard turns null when context is destroyed. hasContext keeps a null context apart from one
    // destroyed later, so a call made without a context still delivers.
    const QPointer<QObject> guard(context);
    auto deliver = [guard, hasContext = context != nullptr, done](const TallyvaneOutcome& outcome) {
        if (done && (!hasContext || guard))
            done(outcome);
    };
    TallyvaneExport block;
    // A skip is also reported through a queued call, so done never runs inside exportTallyvane
    // itself.
    if (const auto reason = skipReason(json, dropFolder, block)) {
        // Like a written file's outcome, it arrives after the caller is done with the reply.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [deliver, skipped = TallyvaneOutcome::notSaved(*reason)] { deliver(skipped); }, Qt::QueuedConnection);
        return;
    }
    // The block and the drop folder are captured by value, so the task does not depend on the
    // caller's objects living on.
    QThreadPool::globalInstance()->start([block, dropFolder, deliver] {
        const TallyvaneOutcome outcome = dropTransactionCSV(block, dropFolder);
        if (outcome.saved())
            debugLine(QStringLiteral("Tallyvane CSV saved: ") + outcome.csvFilePath);
        else
            debugLine(QStringLiteral("Tallyvane CSV could not be saved."));
        // The outcome returns to the application object's thread, where deliver checks the guard
        // before calling done.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver, outcome] { deliver(outcome); }, Qt::QueuedConnection);
    });
}
