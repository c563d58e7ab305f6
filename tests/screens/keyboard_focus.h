#pragma once

#include "module_harness.h"

#include <QRectF>
#include <QString>

// Steps of the keyboard-focus tests: where the focus is, and Tab until it is somewhere.

QRectF sceneRect(const QQuickItem* item);

// The object name of the item with the keyboard focus; empty when there is none.
QString focusedName(const ModuleHarness& harness);

// Presses Tab until the control of that name has the focus; false when a round of the tab chain
// does not reach it. At least once: a dialog's first control has the focus without Tab.
bool tabTo(ModuleHarness& harness, const QString& name);
