#include "key_contract.h"

#include <QKeyEvent>
#include <QQuickWindow>

KeyContract::KeyContract(QObject* popup) : QObject(popup)
{
    // By name: the Popup class is not public API.
    connect(popup, SIGNAL(aboutToShow()), this, SLOT(aboutToShow()));
    connect(popup, SIGNAL(opened()), this, SLOT(opened()));
    connect(popup, SIGNAL(closed()), this, SLOT(closed()));
    popup->setProperty("focus", true);
}

KeyContract* KeyContract::qmlAttachedProperties(QObject* popup)
{
    return new KeyContract(popup);
}

QQuickItem* KeyContract::initialFocus() const
{
    return m_initialFocus;
}

void KeyContract::setInitialFocus(QQuickItem* item)
{
    if (m_initialFocus == item)
        return;
    m_initialFocus = item;
    emit initialFocusChanged();
}

QQuickItem* KeyContract::popupItem() const
{
    // The content's parent is the popup's own item, the one every key inside it reaches last.
    auto* content = parent()->property("contentItem").value<QQuickItem*>();
    return content ? content->parentItem() : nullptr;
}

void KeyContract::aboutToShow()
{
    QQuickItem* item = popupItem();
    if (!item)
        return;
    if (m_filtered != item) {
        if (m_filtered)
            m_filtered->removeEventFilter(this);
        item->installEventFilter(this);
        m_filtered = item;
    }
    QQuickItem* focused = item->window() ? item->window()->activeFocusItem() : nullptr;
    m_returnFocusTo = focused && !item->isAncestorOf(focused) ? focused : nullptr;
    // A control the keyboard had reached gets the focus back the same way, so its ring shows again.
    m_returnReason = focused && focused->property("visualFocus").toBool() ? Qt::TabFocusReason : Qt::PopupFocusReason;
    // At once, so that keys typed while it opens land in it already.
    focusInitial();
}

void KeyContract::opened()
{
    // Again if the first field did not take it while hidden, or something behind took it meanwhile.
    QQuickItem* item = popupItem();
    QQuickItem* focused = item && item->window() ? item->window()->activeFocusItem() : nullptr;
    if (!focused || !(focused == m_initialFocus || (item != focused && item->isAncestorOf(focused))))
        focusInitial();
}

void KeyContract::focusInitial()
{
    // As if tabbed to, so the focus shows from the start, however the dialog was opened. Without a
    // field named, its first Tab stop; the popup itself only while it has none (still hidden).
    if (m_initialFocus && m_initialFocus->isEnabled()) {
        m_initialFocus->forceActiveFocus(Qt::TabFocusReason);
        return;
    }
    QQuickItem* item = popupItem();
    if (!item)
        return;
    QQuickItem* first = item->nextItemInFocusChain(true);
    if (first && first != item && item->isAncestorOf(first))
        first->forceActiveFocus(Qt::TabFocusReason);
    else
        item->forceActiveFocus(Qt::PopupFocusReason);
}

void KeyContract::closed()
{
    // Only when nothing else took the focus as it closed: the screen may have moved it on (the
    // counter gives the token field the focus when a purchase is let go), or another dialog opened
    // while this one faded out. The window is the return target's: a closed popup has left it.
    QQuickItem* item = popupItem();
    QQuickWindow* window = m_returnFocusTo ? m_returnFocusTo->window() : nullptr;
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    const bool claimed = item && focused && focused != window->contentItem() && focused->isVisible() &&
                         focused != item && !item->isAncestorOf(focused);
    if (!claimed && m_returnFocusTo && m_returnFocusTo->isVisible())
        m_returnFocusTo->forceActiveFocus(m_returnReason);
    m_returnFocusTo = nullptr;
}

bool KeyContract::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !parent()->property("visible").toBool())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QObject::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeDefaultAction();
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void KeyContract::takeDefaultAction()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&KeyContract::enter)))
        emit enter();
    else if (parent()->metaObject()->indexOfMethod("accept()") >= 0) // a sheet has no default action
        QMetaObject::invokeMethod(parent(), "accept");
}

void KeyContract::cancel()
{
    const bool dialog = parent()->metaObject()->indexOfMethod("reject()") >= 0;
    QMetaObject::invokeMethod(parent(), dialog ? "reject" : "close");
}
