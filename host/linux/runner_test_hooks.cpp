/*
 * Reads the runner's environment variables and attaches test actions to the engine window: a
 * delayed close, a first-frame report and a scripted sign-in on the Qt Quick child view, and a
 * delayed screenshot that closes the window afterwards. Each delay counts from the moment the
 * window becomes visible, not from installation.
 */
#include "runner_test_hooks.h"

#include "engine_window.h"
#include "first_frame_report.h"
#include "runner_sign_in.h"

#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

// The first direct child that is a QQuickWindow, or null when there is none.
QQuickWindow* contentView(EngineWindow& window)
{
    for (QObject* child : window.children()) {
        if (auto* view = qobject_cast<QQuickWindow*>(child))
            return view;
    }
    return nullptr;
}

void afterShown(EngineWindow& window, int delayMs, std::function<void()> action)
{
    auto* timer = new QTimer(&window);
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    QObject::connect(timer, &QTimer::timeout, &window, std::move(action));
    // Each showing restarts the single-shot countdown, so the action fires once per uninterrupted
    // visible period of the full delay.
    QObject::connect(&window, &QWindow::visibleChanged, timer, [timer](bool visible) {
        if (visible)
            timer->start();
    });
}

} // namespace

void installRunnerTestHooks(EngineWindow& window)
{
    // Unset, unparsable (read as 0), zero or negative values disable the close.
    if (const int closeAfter = qEnvironmentVariableIntValue("BREVLO_RUNNER_CLOSE_AFTER_MS"); closeAfter > 0) {
        afterShown(window, closeAfter, [&window] { window.close(); });
    }
    if (QQuickWindow* view = contentView(window)) {
        if (qEnvironmentVariableIsSet("BREVLO_RUNNER_REPORT_FIRST_FRAME"))
            reportFirstFrame(view);
        installRunnerSignIn(view);
    }
    const QString screenshot = qEnvironmentVariable("BREVLO_RUNNER_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // Set but unparsable reads as 0, which takes the screenshot right after the window is
        // shown.
        const int settle = qEnvironmentVariableIsSet("BREVLO_RUNNER_SCREENSHOT_DELAY_MS")
                               ? qEnvironmentVariableIntValue("BREVLO_RUNNER_SCREENSHOT_DELAY_MS")
                               : 1500;
        afterShown(window, settle, [&window, screenshot] {
            QQuickWindow* view = contentView(window);
            // The view is looked up again when the timer fires. The window closes whether or not
            // the save worked.
            if (!view || !view->grabWindow().save(screenshot))
                std::fprintf(stderr, "runner: could not save %s\n", qPrintable(screenshot));
            window.close();
        });
    }
}
