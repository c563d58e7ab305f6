/*
 * Saves bytes under names that come from outside, without overwriting anything or leaving the
 * intended folder. saveAsNewFile checks the name, writes and flushes a temporary file in the
 * target folder, and renames it to the first free numbered name. makeConfinedFolder builds a
 * folder under a root one step at a time and checks that each resolved step stays inside the
 * resolved root. Paths are compared as text, and without case only on Windows.
 */
#include "safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

bool isPlainFileName(const QString& name)
{
    // Windows matches a device name before any extension, blanks included: "NUL .csv".
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\\$|CONOUT\\$) *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // This matches control characters, DEL, both separators and the characters Windows refuses, so
    // a name cannot point into another folder.
    static const QRegularExpression refused(QStringLiteral("[\\x00-\\x1f\\x7f<>:\"/\\\\|?*]"));
    // File systems count at most 255 bytes; a numbered name needs a few more.
    constexpr qsizetype kMaxBytes = 240;
    // The limit counts UTF-8 bytes, so 80 characters of three bytes each already reach 240.
    return !name.isEmpty() && !name.endsWith(u'.') && !name.endsWith(u' ') && name.toUtf8().size() <= kMaxBytes &&
           !refused.match(name).hasMatch() && !device.match(name).hasMatch();
}

// Qt's buffer goes to the system first. Then _commit or fsync asks the system to write its cache
// to the disk; a failure at either step returns false.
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

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool isSamePath(const QString& a, const QString& b)
{
    return a.compare(b, kPathCase) == 0;
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    // The folder gets a trailing slash before the prefix test, so /data/out2 is not inside
    // /data/out, while /data/out/a is.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return isSamePath(path, folder) || path.startsWith(prefix, kPathCase);
}

bool nameIsTaken(const QString& path)
{
    const QFileInfo name(path);
    // exists follows links, so a dangling link reads as missing; isSymLink still reports it.
    return name.exists() || name.isSymLink();
}

bool renameToNewName(const QString& from, const QString& to)
{
    // QFile::rename would fall back to copying, and the copy opens a dangling link's target.
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_WRITE_THROUGH) != 0;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE has the kernel refuse an existing target, links included, in one step.
    // EINVAL or ENOSYS means that kind of rename is unavailable here.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a hard link is never made over an existing name.
    return ::link(source.constData(), target.constData()) == 0 && ::unlink(source.constData()) == 0;
#endif
}

namespace {

// Called only where the path is not already a folder.
bool makePrivateFolder(const QString& path)
{
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Both paths are cleaned first, so root /r with folder /r/../x is compared as /x and found Outside
// before anything is made.
ConfinedFolder makeConfinedFolder(const QString& root, const QString& folder)
{
    const QString cleanRoot = QDir::cleanPath(QDir::fromNativeSeparators(root));
    const QString cleanFolder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!isInsideFolder(cleanFolder, cleanRoot))
        return ConfinedFolder::Outside;
    // For a missing root, mkpath makes its parents with default permissions, and only root itself
    // is made private.
    if (!QFileInfo(cleanRoot).isDir() && !(QDir().mkpath(QFileInfo(cleanRoot).path()) && makePrivateFolder(cleanRoot)))
        return ConfinedFolder::Failed;
    // Resolving root follows a root that is itself a link and gives the real path that each step
    // is compared against.
    const QString realRoot = QFileInfo(cleanRoot).canonicalFilePath();
    if (realRoot.isEmpty())
        return ConfinedFolder::Failed;
    QString path = cleanRoot;
    // The steps are what follows root in the cleaned folder: with root /r and folder /r/a/b, they
    // are a, then b.
    for (const QString& step : cleanFolder.mid(cleanRoot.size()).split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + step;
        // Checked before the next step is made inside it.
        if (!QFileInfo(path).isDir() && !makePrivateFolder(path))
            return ConfinedFolder::Failed;
        // canonicalFilePath resolves links, so a step that is a link or junction leading out of
        // realRoot is caught before anything is made inside it.
        if (!isInsideFolder(QFileInfo(path).canonicalFilePath(), realRoot))
            return ConfinedFolder::Outside;
    }
    return ConfinedFolder::Made;
}

namespace {

// "payout.csv", "payout (2).csv", "payout (3).csv"...
QString numberedName(const QString& fileName, int number)
{
    // Number 1 is the name itself. The suffix goes before the last dot unless that dot comes
    // first, so ".env" becomes ".env (2)" and "a.tar.gz" becomes "a.tar (2).gz".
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
    // The temporary file is made in the target folder, so the final rename stays on one file
    // system.
    QTemporaryFile temporary(target.filePath(QStringLiteral(".saving-XXXXXX")));
    if (!temporary.open())
        return {{}, temporary.errorString() + QStringLiteral(": ") + folder};
    // On a short write or a failed flush, the temporary is still auto-removed when it goes out of
    // scope.
    if (temporary.write(bytes) != bytes.size() || !flushToDisk(temporary))
        return {{}, temporary.errorString() + QStringLiteral(": ") + temporary.fileName()};
    temporary.close();
    // The file keeps its bytes under the new name: it is no longer ours to remove.
    temporary.setAutoRemove(false);
    const QString written = temporary.fileName();
    // A rename never replaces an existing file: the next number is tried instead.
    constexpr int kNames = 1000;
    // Up to 1000 names are tried, the plain name first. If each one is taken, the written file is
    // removed and an error is returned.
    for (int number = 1; number <= kNames; ++number) {
        const QString candidate = target.filePath(numberedName(fileName, number));
        if (renameToNewName(written, candidate))
            return {candidate, std::nullopt};
    }
    QFile::remove(written);
    return {{}, QStringLiteral("Cannot save %1 in %2").arg(fileName, folder)};
}
