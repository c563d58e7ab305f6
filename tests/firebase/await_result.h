#pragma once

#include "firebase/result.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Runs the event loop until an asynchronous Firebase call completes, or gives up after timeoutMs.
// The call gets a context object that dies on return, so that a late callback is dropped.
template <typename T>
std::optional<firebase::Result<T>> awaitResult(const std::function<void(QObject*, firebase::Callback<T>)>& start,
                                               int timeoutMs = 15000)
{
    std::optional<firebase::Result<T>> outcome;
    QObject context;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    start(&context, [&](firebase::Result<T> result) {
        outcome.emplace(std::move(result));
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    return outcome;
}

// For QVERIFY2 messages, which are built whether or not the check fails.
template <typename T> QByteArray describe(const firebase::Result<T>& result)
{
    return result.ok() ? QByteArray("ok")
                       : (result.error().code + QLatin1String(": ") + result.error().message).toUtf8();
}
