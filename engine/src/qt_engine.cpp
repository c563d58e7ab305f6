#include "qt_engine.h"

#include "trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
#include "windows/qt_application.h"
#endif

namespace engine {
namespace {

QtEngine* g_running = nullptr;

QString resolvedPath(const std::wstring& path)
{
    const QString text = QString::fromStdWString(path);
    return QDir::isAbsolutePath(text) ? text : QDir(QCoreApplication::applicationDirPath()).filePath(text);
}

void traceArguments(const std::vector<std::string>& arguments)
{
    QJsonArray list;
    for (const auto& argument : arguments)
        list.append(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
    trace("entry arguments " + QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace

QtEngine::QtEngine(const EngineProject& project, QSize viewSize)
    : m_project(project), m_window(std::make_unique<QQuickWindow>()), m_qml(std::make_unique<QQmlEngine>())
{
    m_window->resize(viewSize);
    m_qml->addImportPath(QStringLiteral("qrc:/"));
    // QML errors are the module's own diagnostics: every one goes to the debug output.
    m_qml->setOutputWarningsToStandardError(false);
    QObject::connect(m_qml.get(), &QQmlEngine::warnings, m_qml.get(), [](const QList<QQmlError>& warnings) {
        for (const auto& warning : warnings)
            qWarning().noquote() << warning.toString();
    });
    QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(), [this] { frameDrawn(); });
    QObject::connect(m_window.get(), &QWindow::widthChanged, m_window.get(), [this] { fitRootToWindow(); });
    QObject::connect(m_window.get(), &QWindow::heightChanged, m_window.get(), [this] { fitRootToWindow(); });
}

QtEngine::~QtEngine()
{
    if (g_running == this)
        g_running = nullptr;
    // QML objects go before the engine that made them, services after them.
    delete m_root.data();
    m_qml.reset();
    m_registry.clear();
    m_window.reset();
}

std::unique_ptr<QtEngine> QtEngine::start(const EngineProject& project, QSize viewSize)
{
#ifdef Q_OS_WIN
    ensureQtApplication();
#endif
    // Only a process readied for the embedded web engine before its application object has
    // the shared context that web content in the view draws with.
    trace(std::string("OpenGL contexts shared ") + (QOpenGLContext::globalShareContext() ? "1" : "0"));
    std::unique_ptr<QtEngine> engine(new QtEngine(project, viewSize));
    if (!engine->loadEntry())
        return nullptr;
    // The entry runs from the event loop, as the module's own code would: by then the host
    // has registered its plug-ins.
    g_running = engine.get();
    QTimer::singleShot(0, engine->m_window.get(), [raw = engine.get()] {
        traceArguments(raw->m_project.entryArguments);
        raw->m_entry();
    });
    return engine;
}

QtEngine* QtEngine::running()
{
    return g_running;
}

bool QtEngine::loadEntry()
{
    m_module.setFileName(resolvedPath(m_project.modulePath));
    if (!m_module.load()) {
        std::fprintf(stderr, "engine: cannot load the application module: %s\n", qPrintable(m_module.errorString()));
        return false;
    }
    const std::string entry =
        "engine_entry_" + (m_project.entryName.empty() ? std::string("main") : m_project.entryName);
    const auto function = reinterpret_cast<void (*)()>(m_module.resolve(entry.c_str()));
    if (!function) {
        std::fprintf(stderr, "engine: the application module has no entry %s\n", entry.c_str());
        return false;
    }
    m_entry = function;
    return true;
}

bool QtEngine::runApp(const QUrl& rootComponent)
{
    QQmlComponent component(m_qml.get(), rootComponent);
    QObject* object = component.create();
    if (!object) {
        for (const auto& error : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return false;
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        std::fprintf(stderr, "engine: the root component is not a visual item\n");
        delete object;
        return false;
    }
    delete m_root.data();
    m_root = item;
    item->setParentItem(m_window->contentItem());
    fitRootToWindow();
    if (std::exchange(m_redrawPending, false))
        drawFirstFrame();
    return true;
}

void QtEngine::fitRootToWindow()
{
    if (m_root)
        m_root->setSize(m_window->size());
}

void QtEngine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
}

void QtEngine::frameDrawn()
{
    if (auto callback = std::exchange(m_nextFrame, nullptr))
        callback();
}

void QtEngine::forceRedraw()
{
    // Until the module shows its root there is nothing worth a frame.
    if (!m_root) {
        m_redrawPending = true;
        return;
    }
    drawFirstFrame();
}

void QtEngine::drawFirstFrame()
{
    if (m_window->isExposed()) {
        m_window->update();
        return;
    }
    // A hidden view cannot draw until the host shows it, and the view draws its first frame as it is
    // shown: its scene is complete, which is what the host waits for. Drawing it offscreen first
    // would make a second graphics context and render everything twice for a picture nobody sees.
    QTimer::singleShot(0, m_window.get(), [this] { frameDrawn(); });
}

QString QtEngine::moduleFolder() const
{
    return QFileInfo(m_module.fileName()).absolutePath();
}

void QtEngine::reloadSystemFonts()
{
    QGuiApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

} // namespace engine
