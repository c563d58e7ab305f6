/*
 * Runs a script in a web view's page by evaluating a QML runJavaScript call on the view, whose
 * callback hands the result back through take(). run() spins the event loop until take() fills
 * m_result or time runs out. waitFor() repeats run() until the result is truthy.
 */
#include "web_page_probe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>

WebPageProbe::WebPageProbe(QQuickItem* webView) : m_view(webView) { }

void WebPageProbe::take(const QVariant& result)
{
    m_result = result;
}

std::optional<QVariant> WebPageProbe::run(const QString& script, int timeoutMs)
{
    if (!m_view)
        return std::nullopt;
    // Clearing the old result keeps an earlier answer from being taken for this one.
    m_result.reset();
    QQmlContext context(qmlContext(m_view));
    context.setContextProperty(QStringLiteral("probe"), this);
    // Encoding the script as a one-element JSON array and stripping the brackets leaves a quoted,
    // escaped string literal.
    const QString call =
        QStringLiteral("runJavaScript(%1, function (result) { probe.take(result) })")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{script}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    QQmlExpression(&context, m_view, call).evaluate();
    if (!QTest::qWaitFor([this] { return m_result.has_value(); }, timeoutMs))
        return std::nullopt;
    return m_result;
}

bool WebPageProbe::waitFor(const QString& script, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<QVariant> result = run(script, 2000);
            return result && result->toBool();
        },
        timeoutMs);
}
