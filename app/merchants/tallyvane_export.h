#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <QObject>

#include <functional>
#include <optional>

// The export block of a completed sale: the CSV and where it goes, all named by the backend.
struct TallyvaneExport {
    QString transactionId;
    QString csvContent;
    QString targetDirectoryPath;
    QString timestamp;
    QString baseFileName;
    QString tempFileName;
    QString fileName;
    QString tempFilePath;
    QString csvFilePath;

    // Every key read as text; a missing or null value is an empty text.
    static TallyvaneExport fromJson(const nlohmann::ordered_json& block);
    bool isComplete() const;
};

// Why the block's paths may not be written, or nothing when they stay inside the drop folder:
// the target folder within it, the temporary and final files plain names directly in the target.
std::optional<QString> unsafeExportPath(const TallyvaneExport& block, const QString& dropFolder);

// Creates the target folder, writes the content to the temporary file as UTF-8 and flushes it
// to the disk, then renames it to the final path, which is never overwritten. True when saved;
// otherwise failure, when given, says why.
bool dropTransactionCSV(const QString& csvContent, const QString& csvFilePath,
                        const QString& fileName, const QString& targetDirectoryPath,
                        const QString& tempFilePath, const QString& transactionId,
                        QString* failure = nullptr);

// Why a sale's file did not reach the drop folder; nothing when it was saved.
using TallyvaneFailure = std::optional<QString>;

// The whole export, off the event loop; it writes debug lines and never fails the sale. done,
// when given, learns the outcome on context's thread, unless context has gone by then.
void exportTallyvaneSilently(const TallyvaneExport& block, const QString& dropFolder,
                             QObject* context = nullptr, std::function<void(TallyvaneFailure)> done = {});
