#pragma once

#include "scanner_key_buffer.h"

#include <QObject>

#include <functional>

class QKeyEvent;

// The barcode scanner, which acts as a keyboard: every key-down of the process passes here
// first, once, on its way to the window. While listening() says so, keys that belong to a
// scan are kept from the focused control and each finished code goes to scanned().
class HardwareScanner : public QObject {
public:
    using Clock = std::function<qint64()>; // monotonic microseconds

    HardwareScanner(std::function<bool()> listening, std::function<void(const QString&)> scanned, Clock clock = {},
                    QObject* parent = nullptr);
    ~HardwareScanner() override;

    // What the scanner reads of a key event.
    static ScannerKey scannerKey(const QKeyEvent& event);
    // The next key starts a new code.
    void reset()
    {
        m_buffer.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_listening;
    std::function<void(const QString&)> m_scanned;
    Clock m_clock;
    ScannerKeyBuffer m_buffer;
};
