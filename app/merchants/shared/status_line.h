#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The kind of what a screen's status line says, for the view to colour and switch on.
namespace StatusLine {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    Info, // what to do next
    Progress, // a request is on its way
    Success,
    Error,
};
Q_ENUM_NS(Kind)

} // namespace StatusLine
