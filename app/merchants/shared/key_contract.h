#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The keys every dialog and sheet answers the same way: its first field (or itself) has the focus
// once open, shown as keyboard focus; Enter takes the default action (enter(), else accept) where
// no button has the focus (a focused button takes Enter itself, see ButtonKeys), Escape cancels
// or closes, and the focus goes back where it was when it closes.
// Used as an attached property on any Popup: `KeyContract.initialFocus: nameField`.
class KeyContract : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to a Popup only")
    QML_ATTACHED(KeyContract)
    Q_PROPERTY(QQuickItem* initialFocus READ initialFocus WRITE setInitialFocus NOTIFY initialFocusChanged)

public:
    explicit KeyContract(QObject* popup);

    static KeyContract* qmlAttachedProperties(QObject* popup);

    [[nodiscard]] QQuickItem* initialFocus() const;
    void setInitialFocus(QQuickItem* item);

signals:
    void initialFocusChanged();
    // Enter's default action; without a handler Enter accepts a Dialog and does nothing in a sheet.
    void enter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void aboutToShow();
    void opened();
    void closed();

private:
    [[nodiscard]] QQuickItem* popupItem() const;
    void focusInitial();
    void takeDefaultAction();
    void cancel();

    QPointer<QQuickItem> m_initialFocus;
    QPointer<QQuickItem> m_returnFocusTo;
    Qt::FocusReason m_returnReason = Qt::PopupFocusReason;
    QPointer<QQuickItem> m_filtered;
};
