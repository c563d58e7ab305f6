#pragma once

#include <QString>

#include <optional>

// One key-down as the scanner sees it.
struct ScannerKey {
    bool terminatorKey = false; // Enter, numpad Enter or Tab
    QString text; // what the key types; empty for Shift, arrows and the like
};

// Collects a barcode scanner's burst of keys into codes. A scanner types fast and ends each
// code with Enter, Tab or a line break; a pause of more than 300 ms starts a new code. Until a
// second character follows the first within that pause, nothing tells a scan from a key typed
// by hand: the first character, a blank or a terminator then still reach the focused control
// (the first character is kept for the code all the same). Shift and the like always do.
class ScannerKeyBuffer {
public:
    static constexpr qint64 kBurstGapMicros = 300'000;

    struct Taken {
        bool handled = false; // the key is the scanner's, not the focused control's
        std::optional<QString> code; // a finished burst's code, normalised and not empty
    };

    // nowMicros: a monotonic time of the key.
    Taken take(const ScannerKey& key, qint64 nowMicros);
    // Forgets the keys so far and the time of the last one.
    void clear();

private:
    // Two characters have come within the pause: the keys are a scanner's.
    [[nodiscard]] bool bursting() const;

    QString m_buffer;
    std::optional<qint64> m_lastKeyMicros;
};
