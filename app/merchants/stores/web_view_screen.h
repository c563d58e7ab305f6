#pragma once

#include "screen_state.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One web page under a title bar; each opening loads the page afresh.
class WebViewScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pageAddress READ pageAddress WRITE setPageAddress NOTIFY pageChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // What the screen shows in place of the page when it could not be loaded; empty otherwise.
    Q_PROPERTY(QString problem READ problem NOTIFY loadingChanged)

public:
    using ScreenState::ScreenState;

    [[nodiscard]] QString pageAddress() const
    {
        return m_pageAddress;
    }
    void setPageAddress(const QString& address);
    // Empty for an address that is not one.
    [[nodiscard]] QUrl pageUrl() const;
    [[nodiscard]] bool loading() const
    {
        return m_loading;
    }
    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }

    // The web view's load reports.
    Q_INVOKABLE void loadStarted();
    Q_INVOKABLE void loadFinished(bool succeeded);

signals:
    void pageChanged();
    void loadingChanged();

private:
    QString m_pageAddress;
    bool m_loading = true;
    QString m_problem;
};
