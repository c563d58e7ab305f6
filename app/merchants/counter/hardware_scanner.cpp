#include "hardware_scanner.h"

#include "monotonic_clock.h"

#include <QCoreApplication>
#include <QKeyEvent>

HardwareScanner::HardwareScanner(std::function<bool()> listening, std::function<void(const QString&)> scanned,
                                 Clock clock, QObject* parent)
    : QObject(parent)
    , m_listening(std::move(listening))
    , m_scanned(std::move(scanned))
    , m_clock(clock ? std::move(clock) : Clock(monotonicMicros))
{
    QCoreApplication::instance()->installEventFilter(this);
}

HardwareScanner::~HardwareScanner()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

ScannerKey HardwareScanner::scannerKey(const QKeyEvent& event)
{
    const int key = event.key();
    ScannerKey scanned;
    scanned.terminatorKey =
        key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // Keys such as Backspace, Escape or Ctrl+C report control characters: they type nothing.
    for (const QChar character : event.text()) {
        if (character.category() != QChar::Other_Control || character == u'\n' || character == u'\r')
            scanned.text.append(character);
    }
    return scanned;
}

bool HardwareScanner::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches its window first and is then passed on to items: it is taken at the window,
    // and only the key-down, not its repeats.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() || !m_listening())
        return false;
    const ScannerKeyBuffer::Taken taken = m_buffer.take(scannerKey(*key), m_clock());
    if (taken.code)
        m_scanned(*taken.code);
    return taken.handled;
}
