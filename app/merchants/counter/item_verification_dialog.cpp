/*
 * Collects item codes in the verification dialog and passes them to the dashboard's item checks.
 * Codes come in two ways: edits to the code field, which a single-shot timer submits when the
 * burst tracker reports fast keys, and a HardwareScanner that catches keys while another control
 * has the focus. Both paths end in verifyEnteredItem, which empties the field and queues the
 * trimmed code. The figures are read again from the dashboard's pending purchase on every scan
 * revision and phase change. After closing(), nothing is submitted until opened() runs again.
 */
#include "item_verification_dialog.h"

#include "hardware_scanner.h"
#include "monotonic_clock.h"
#include "pending_purchase.h"
#include "staff_dashboard.h"

ItemVerificationDialogState::ItemVerificationDialogState(QObject* parent) : QObject(parent)
{
    m_burstTimer.setSingleShot(true);
    m_burstTimer.setInterval(CodeBurst::kSubmitDelayMs);
    connect(&m_burstTimer, &QTimer::timeout, this, &ItemVerificationDialogState::submitIfStillBursting);
    // The scanner takes keys only while another control has the focus, the dialog is not closing
    // and some item is still short. A finished code goes through scanned(), just like a code typed
    // into the field.
    m_scanner = std::make_unique<HardwareScanner>([this] { return m_keysOutsideField && !m_closing && !m_allVerified; },
                                                  [this](const QString& code) { scanned(code); });
}

ItemVerificationDialogState::~ItemVerificationDialogState() = default;

void ItemVerificationDialogState::setKeysOutsideField(bool outside)
{
    if (m_keysOutsideField == outside)
        return;
    m_keysOutsideField = outside;
    m_scanner->reset();
    emit keysOutsideFieldChanged();
}

void ItemVerificationDialogState::scanned(const QString& code)
{
    m_code = code;
    verifyEnteredItem();
}

void ItemVerificationDialogState::setDashboard(StaffDashboardState* dashboard)
{
    if (m_dashboard == dashboard)
        return;
    // The old dashboard is disconnected first, so only the current dashboard triggers refresh.
    if (m_dashboard)
        disconnect(m_dashboard, nullptr, this, nullptr);
    m_dashboard = dashboard;
    if (m_dashboard) {
        connect(m_dashboard, &StaffDashboardState::scanRevisionChanged, this, &ItemVerificationDialogState::refresh);
        connect(m_dashboard, &StaffDashboardState::phaseChanged, this, &ItemVerificationDialogState::refresh);
    }
    emit dashboardChanged();
    // The figures are refreshed at once, so they describe the new dashboard, or show zeros when it
    // is null.
    refresh();
}

void ItemVerificationDialogState::refresh()
{
    // With no dashboard or no pending purchase, an empty VerificationProgress is used. Its
    // required count is 0, so allVerified is false and the scanner stays off.
    const VerificationProgress progress = m_dashboard && m_dashboard->pendingPurchase()
                                              ? m_dashboard->pendingPurchase()->progress()
                                              : VerificationProgress{};
    m_rows = progress.rows;
    m_totalScanned = progress.scanned;
    m_totalRequired = progress.required;
    m_allVerified = progress.allVerified();
    emit figuresChanged();
}

void ItemVerificationDialogState::opened()
{
    m_closing = false;
    // Burst timing from before the dialog opened is dropped, so old keys cannot start a burst.
    m_burst.forget();
    emptyCodeField();
    emit codeFocusRequested();
}

void ItemVerificationDialogState::closing()
{
    m_closing = true;
    m_burstTimer.stop();
}

void ItemVerificationDialogState::codeEdited(const QString& text)
{
    m_code = text;
    // Every edit restarts the wait, so a code is submitted only after kSubmitDelayMs pass with no
    // further edit.
    m_burstTimer.stop();
    if (m_closing) {
        m_burst.forget();
        return;
    }
    // The timer starts only when the burst tracker reports a change for this edit. The tracker is
    // given whether the trimmed field is empty and when the edit happened.
    if (m_burst.changed(text.trimmed().isEmpty(), monotonicMicros()))
        m_burstTimer.start();
}

void ItemVerificationDialogState::submitIfStillBursting()
{
    // When the timer fires, everything is checked again: the dialog must not be closing, the burst
    // must still be running and the field must not be empty.
    if (!m_closing && m_burst.inBurst() && !m_code.trimmed().isEmpty())
        verifyEnteredItem();
}

void ItemVerificationDialogState::verifyEnteredItem()
{
    const QString code = m_code.trimmed();
    if (code.isEmpty() || m_closing)
        return;
    // The timer is stopped so a pending timeout cannot act on a code that has already been
    // submitted.
    m_burstTimer.stop();
    emptyCodeField();
    if (m_dashboard)
        m_dashboard->itemChecks()->enqueue(code);
    // m_closing is read again after enqueue, so the focus is not requested if the dialog started
    // closing in the meantime.
    if (!m_closing)
        emit codeFocusRequested();
}

void ItemVerificationDialogState::clearCode()
{
    m_burstTimer.stop();
    emptyCodeField();
    emit codeFocusRequested();
    m_burst.forget();
}

void ItemVerificationDialogState::emptyCodeField()
{
    m_code.clear();
    emit codeCleared();
}
