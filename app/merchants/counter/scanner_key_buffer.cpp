#include "scanner_key_buffer.h"

#include "item_codes.h"

ScannerKeyBuffer::Taken ScannerKeyBuffer::take(const ScannerKey& key, qint64 nowMicros)
{
    // Keys without a character count as the last key too: a scanner may send Shift.
    if (m_lastKeyMicros && nowMicros - *m_lastKeyMicros > kBurstGapMicros)
        m_buffer.clear();
    m_lastKeyMicros = nowMicros;

    const bool terminator = key.terminatorKey || key.text.contains(u'\n') || key.text.contains(u'\r');
    if (!terminator) {
        if (key.text.isEmpty())
            return {};
        // A blank is the cashier's Space for the focused button unless a burst is under way.
        const bool blank = key.text.trimmed().isEmpty();
        if (blank && !bursting())
            return {};
        const bool handled = !m_buffer.isEmpty();
        m_buffer += key.text;
        return {handled, std::nullopt};
    }
    const bool burst = bursting();
    const QString code = normalizeCode(m_buffer);
    m_buffer.clear();
    if (!burst || code.isEmpty())
        return {};
    return {true, code};
}

bool ScannerKeyBuffer::bursting() const
{
    return m_buffer.size() >= 2;
}

void ScannerKeyBuffer::clear()
{
    m_buffer.clear();
    m_lastKeyMicros.reset();
}
