#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the counter's status line says, for the view to colour and switch on.
namespace CounterStatus {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    Info, // what to do next
    Progress, // a request is on its way
    Success,
    Error,
};
Q_ENUM_NS(Kind)

} // namespace CounterStatus
