/*
 * One board serves the whole program. Notices objects made by QML engines relay the board's
 * requested signal, and show called on any of them is passed to the board, which fills in the
 * button text.
 */
#include "notices.h"

Notices::Notices(QObject* parent) : QObject(parent)
{
    connect(&instance(), &Notices::requested, this, &Notices::requested);
}

Notices::Notices(Board) { }

Notices& Notices::instance()
{
    static Notices board{Board()};
    return board;
}

void Notices::show(Notice::Kind kind, Notice::Presentation presentation, const QString& title, const QString& text,
                   const QString& button)
{
    if (this != &instance()) {
        instance().show(kind, presentation, title, text, button);
        return;
    }
    emit requested(kind, presentation, title, text, button.isEmpty() ? QStringLiteral("OK") : button);
}
