#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

namespace url_launcher {

// Opens a web address, a mail or a phone link in the program the desktop chooses for it.
// Other kinds of address (local files, scripts, custom schemes) are refused: the address may
// come from outside, and must not start anything but a browser, a mail or a phone program.
class UrlLauncher : public QObject {
    Q_OBJECT

public:
    using Opener = std::function<bool(const QUrl&)>;

    // Without an opener, the desktop's own (QDesktopServices).
    explicit UrlLauncher(Opener opener = {}, QObject* parent = nullptr);

    [[nodiscard]] bool canLaunch(const QUrl& url) const;
    // False when the address is refused or the desktop could not open it.
    [[nodiscard]] bool launch(const QUrl& url) const;

private:
    Opener m_opener;
};

} // namespace url_launcher
