#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// Enter and numpad Enter act on whatever button has the focus, as Space does: Qt's own buttons
// take only Space. One rule for every button, row and menu entry of the window, placed once in
// the shell. The key goes to the button as Space, so a checkable one toggles and the button
// shows pressed while the key is down.
class ButtonKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ButtonKeys(QObject* parent = nullptr);
    ~ButtonKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter or numpad Enter, with no modifier held.
    [[nodiscard]] static bool isEnter(const QKeyEvent& key);
    // The focused, enabled button of that window; null when the focus is elsewhere.
    [[nodiscard]] static QQuickItem* focusedButton(QObject* window);

    // The button a press went to: its release goes there too, wherever the focus went meanwhile.
    QPointer<QQuickItem> m_pressed;
};
