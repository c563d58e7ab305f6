/*
 * Drives a sign-in through the QML screens from a 50 ms timer. Each tick, SignIn::poll advances at
 * most one step, and only once the screen is ready for it. The steps are: click the continue
 * button, type the e-mail when the email field has focus, type the password when the password
 * field has focus, then wait for an error text or a screen other than the login screen. Keys reach
 * the window as synthetic press and release events. The outcome is printed as a line on stdout,
 * and the timer deletes itself once poll reports the sign-in is over.
 */
#include "runner_sign_in.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPollMs = 50;

// Depth-first search in child order. A hidden item cuts off its whole subtree, so only items
// actually on screen can match, and the first match wins.
QQuickItem* findVisible(QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

bool focusIsOn(QQuickWindow* view, const QString& name)
{
    // False when nothing has active focus.
    return view->activeFocusItem() && view->activeFocusItem()->objectName() == name;
}

void press(QQuickWindow* view, int key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(view, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(view, &up);
}

void typeLine(QQuickWindow* view, const QString& text)
{
    // Each character goes as Key_unknown carrying its text, so a text field inserts it as typed.
    // Return then submits the line.
    for (const QChar character : text)
        press(view, Qt::Key_unknown, QString(character));
    press(view, Qt::Key_Return, QStringLiteral("\r"));
}

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    // Flushed at once so a process reading the pipe sees the line without waiting for the buffer
    // to fill.
    std::fflush(stdout);
}

// One step a poll: each waits for the screen to be ready for it.
class SignIn {
public:
    SignIn(QQuickWindow* view, QString email, QString password)
        : m_view(view), m_email(std::move(email)), m_password(std::move(password))
    {
    }

    // Whether the sign-in is over, one way or the other.
    bool poll()
    {
        QQuickItem* root = m_view->contentItem();
        switch (m_step) {
        case Step::OpenLogin:
            if (QQuickItem* button = findVisible(root, QStringLiteral("continueButton"))) {
                QMetaObject::invokeMethod(button, "clicked");
                m_step = Step::TypeEmail;
            }
            return false;
        case Step::TypeEmail:
            if (focusIsOn(m_view, QStringLiteral("emailField"))) {
                typeLine(m_view, m_email);
                m_step = Step::TypePassword;
            }
            return false;
        case Step::TypePassword:
            if (focusIsOn(m_view, QStringLiteral("passwordField"))) {
                typeLine(m_view, m_password);
                m_step = Step::AwaitScreen;
            }
            return false;
        case Step::AwaitScreen:
            return screenShown(root);
        }
        // Reached only for a step value outside the four cases, which ends the polling.
        return true;
    }

private:
    enum class Step { OpenLogin, TypeEmail, TypePassword, AwaitScreen };

    static bool screenShown(QQuickItem* root)
    {
        // Checked before the navigator, so a failure is reported even while the login screen is
        // still current.
        if (QQuickItem* error = findVisible(root, QStringLiteral("errorText"))) {
            say(QStringLiteral("sign-in-failed ") + error->property("text").toString());
            return true;
        }
        QQuickItem* navigator = findVisible(root, QStringLiteral("navigator"));
        const auto* screen = navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
        // No navigator, no current item or still the login screen means keep polling. A current
        // item named DashboardScreen would print "signed-in DashboardScreen".
        if (!screen || screen->objectName() == QLatin1String("MerchantLoginScreen"))
            return false;
        say(QStringLiteral("signed-in ") + screen->objectName());
        return true;
    }

    QQuickWindow* m_view;
    const QString m_email;
    const QString m_password;
    Step m_step = Step::OpenLogin;
};

} // namespace

void installRunnerSignIn(QQuickWindow* view)
{
    const QString email = qEnvironmentVariable("BREVLO_RUNNER_SIGN_IN");
    // The sign-in runs only with a non-empty e-mail. An unset password variable yields an empty
    // password, which is typed as just Return.
    if (email.isEmpty())
        return;
    // Parented to the view, so the timer goes with it even if the sign-in never finishes.
    auto* timer = new QTimer(view);
    timer->setInterval(kPollMs);
    // With the view as context object, the connection ends when the view is destroyed. The
    // shared_ptr keeps a single SignIn, with its step, behind the slot.
    QObject::connect(timer, &QTimer::timeout, view,
                     [timer, signIn = std::make_shared<SignIn>(
                                 view, email, qEnvironmentVariable("BREVLO_RUNNER_SIGN_IN_PASSWORD"))] {
                         if (signIn->poll())
                             timer->deleteLater();
                     });
    timer->start();
}
