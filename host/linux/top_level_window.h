#pragma once

#include <QString>
#include <QWindow>

// The runner's generic top-level window: created hidden, holds one child window as content.
class TopLevelWindow : public QWindow {
public:
    TopLevelWindow() = default;

    // Creates the window in logical pixels; false when it or OnCreate fails.
    bool create(const QString& title, QPoint origin, QSize size);
    void attachContent(QWindow* content);
    [[nodiscard]] QRect clientRect() const
    {
        return QRect(QPoint(0, 0), size());
    }
    bool showWindow();
    void setQuitOnDestroy(bool quit)
    {
        m_quitOnDestroy = quit;
    }

protected:
    virtual bool onCreate()
    {
        return true;
    }
    virtual void onDestroy() { }
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QWindow* m_content = nullptr;
    bool m_quitOnDestroy = false;
};
