#include "module_harness.h"

#include "plugin_registrant.h"

#include <engine/engine_project.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QStyleHints>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace {

void collectTexts(const QQuickItem* item, QStringList& texts)
{
    if (!item->isVisible())
        return;
    const QVariant text = item->property("text");
    const bool isTextItem =
        item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    if (isTextItem && text.isValid() && !text.toString().isEmpty())
        texts.append(text.toString());
    for (const QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

// Before any test's application object, as the host does; the offscreen platform has no GPU
// for the web view, so screens there show their map as unavailable.
void prepareWebViewBeforeApplication()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        preparePluginsForProcess();
}
Q_CONSTRUCTOR_FUNCTION(prepareWebViewBeforeApplication)

} // namespace

ModuleHarness::ModuleHarness(QSize size) : m_size(size)
{
    // The names the host gives the process, which also name the preferences' folder.
    QCoreApplication::setOrganizationName(QStringLiteral("com.brevlo"));
    QCoreApplication::setApplicationName(QStringLiteral("brevlo"));
}

ModuleHarness::~ModuleHarness()
{
    m_controller.reset();
}

bool ModuleHarness::start()
{
    m_debug.emplace();
    auto project = engine::projectFromDataFolder(QStringLiteral(BREVLO_DATA_DIR).toStdWString(), L'/');
    m_controller = std::make_unique<engine::ViewController>(m_size.width(), m_size.height(), project);
    if (!m_controller->engine())
        return false;
    registerAllPlugins(m_controller->engine()->pluginRegistry());
    window()->show();
    return QTest::qWaitFor([this] { return root() != nullptr; }, 10000) && QTest::qWaitForWindowExposed(window());
}

QQuickWindow* ModuleHarness::window() const
{
    return m_controller && m_controller->view() ? static_cast<QQuickWindow*>(m_controller->view()->nativeWindow())
                                                : nullptr;
}

QQuickItem* ModuleHarness::root() const
{
    QQuickWindow* view = window();
    if (!view)
        return nullptr;
    for (QQuickItem* child : view->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            return child;
    }
    return nullptr;
}

QQuickItem* ModuleHarness::findItem(const QString& objectName) const
{
    // Screens beneath the top one hold items of the same names: the top screen comes first.
    QQuickItem* navigator = findIn(root(), QStringLiteral("navigator"));
    if (navigator && objectName != navigator->objectName()) {
        if (QQuickItem* found = findIn(currentScreen(), objectName))
            return found;
    }
    // Popups live in the window's overlay, beside the root.
    QQuickWindow* view = window();
    return view ? findIn(view->contentItem(), objectName) : nullptr;
}

QQuickItem* ModuleHarness::requireItem(const QString& objectName) const
{
    if (QQuickItem* found = findItem(objectName))
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no item named %1 is shown").arg(objectName)), __FILE__, __LINE__);
    static QQuickItem standIn;
    return &standIn;
}

QObject* ModuleHarness::findObject(const QString& objectName) const
{
    QQuickItem* screen = currentScreen();
    if (QObject* found = screen ? screen->findChild<QObject*>(objectName) : nullptr)
        return found;
    return root() ? root()->findChild<QObject*>(objectName) : nullptr;
}

QQuickItem* ModuleHarness::currentScreen() const
{
    QQuickItem* navigator = findIn(root(), QStringLiteral("navigator"));
    return navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
}

QString ModuleHarness::currentScreenName() const
{
    QQuickItem* screen = currentScreen();
    return screen ? screen->objectName() : QString();
}

int ModuleHarness::stackDepth() const
{
    QQuickItem* navigator = findItem(QStringLiteral("navigator"));
    return navigator ? navigator->property("depth").toInt() : -1;
}

void ModuleHarness::showOnly(const QString& screen, const QString& properties)
{
    // The shell's notices outlive the screens: one left from the last step would cover the next.
    for (const QString& notice : {QStringLiteral("noticeSnackBar"), QStringLiteral("noticeDialog")}) {
        for (QObject* shown : root()->findChildren<QObject*>(notice))
            QMetaObject::invokeMethod(shown, "close");
    }
    QQuickItem* navigator = findIn(root(), QStringLiteral("navigator"));
    QQmlExpression(qmlContext(navigator), navigator,
                   QStringLiteral("replace(null, Screens.url('%1'), %2, "
                                  "StackView.Immediate)")
                       .arg(screen, properties))
        .evaluate();
}

