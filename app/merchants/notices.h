#pragma once

#include "notice.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Where every screen's notices go; the app shell shows them. One for the whole program, so a notice
// outlives the screen that sent it (a form that closes as it reports success).
class Notices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Notices& instance();
    static Notices* create(QQmlEngine*, QJSEngine*);

    // An empty button text is "OK".
    Q_INVOKABLE void show(Notice::Kind kind, Notice::Presentation presentation, const QString& title,
                          const QString& text, const QString& button = QString());

signals:
    void requested(Notice::Kind kind, Notice::Presentation presentation, const QString& title, const QString& text,
                   const QString& button);

private:
    using QObject::QObject;
};
