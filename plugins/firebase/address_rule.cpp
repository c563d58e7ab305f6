/*
 * Decides which URLs may carry credentials and checks an emulator's host and port. HTTPS may go
 * anywhere and plain HTTP only to loopback. A URL with user info, control characters or no host is
 * never accepted.
 */
#include "firebase/address_rule.h"

#include <QHostAddress>

#include <algorithm>

namespace firebase {

namespace {

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    // QHostAddress reads up to a NUL and skips surrounding blanks: what it judges is not all of host.
    if (hasControlCharacter(host) || std::any_of(host.cbegin(), host.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

bool mayCarryCredentials(const QUrl& url)
{
    // An '@' in the authority means user info, which is refused outright.
    if (!url.isValid() || url.host().isEmpty() || url.authority().contains(u'@'))
        return false;
    // The parts are checked after decoding, so percent-encoded controls such as %0A are caught
    // too.
    for (const QString& part :
         {url.path(QUrl::FullyDecoded), url.query(QUrl::FullyDecoded), url.fragment(QUrl::FullyDecoded)}) {
        if (hasControlCharacter(part))
            return false;
    }
    if (url.scheme() == u"https")
        return true;
    return url.scheme() == u"http" && isLoopbackHost(url.host());
}

QUrl emulatorUrl(const QString& hostAndPort)
{
    if (hasControlCharacter(hostAndPort))
        return {};
    QUrl url(QStringLiteral("http://") + hostAndPort, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || url.authority().contains(u'@') ||
        !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

} // namespace firebase
