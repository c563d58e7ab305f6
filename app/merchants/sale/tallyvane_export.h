#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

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
    [[nodiscard]] bool isComplete() const;
};

// What became of a sale's CSV.
struct TallyvaneOutcome {
    QString csvFilePath; // where it was saved
    std::optional<QString> failure; // otherwise why not, in a few plain words

    [[nodiscard]] bool saved() const
    {
        return !failure;
    }
    static TallyvaneOutcome notSaved(QString reason)
    {
        return {{}, std::move(reason)};
    }
};

// Why the block's paths may not be written, or nothing when they stay inside the drop folder:
// the target folder within it, the temporary and final files two different plain names
// directly in the target.
std::optional<QString> unsafeExportPath(const TallyvaneExport& block, const QString& dropFolder);

// Creates the target folder inside the drop folder as the disk has it (a link leading out is
// refused), writes the content to a new temporary file as UTF-8 and flushes it to the disk,
// then renames it to the final path. No existing file is ever written over: a temporary or
// final name that is taken, even by a dangling link, is a failure that leaves no file behind.
TallyvaneOutcome dropTransactionCSV(const TallyvaneExport& block, const QString& dropFolder);

// The whole export of a completion's block (nothing when the backend sent none): checked here,
// written off the event loop. done, when given, gets the outcome on the event loop, unless
// context is gone by then. Never fails the sale; every outcome also writes a debug line.
void exportTallyvane(const std::optional<nlohmann::ordered_json>& block, const QString& dropFolder, QObject* context,
                     std::function<void(const TallyvaneOutcome&)> done);
