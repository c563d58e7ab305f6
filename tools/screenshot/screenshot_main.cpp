// Renders one screen of the real module to a PNG, for review:
//   brevlo_screenshot <out.png> [Screen [json-properties]]
// The screen is pushed over the entry screen; run it under xvfb-run for complete pictures.

#include "module_harness.h"

#include <QApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <cstdio>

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

    ModuleHarness harness;
    if (!harness.start())
        return 1;
    if (arguments.size() > 2) {
        QQuickItem* navigator = harness.findItem(QStringLiteral("navigator"));
        const QString properties = arguments.size() > 3 ? arguments[3] : QStringLiteral("{}");
        const QString push = QStringLiteral("push(String(Qt.resolvedUrl('merchants/%1.qml')), %2)")
                                 .arg(arguments[2], properties);
        QQmlExpression(qmlContext(navigator), navigator, push).evaluate();
    }
    QTest::qWait(qEnvironmentVariableIsSet("BREVLO_SCREENSHOT_DELAY_MS")
                     ? qEnvironmentVariableIntValue("BREVLO_SCREENSHOT_DELAY_MS")
                     : 1200);
    return harness.window()->grabWindow().save(arguments[1]) ? 0 : 1;
}
