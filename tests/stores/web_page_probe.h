#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

class QQuickItem;

// Runs a script in the page of a web view item and hands back its result.
class WebPageProbe : public QObject {
    Q_OBJECT

public:
    explicit WebPageProbe(QQuickItem* webView);

    // The script's value, or none when the page gave none in time.
    std::optional<QVariant> run(const QString& script, int timeoutMs = 10000);
    // Polls until the script yields true.
    bool waitFor(const QString& script, int timeoutMs = 20000);

    Q_INVOKABLE void take(const QVariant& result);

private:
    QQuickItem* m_view;
    std::optional<QVariant> m_result;
};
