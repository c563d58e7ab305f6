#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a screen tells the user, for the app shell to show: the kind sets its colour and icon,
// the presentation whether it passes (snack bar) or stays until closed (dialog).
class Notice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Notice only names kinds and presentations")

public:
    enum Kind { Info, Success, Warning, Error };
    Q_ENUM(Kind)
    enum Presentation { SnackBar, Dialog };
    Q_ENUM(Presentation)
};
