#pragma once

#include "debug_capture.h"

#include <engine/view_controller.h>

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>
#include <optional>

// Runs the real application module in the engine, with the host's plug-ins registered, in a
// window of its own; captures the debug output while it lives.
class ModuleHarness {
public:
    explicit ModuleHarness(QSize size = QSize(1280, 720));
    ~ModuleHarness();

    // Starts the engine and waits until the module shows its root; false on failure.
    bool start();

    [[nodiscard]] QQuickWindow* window() const;
    [[nodiscard]] QQuickItem* root() const;
    // The item of that name on the top screen, else anywhere in the window (popups).
    [[nodiscard]] QQuickItem* findItem(const QString& objectName) const;
    // As findItem, but a missing item fails the running test and yields a detached stand-in, so
    // that a failed look-up is a failure, not a crash.
    [[nodiscard]] QQuickItem* requireItem(const QString& objectName) const;
    // Any object of that name under the root, popups and dialogs among them.
    [[nodiscard]] QObject* findObject(const QString& objectName) const;
    // The screen on top of the navigation stack.
    [[nodiscard]] QQuickItem* currentScreen() const;
    // Its object name; empty when there is none.
    [[nodiscard]] QString currentScreenName() const;
    [[nodiscard]] int stackDepth() const;
    // Makes that screen (by its name in the screen table) the only one on the stack, at once, with those
    // properties (a JavaScript object literal).
    void showOnly(const QString& screen, const QString& properties = QStringLiteral("{}"));
    // Pushes that screen on top, with those properties.
    void push(const QString& screen, const QString& properties = QStringLiteral("{}"));
    // From the entry screen through the real sign-in screen, until it has been replaced by that
    // dashboard; false when it is not.
    bool signIn(const QString& email, const QString& password, const QString& dashboard);
    // True once the navigation stack has finished its transition.
    [[nodiscard]] bool navigationSettled() const;

    // The item of that name at or under item, else null.
    static QQuickItem* findIn(QQuickItem* item, const QString& objectName);
    // Texts of every visible text item under item, in tree order.
    static QStringList visibleTexts(const QQuickItem* item);
    // Clicks the item's centre once it has been laid out; no item fails the running test.
    void click(QQuickItem* item);
    // The colour of that name in the module's palette, AppTheme.
    [[nodiscard]] QColor themeColour(const QString& name) const;

    // Lines written to the debug output since start; QML warnings among them.
    [[nodiscard]] QStringList debugLines() const;
    [[nodiscard]] QStringList qmlWarnings() const;

private:
    std::optional<DebugCapture> m_debug; // from start on
    QSize m_size;
    std::unique_ptr<engine::ViewController> m_controller;
};
