#pragma once

#include "backend_client.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <memory>
#include <vector>

// Backend actions that must really run side by side. One network access manager sends at
// most six requests to a host at once, and fewer while it is still opening its connections
// (the others wait behind a request in flight), so each request that runs beside the others
// gets a manager of its own.
class BackendClientPool {
public:
    BackendClientPool(int parallelRequests, const QUrl& backendAddress, IdTokenSource* tokens,
                      firebase::TimeLimits limits);
    ~BackendClientPool();

    // As BackendClient::send, on a manager with no request running when there is one.
    void send(std::string_view type, const ActionValues& values, QObject* context, BackendClient::Done done);

private:
    struct Channel {
        std::unique_ptr<QNetworkAccessManager> network;
        std::unique_ptr<BackendClient> client;
        int running = 0;
    };
    std::vector<Channel> m_channels;
};
