#pragma once

#include "screen_state.h"

#include "geo_position.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MapPageBridge;

// The store map's state: hands the page to the web view, keeps the page's marker on the initial
// location and turns the page's location messages into positions.
class StoreMapState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // A geoPosition, or null for none (the page then shows the default position).
    Q_PROPERTY(QVariant initialLocation READ initialLocation WRITE setInitialLocation NOTIFY initialLocationChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
    Q_PROPERTY(QUrl baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(QObject* bridge READ bridge CONSTANT)

public:
    explicit StoreMapState(QObject* parent = nullptr);
    ~StoreMapState() override;

    [[nodiscard]] QVariant initialLocation() const;
    void setInitialLocation(const QVariant& location);
    [[nodiscard]] bool ready() const
    {
        return m_ready;
    }
    [[nodiscard]] bool loading() const
    {
        return m_loading;
    }
    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }
    [[nodiscard]] QString html() const
    {
        return m_html;
    }
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] QObject* bridge() const;

    // Builds the page for the current initial location; the view then loads it into its web view.
    Q_INVOKABLE void initializeWebView();
    // The view has handed the page to its web view.
    Q_INVOKABLE void pageHandedOver();
    // The web view could not be set up.
    Q_INVOKABLE void initializationFailed(const QString& error);

    void handleWebMessage(const QJsonValue& message);
    void sendLocationToWebView();

    // How long the page is given to set itself up before the first location is sent.
    static constexpr int firstLocationDelayMs = 700;

signals:
    void initialLocationChanged();
    void stateChanged();
    void htmlChanged();
    // The location callback: a position the owner picked on the page.
    void locationPicked(const QVariant& position);

private:
    [[nodiscard]] GeoPosition currentPosition() const;

    std::optional<GeoPosition> m_initialLocation;
    bool m_ready = false;
    bool m_loading = true;
    QString m_problem;
    QString m_html;
    QPointer<MapPageBridge> m_bridge;
    QTimer m_firstLocation;
};
