/*
 * Makes Enter act on a focused button. It filters every event of the application and forwards a
 * synthetic Space press or release straight to the button. A press picks the window's focused
 * button and remembers it; the matching release goes to that same button.
 */
#include "button_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

ButtonKeys::ButtonKeys(QObject* parent) : QObject(parent)
{
    // Before the window hands the key to an item: Keys handlers and popups see Space only.
    QCoreApplication::instance()->installEventFilter(this);
}

ButtonKeys::~ButtonKeys()
{
    // The application may already be gone when this object is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ButtonKeys::isEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !(key.modifiers() & ~Qt::KeypadModifier);
}

QQuickItem* ButtonKeys::focusedButton(QObject* window)
{
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    QQuickItem* focused = quickWindow ? quickWindow->activeFocusItem() : nullptr;
    return focused && focused->inherits("QQuickAbstractButton") && focused->isEnabled() && focused->isVisible()
               ? focused
               : nullptr;
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    // Only events addressed to a window are handled, so each key is translated once, before the
    // window passes it on to items.
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWindowType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(*key))
        return false;
    QQuickItem* button = press ? focusedButton(watched) : m_pressed.data();
    if (!button)
        return false;
    // An auto-repeat release keeps the button remembered, since the held key keeps sending press
    // and release pairs.
    if (press)
        m_pressed = button;
    else if (!key->isAutoRepeat())
        m_pressed = nullptr;
    // Straight to the button: the window's other filters (the scanner) never see a Space typed.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(button, &space);
    // An unaccepted Space lets the Enter go on to normal handling.
    return space.isAccepted();
}
