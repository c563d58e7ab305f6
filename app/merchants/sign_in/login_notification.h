#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

// Tells the maker's mail script about an authorised login. Its reply is not read and its failure
// is ignored; a script that hangs is given up on, so nobody waits at the sign-in for it.
class LoginNotification {
public:
    static constexpr std::chrono::milliseconds kPatience{5000};

    static void send(QNetworkAccessManager& network, const QUrl& webHost, const QString& email, const QString& role,
                     const QString& storeId, QObject* context, std::function<void()> done,
                     std::chrono::milliseconds patience = kPatience);
};
