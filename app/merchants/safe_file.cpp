#include "safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

bool isPlainFileName(const QString& name)
{
    // Windows matches a device name before any extension, blanks included: "NUL .csv".
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\\$|CONOUT\\$) *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression refused(QStringLiteral("[\\x00-\\x1f\\x7f<>:\"/\\\\|?*]"));
    // File systems count at most 255 bytes; a numbered name needs a few more.
    constexpr qsizetype kMaxBytes = 240;
    return !name.isEmpty() && !name.endsWith(u'.') && !name.endsWith(u' ') &&
           name.toUtf8().size() <= kMaxBytes && !refused.match(name).hasMatch() &&
           !device.match(name).hasMatch();
}

bool flushToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

namespace {

// "payout.csv", "payout (2).csv", "payout (3).csv"...
QString numberedName(const QString& fileName, int number)
{
    if (number < 2)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    return dot > 0 ? fileName.left(dot) + suffix + fileName.mid(dot) : fileName + suffix;
}

} // namespace

SavedFile saveAsNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    if (!isPlainFileName(fileName))
        return {{}, QStringLiteral("\"%1\" is not a plain file name").arg(fileName)};
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("Cannot create the folder %1").arg(folder)};
    const QDir target(folder);
    QTemporaryFile temporary(target.filePath(QStringLiteral(".saving-XXXXXX")));
    if (!temporary.open())
        return {{}, temporary.errorString() + QStringLiteral(": ") + folder};
    if (temporary.write(bytes) != bytes.size() || !flushToDisk(temporary))
        return {{}, temporary.errorString() + QStringLiteral(": ") + temporary.fileName()};
    temporary.close();
    // The file keeps its bytes under the new name: it is no longer ours to remove.
    temporary.setAutoRemove(false);
    const QString written = temporary.fileName();
    // A rename never replaces an existing file: the next number is tried instead.
    constexpr int kNames = 1000;
    for (int number = 1; number <= kNames; ++number) {
        const QString candidate = target.filePath(numberedName(fileName, number));
        if (QFile::rename(written, candidate))
            return {candidate, std::nullopt};
    }
    QFile::remove(written);
    return {{}, QStringLiteral("Cannot save %1 in %2").arg(fileName, folder)};
}
