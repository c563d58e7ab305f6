// Renders one screen of the real module to a PNG, for review:
//   brevlo_screenshot <out.png> [Screen [json-properties]]
// The screen is pushed over the entry screen; run it under xvfb-run for complete pictures.
// With BREVLO_SCREENSHOT_EMAIL and BREVLO_SCREENSHOT_PASSWORD set, that user is signed in first, for
// screens that show the signed-in user's records. BREVLO_SCREENSHOT_EVAL is a JavaScript expression
// run in the screen's own scope before the grab (to open one of its dialogs, say).
// BREVLO_SCREENSHOT_SIZE is the window's size, as WIDTHxHEIGHT (1280x720 unless set).

#include "app_services.h"
#include "module_harness.h"

#include <firebase/auth.h>

#include <QApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("com.brevlo"));
    QApplication::setApplicationName(QStringLiteral("brevlo"));
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: brevlo_screenshot <out.png> [Screen [json-properties]]\n");
        return 2;
    }

    QSize size(1280, 720);
    if (qEnvironmentVariableIsSet("BREVLO_SCREENSHOT_SIZE")) {
        const QStringList sides = qEnvironmentVariable("BREVLO_SCREENSHOT_SIZE").split(u'x');
        size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
        if (size.isEmpty()) {
            std::fprintf(stderr, "brevlo_screenshot: BREVLO_SCREENSHOT_SIZE is not WIDTHxHEIGHT\n");
            return 2;
        }
    }
    ModuleHarness harness(size);
    if (!harness.start())
        return 1;
    if (qEnvironmentVariableIsSet("BREVLO_SCREENSHOT_EMAIL")) {
        std::optional<bool> signedIn;
        AppServices::instance().auth()->signInWithEmailAndPassword(
            qEnvironmentVariable("BREVLO_SCREENSHOT_EMAIL"), qEnvironmentVariable("BREVLO_SCREENSHOT_PASSWORD"),
            nullptr, [&signedIn](firebase::Result<firebase::User> user) { signedIn = user.ok(); });
        if (!QTest::qWaitFor([&signedIn] { return signedIn.has_value(); }, 20000) || !*signedIn) {
            std::fprintf(stderr, "brevlo_screenshot: the sign-in failed\n");
            return 1;
        }
    }
    if (arguments.size() > 2) {
        QQuickItem* navigator = harness.findItem(QStringLiteral("navigator"));
        const QString properties = arguments.size() > 3 ? arguments[3] : QStringLiteral("{}");
        const QString push = QStringLiteral("push(Screens.url('%1'), %2)").arg(arguments[2], properties);
        QQmlExpression(qmlContext(navigator), navigator, push).evaluate();
    }
    if (qEnvironmentVariableIsSet("BREVLO_SCREENSHOT_EVAL")) {
        QTest::qWait(1500);
        QQuickItem* screen = harness.currentScreen();
        QQmlExpression(qmlContext(screen), screen, qEnvironmentVariable("BREVLO_SCREENSHOT_EVAL")).evaluate();
    }
    QTest::qWait(qEnvironmentVariableIsSet("BREVLO_SCREENSHOT_DELAY_MS")
                     ? qEnvironmentVariableIntValue("BREVLO_SCREENSHOT_DELAY_MS")
                     : 1200);
    return harness.window()->grabWindow().save(arguments[1]) ? 0 : 1;
}
