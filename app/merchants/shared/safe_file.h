#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// Writing files whose names come from elsewhere, without losing or overwriting anything.

// A name that is a file of its own in a folder and that both Linux and Windows can create:
// no separators, parent step, drive or device that Windows would open instead of a file, no
// control character or character Windows refuses, no trailing dot or blank, and short enough
// to take a " (n)" before its extension.
bool isPlainFileName(const QString& name);

// Flushes the file's buffers and then the system's to the disk.
bool flushToDisk(QFile& file);

// Paths compared as written, nothing resolved; without case on Windows.
bool isSamePath(const QString& a, const QString& b);
bool isInsideFolder(const QString& path, const QString& folder);

// Something has this name, even a symbolic link that leads nowhere.
bool nameIsTaken(const QString& path);

// Renames a file without ever taking a name that exists, not even as a dangling symbolic link
// (no copy over it either): false leaves both names as they were.
bool renameToNewName(const QString& from, const QString& to);

enum class ConfinedFolder { Made, Outside, Failed };

// Makes the folder below root, and root itself, creating what is missing one step at a time,
// each private to the user (0700). A step that resolves outside root on the disk (a symbolic
// link, a junction) is Outside, and nothing is made through it. Root may itself be a link.
ConfinedFolder makeConfinedFolder(const QString& root, const QString& folder);

struct SavedFile {
    QString path; // where the bytes are, when saved
    std::optional<QString> error; // why they are not, otherwise
};

// Writes the bytes into a new file of that plain name in the folder (created when missing):
// first a temporary file, flushed to the disk, then renamed. An existing file is never
// replaced: the name gets " (2)", " (3)"... before its extension instead.
SavedFile saveAsNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes);
