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

struct SavedFile {
    QString path;              // where the bytes are, when saved
    std::optional<QString> error; // why they are not, otherwise
};

// Writes the bytes into a new file of that plain name in the folder (created when missing):
// first a temporary file, flushed to the disk, then renamed. An existing file is never
// replaced: the name gets " (2)", " (3)"... before its extension instead.
SavedFile saveAsNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes);
