#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// A control that loses the focus because it is disabled or hidden while it works (Save while
// saving, Test Print while printing) hands it to its screen, where no key does anything visible.
// The focus goes back to the control as soon as it can take it again, unless the user has moved
// it to another control meanwhile; a dialog opened in between (an error) gives it back on closing.
// One rule for the window, placed once in the shell.
class FocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit FocusKeeper(QObject* parent = nullptr);

    [[nodiscard]] QQuickWindow* window() const;
    void setWindow(QQuickWindow* window);

signals:
    void windowChanged();

private slots:
    void readFocusReason();

private:
    void focusMoved();
    void restoreWhenReady();
    // True while the focus sits on nothing or on a scope that holds item (its screen, its dialog).
    [[nodiscard]] bool focusHeldAbove(const QQuickItem* item) const;
    // Watches item until it can take the focus back, for that reason.
    void hold(QQuickItem* item, Qt::FocusReason reason);
    [[nodiscard]] static bool inPopup(const QQuickItem* item);

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_focused; // the item that had the focus last
    Qt::FocusReason m_focusedReason = Qt::OtherFocusReason;
    QPointer<QQuickItem> m_held; // the control waiting to have it back
    Qt::FocusReason m_heldReason = Qt::OtherFocusReason;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_reasonConnection;
    QList<QMetaObject::Connection> m_heldConnections;
};
