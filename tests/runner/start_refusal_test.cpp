// The window that tells a user started from the desktop why the program will not start: it
// shows the reason as written and returns once closed.

#include "start_refusal.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

namespace {

// Items made in QML hang below the window's content item as visual children only.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class StartRefusalTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheReasonUntilClosed()
    {
        const QString problem =
            QStringLiteral("The setting backendUrl is \"http://backend.example.com/api\": <b>not</b> private");
        QString shown;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                auto* box = qobject_cast<QQuickWindow*>(window);
                if (!box || box->objectName() != QLatin1String("startRefusal") || !box->isExposed())
                    continue;
                look.stop();
                QQuickItem* text = findItem(box->contentItem(), QStringLiteral("startRefusalText"));
                QQuickItem* close = findItem(box->contentItem(), QStringLiteral("startRefusalClose"));
                if (!text || !close) {
                    box->close(); // the test fails on the text it did not find
                    return;
                }
                shown = text->property("text").toString();
                QTest::mouseClick(box, Qt::LeftButton, {},
                                  close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
            }
        });
        look.start();
        showStartRefusal(problem); // returns once the box is closed
        QCOMPARE(shown, problem);
    }
};

QTEST_MAIN(StartRefusalTest)
#include "start_refusal_test.moc"
