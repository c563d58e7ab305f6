/*
 * Opens an address only after canLaunch accepts its scheme, so the opener never sees a refused
 * address. When none is given, the opener defaults to the desktop's.
 */
#include "url_launcher/url_launcher.h"

#include <QDesktopServices>

namespace url_launcher {

UrlLauncher::UrlLauncher(Opener opener, QObject* parent)
    : QObject(parent)
    , m_opener(opener ? std::move(opener) : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
}

bool UrlLauncher::canLaunch(const QUrl& url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // Web addresses need a host. mailto and tel need a path, so a bare "tel:" is refused.
    return (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) && !url.path().isEmpty();
}

bool UrlLauncher::launch(const QUrl& url) const
{
    return canLaunch(url) && m_opener(url);
}

} // namespace url_launcher
