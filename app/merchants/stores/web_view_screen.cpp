/*
 * Holds the address the screen shows and the load state the web view reports; an address that is
 * not an absolute URL fails at once.
 */
#include "web_view_screen.h"

void WebViewScreenState::setPageAddress(const QString& address)
{
    if (address == m_pageAddress)
        return;
    m_pageAddress = address;
    emit pageChanged();
    if (pageUrl().isEmpty())
        loadFinished(false);
}

QUrl WebViewScreenState::pageUrl() const
{
    const QUrl url(m_pageAddress, QUrl::StrictMode);
    // Strict parsing: "example.com" is relative, so it gives an empty URL.
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

void WebViewScreenState::loadStarted()
{
    m_loading = true;
    m_problem.clear();
    emit loadingChanged();
}

void WebViewScreenState::loadFinished(bool succeeded)
{
    m_loading = false;
    m_problem = succeeded ? QString() : QStringLiteral("This page could not be loaded.");
    emit loadingChanged();
}
