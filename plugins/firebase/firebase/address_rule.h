#pragma once

#include <QString>
#include <QUrl>

namespace firebase {

// localhost, or an address of the loopback network, and nothing else besides.
bool isLoopbackHost(const QString& host);

// Whether requests carrying the user's credentials may go to url as it stands: https to a named
// host, or plain http to this computer only. User-info and control characters are refused: other
// readers of such an address may take another host from it.
bool mayCarryCredentials(const QUrl& url);

// The http URL of an emulator given as "host:port"; invalid when the text holds anything more.
QUrl emulatorUrl(const QString& hostAndPort);

} // namespace firebase
