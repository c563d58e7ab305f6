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
        // A blank belongs to a code only inside a burst: on its own it is the cashier's Space
        // for the focused button.
        if (key.text.isEmpty() || (m_buffer.isEmpty() && key.text.trimmed().isEmpty()))
            return {};
        m_buffer += key.text;
        return {true, std::nullopt};
    }
    const QString code = normalizeCode(m_buffer);
    m_buffer.clear();
    if (code.isEmpty())
        return {};
    return {true, code};
}

void ScannerKeyBuffer::clear()
{
    m_buffer.clear();
    m_lastKeyMicros.reset();
}