void ModuleHarness::push(const QString& screen, const QString& properties)
{
    QQuickItem* navigator = findIn(root(), QStringLiteral("navigator"));
    QQmlExpression(qmlContext(navigator), navigator,
                   QStringLiteral("push(Screens.url('%1'), %2, StackView.Immediate)").arg(screen, properties))
        .evaluate();
}

bool ModuleHarness::signIn(const QString& email, const QString& password, const QString& dashboard)
{
    const auto shownAndSettled = [this](const QString& screen) {
        return currentScreenName() == screen && navigationSettled();
    };
    showOnly(QStringLiteral("MerchantEntryScreen"));
    if (!QTest::qWaitFor([&] { return shownAndSettled(QStringLiteral("MerchantEntryScreen")); }))
        return false;
    // The screens replaced go, with any dialog they left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(findItem(QStringLiteral("continueButton")));
    if (!QTest::qWaitFor([&] { return shownAndSettled(QStringLiteral("MerchantLoginScreen")); }))
        return false;
    requireItem(QStringLiteral("emailField"))->setProperty("text", email);
    requireItem(QStringLiteral("passwordField"))->setProperty("text", password);
    click(findItem(QStringLiteral("loginButton")));
    return QTest::qWaitFor([&] { return shownAndSettled(dashboard); }, 30000);
}

bool ModuleHarness::navigationSettled() const
{
    QQuickItem* navigator = findItem(QStringLiteral("navigator"));
    return navigator && !navigator->property("busy").toBool();
}

QColor ModuleHarness::themeColour(const QString& name) const
{
    QQmlExpression expression(qmlContext(root()), root(), QStringLiteral("AppTheme.") + name);
    return expression.evaluate().value<QColor>();
}

QQuickItem* ModuleHarness::findIn(QQuickItem* item, const QString& objectName)
{
    if (!item || item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, objectName))
            return found;
    }
    return nullptr;
}

QStringList ModuleHarness::visibleTexts(const QQuickItem* item)
{
    QStringList texts;
    if (item)
        collectTexts(item, texts);
    return texts;
}

void ModuleHarness::click(QQuickItem* item)
{
    if (!item) {
        QTest::qFail("there is no item to click", __FILE__, __LINE__);
        return;
    }
    // A screen just shown lays its items out with its first polished frame, and a layout that
    // has just changed (a button shown beside another) places its items at the next polish; a
    // person only ever clicks what a polished frame shows. A click before that lands where the
    // item was (a slow machine takes a while).
    // Past the wait the click goes ahead anyway: the test then fails on what the click did not do.
    const QPointer<QQuickItem> target(item);
    [[maybe_unused]] const bool laidOut = QTest::qWaitFor([&] {
        if (!target)
            return true;
        if (QQuickTest::qIsPolishScheduled(window()))
            return false;
        const QRectF area = target->mapRectToScene(target->boundingRect());
        return area.width() > 0 && area.height() > 0 && QRectF(QPointF(), window()->size()).intersects(area);
    });
    if (!target) {
        QTest::qFail("the item to click went away", __FILE__, __LINE__);
        return;
    }
    // A tap is never the second half of a double click with the one before, as with a user.
    static QElapsedTimer sinceLastClick;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (sinceLastClick.isValid() && sinceLastClick.elapsed() <= interval)
        QTest::qWait(int(interval - sinceLastClick.elapsed()) + 1);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    sinceLastClick.start();
}

QStringList ModuleHarness::debugLines() const
{
    return m_debug ? m_debug->messages() : QStringList();
}

QStringList ModuleHarness::qmlWarnings() const
{
    QStringList warnings;
    for (const QString& line : debugLines()) {
        if (line.contains(QLatin1String("qrc:/")))
            warnings.append(line);
    }
    return warnings;
}
