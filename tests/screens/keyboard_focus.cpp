/*
 * Test helpers that read where the window's keyboard focus is and drive it with Tab: tabTo presses
 * Tab at most 80 times, checking focusedName after each press.
 */
#include "keyboard_focus.h"

#include <QTest>

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(item->boundingRect());
}

QString focusedName(const ModuleHarness& harness)
{
    const QQuickItem* focused = harness.window()->activeFocusItem();
    return focused ? focused->objectName() : QString();
}

bool tabTo(ModuleHarness& harness, const QString& name)
{
    for (int presses = 0; presses < 80; ++presses) {
        QTest::keyClick(harness.window(), Qt::Key_Tab);
        if (focusedName(harness) == name)
            return true;
    }
    return false;
}
