/*
 * Implements the generic top-level window. create sets the title and geometry, makes the native
 * window, and leaves the final answer to the subclass's onCreate. The single content window is
 * kept filling the client area and receives activation whenever the top window gains focus. A
 * close event runs onDestroy and can end the event loop.
 */
#include "top_level_window.h"

#include <QCoreApplication>
#include <QResizeEvent>

bool TopLevelWindow::create(const QString& title, QPoint origin, QSize size)
{
    setTitle(title);
    setGeometry(QRect(origin, size));
    QWindow::create();
    // A null handle means the platform could not make the native window.
    if (!handle())
        return false;
    return onCreate();
}

void TopLevelWindow::attachContent(QWindow* content)
{
    m_content = content;
    content->setParent(this);
    content->setGeometry(clientRect());
    content->setVisible(true);
    content->requestActivate();
}

bool TopLevelWindow::showWindow()
{
    const bool wasVisible = isVisible();
    show();
    // Reports whether the window was already visible, not whether show worked.
    return wasVisible;
}

bool TopLevelWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close) {
        onDestroy();
        if (m_quitOnDestroy)
            QCoreApplication::exit(0);
    }
    return QWindow::event(event);
}

void TopLevelWindow::resizeEvent(QResizeEvent* event)
{
    if (m_content)
        m_content->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWindow::resizeEvent(event);
}

void TopLevelWindow::focusInEvent(QFocusEvent* event)
{
    if (m_content)
        m_content->requestActivate();
    QWindow::focusInEvent(event);
}
