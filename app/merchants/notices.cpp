/*
 * Hands out the single program-wide Notices object, to C++ through instance and to QML through
 * create, and turns each show call into a requested signal with an empty button text replaced by
 * "OK".
 */
#include "notices.h"

#include <QJSEngine>

Notices& Notices::instance()
{
    // A function-local static is built on the first call and lives until the program exits.
    static Notices notices;
    return notices;
}

Notices* Notices::create(QQmlEngine*, QJSEngine*)
{
    Notices* notices = &instance();
    // Every engine shares it; none may delete it.
    QJSEngine::setObjectOwnership(notices, QJSEngine::CppOwnership);
    return notices;
}

void Notices::show(Notice::Kind kind, Notice::Presentation presentation, const QString& title, const QString& text,
                   const QString& button)
{
    emit requested(kind, presentation, title, text, button.isEmpty() ? QStringLiteral("OK") : button);
}
