#include "token_entry.h"

#include "hardware_scanner.h"
#include "item_codes.h"

TokenEntry::TokenEntry(const CounterSale& sale, std::function<void(const QString&)> submit, QObject* parent)
    : QObject(parent), m_sale(sale), m_submit(std::move(submit))
{
}

TokenEntry::~TokenEntry() = default;

void TokenEntry::listen()
{
    m_scanner = std::make_unique<HardwareScanner>(
        // Keys of a scan that comes while a token is checked are taken too, and dropped. An open
        // "Sale Completed" takes the keys itself and hands a scan on to the token field.
        [this] {
            const bool noPurchase = m_sale.phase() == CounterPhase::Idle || m_sale.phase() == CounterPhase::Validating;
            return m_onTop && noPurchase && !m_fieldHasFocus;
        },
        [this](const QString& code) { scanned(code); });
}

void TokenEntry::edited(const QString& text)
{
    QString edited = text;
    // Keys that follow a refused token start the next one: a scanner does not clear the field.
    if (!m_refusedToken.isEmpty() && edited.size() > m_refusedToken.size() &&
        edited.startsWith(m_refusedToken, Qt::CaseInsensitive)) {
        edited = edited.mid(m_refusedToken.size());
        emit textSetRequested(edited);
    }
    m_refusedToken.clear();
    const QString trimmed = edited.trimmed();
    if (trimmed.size() == 10 && m_sale.phase() != CounterPhase::Validating)
        m_submit(trimmed);
}

void TokenEntry::scanned(const QString& code)
{
    if (!m_sale.acceptsScans())
        return;
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return;
    emit textSetRequested(normalized);
    m_submit(normalized);
}

void TokenEntry::refused(const QString& token)
{
    m_refusedToken = token;
}

void TokenEntry::resetScanner()
{
    if (m_scanner)
        m_scanner->reset();
}

void TokenEntry::keepReady()
{
    if (!m_sale.pending() && !m_fieldHasFocus)
        emit focusRequested();
}
