/*
 * Drives the counter's sale through a fixed table of phase moves. apply() looks up the current
 * phase and the event, and refuses any pair the table lacks. On a move marked as a new sale, it
 * raises the run counter, drops the pending purchase and clears the all-verified flag before
 * switching phase. acceptsItems() and verificationOpen() read the phase, and for items also
 * whether a purchase is pending, for the code that queues item codes and shows the dialog.
 */
#include "counter_sale.h"

#include <algorithm>
#include <iterator>

namespace {

using Phase = CounterSale::Phase;
using Event = CounterSale::Event;
// The effect of a move that starts a new sale; moves written with {} only change the phase.
constexpr CounterSale::Effects kNewSale{true};

// Every move of the counter's sale; an event missing for a phase is refused there.
constexpr CounterSale::Transition kTransitions[] = {
    {Phase::Idle, Event::TokenSubmitted, Phase::Validating, kNewSale},
    // A token scanned into "Sale Completed" starts the next sale.
    {Phase::Completed, Event::TokenSubmitted, Phase::Validating, kNewSale},
    {Phase::Validating, Event::TokenRefused, Phase::Idle, kNewSale},
    {Phase::Validating, Event::PurchaseOpened, Phase::Opening, {}},
    {Phase::Opening, Event::DialogShown, Phase::Verifying, {}},
    // The view could not show the dialog: the purchase is let go.
    {Phase::Opening, Event::TokenRefused, Phase::Idle, kNewSale},
    {Phase::Verifying, Event::CompletionStarted, Phase::Completing, {}},
    {Phase::NotCompleted, Event::CompletionStarted, Phase::Completing, {}},
    {Phase::Completing, Event::CompletionFailed, Phase::CompletionFailed, {}},
    {Phase::CompletionFailed, Event::FailureSeen, Phase::NotCompleted, {}},
    {Phase::Completing, Event::SaleCompleted, Phase::Completed, kNewSale},
    {Phase::Verifying, Event::Abandoned, Phase::Idle, kNewSale},
    {Phase::NotCompleted, Event::Abandoned, Phase::Idle, kNewSale},
    {Phase::Completed, Event::SaleCompleteClosed, Phase::Idle, {}},
};

} // namespace

bool CounterSale::apply(Event event)
{
    // The table has one row per (from, event) pair, so the first match found is the only one.
    const auto found = std::find_if(std::begin(kTransitions), std::end(kTransitions), [&](const Transition& move) {
        return move.from == m_phase && move.event == event;
    });
    if (found == std::end(kTransitions))
        return false;
    // The reset comes before the phase changes. For example, Completed plus TokenSubmitted raises
    // run from 3 to 4, so replies tagged with run 3 are ignored by the code that checks run().
    if (found->effects.newSale) {
        ++m_run;
        m_pending.reset();
        m_allVerified = false;
    }
    m_phase = found->to;
    return true;
}

bool CounterSale::acceptsItems() const
{
    return m_pending &&
           (m_phase == Phase::Verifying || m_phase == Phase::CompletionFailed || m_phase == Phase::NotCompleted);
}

bool CounterSale::verificationOpen() const
{
    return m_phase == Phase::Opening || m_phase == Phase::Verifying || m_phase == Phase::Completing ||
           m_phase == Phase::CompletionFailed || m_phase == Phase::NotCompleted;
}
