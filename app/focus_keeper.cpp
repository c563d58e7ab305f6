/*
 * Watches the window's active focus item and may hold one control: a control that lost the focus
 * by being disabled or hidden while the focus went to a scope above it. hold connects to that
 * control's enabled and visible changes, and restoreWhenReady returns the focus once both are
 * true, with the reason it first had. focusMoved runs on each focus change; it records the new
 * item and its reason, then starts or drops a hold.
 */
#include "focus_keeper.h"

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent) { }

QQuickWindow* FocusKeeper::window() const
{
    return m_window;
}

void FocusKeeper::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    disconnect(m_windowConnection);
    m_window = window;
    // The current focus item is the starting point, so the first change already knows which item
    // lost the focus.
    m_focused = window ? window->activeFocusItem() : nullptr;
    if (window)
        m_windowConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::focusMoved);
    emit windowChanged();
}

bool FocusKeeper::focusHeldAbove(const QQuickItem* item) const
{
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    return !focused || focused == m_window->contentItem() || focused->isAncestorOf(item);
}

void FocusKeeper::hold(QQuickItem* item, Qt::FocusReason reason)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_heldConnections))
        disconnect(connection);
    m_heldConnections.clear();
    m_held = item;
    m_heldReason = reason;
    if (item)
        m_heldConnections = {connect(item, &QQuickItem::enabledChanged, this, &FocusKeeper::restoreWhenReady),
                             connect(item, &QQuickItem::visibleChanged, this, &FocusKeeper::restoreWhenReady)};
}

bool FocusKeeper::inPopup(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickOverlay"))
            return true;
    return false;
}

void FocusKeeper::focusMoved()
{
    QQuickItem* lost = m_focused;
    const Qt::FocusReason lostReason = m_focusedReason;
    m_focused = m_window ? m_window->activeFocusItem() : nullptr;
    // A control keeps the reason it was focused for (tabbed to, it shows its ring again); the
    // control learns it only after the window has moved the focus.
    disconnect(m_reasonConnection);
    m_focusedReason = Qt::OtherFocusReason;
    // The signal is looked up by name because only some controls have it; items without it keep
    // OtherFocusReason.
    const int changed = m_focused ? m_focused->metaObject()->indexOfSignal("focusReasonChanged()") : -1;
    if (changed >= 0)
        m_reasonConnection = connect(m_focused, m_focused->metaObject()->method(changed), this,
                                     metaObject()->method(metaObject()->indexOfMethod("readFocusReason()")));
    // Read once now as well, in case the item already holds its reason; later changes arrive
    // through the connection.
    readFocusReason();

    // Example: Save is disabled while saving and the focus falls to its screen, so Save is held.
    // Tabbing to a control outside any popup drops the hold; the focus entering a popup while Save
    // is outside one keeps it.
    if (lost && (!lost->isEnabled() || !lost->isVisible()) && focusHeldAbove(lost))
        hold(lost, lostReason);
    else if (m_held && m_focused != m_held && !focusHeldAbove(m_held) && (inPopup(m_held) || !inPopup(m_focused)))
        hold(nullptr, Qt::OtherFocusReason); // the user went elsewhere; a dialog in between does not count
    restoreWhenReady();
}

void FocusKeeper::restoreWhenReady()
{
    QQuickItem* item = m_held;
    if (!item || !item->isEnabled() || !item->isVisible())
        return;
    if (!item->hasActiveFocus() && !focusHeldAbove(item))
        return;
    const Qt::FocusReason reason = m_heldReason;
    // Cleared before forceActiveFocus, which moves the focus again and re-enters focusMoved with
    // nothing held.
    hold(nullptr, Qt::OtherFocusReason);
    item->forceActiveFocus(reason);
    // Qt hands the focus back to a re-enabled control itself, but as if for no reason: no ring.
    if (item->metaObject()->indexOfProperty("focusReason") >= 0)
        item->setProperty("focusReason", reason);
}

void FocusKeeper::readFocusReason()
{
    const QVariant reason = m_focused ? m_focused->property("focusReason") : QVariant();
    if (reason.isValid() && m_focused->hasActiveFocus())
        m_focusedReason = static_cast<Qt::FocusReason>(reason.toInt());
}
