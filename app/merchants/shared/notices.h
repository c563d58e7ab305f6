#pragma once

#include "notice.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Where every screen's notices go; the app shell shows them. One board for the whole program, so a
// notice outlives the screen that sent it (a form that closes as it reports success); each QML
// engine's singleton passes the board's notices on.
class Notices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Notices(QObject* parent = nullptr);

    static Notices& instance();

    // An empty button text is "OK".
    Q_INVOKABLE void show(Notice::Kind kind, Notice::Presentation presentation, const QString& title,
                          const QString& text, const QString& button = QString());

signals:
    void requested(Notice::Kind kind, Notice::Presentation presentation, const QString& title, const QString& text,
                   const QString& button);

private:
    struct Board { };
    explicit Notices(Board);
};
