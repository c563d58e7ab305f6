#pragma once

#include <QString>

#include <optional>

// One key-down as the scanner sees it.
struct ScannerKey {
    bool terminatorKey = false; // Enter, numpad Enter or Tab
    QString text; // what the key types; empty for Shift, arrows and the like
};

// Collects a barcode scanner's burst of keys into codes. A scanner types fast and ends each
// code with Enter, Tab or a line break; a pause of more than 300 ms starts a new code. Keys
// that cannot start a code (a blank, Enter, Shift) are left to the focused control.
class ScannerKeyBuffer {
public:
    static constexpr qint64 kBurstGapMicros = 300'000;

    struct Taken {
        bool handled = false; // the key is the scanner's, not the focused control's
        std::optional<QString> code; // a finished code, normalised and not empty
    };

    // nowMicros: a monotonic time of the key.
    Taken take(const ScannerKey& key, qint64 nowMicros);
    // Forgets the keys so far and the time of the last one.
    void clear();

private:
    QString m_buffer;
    std::optional<qint64> m_lastKeyMicros;
};
