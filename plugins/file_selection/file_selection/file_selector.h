#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace file_selection {

// What the user is asked to choose.
struct OpenRequest {
    QString title;
    // Dialog filters such as "Pictures (*.png *.jpg)"; empty: any file.
    QStringList nameFilters;
};

// The chosen file's local path, or none when the user chose nothing or the picker failed.
using Picked = std::function<void(std::optional<QString> path)>;

// The file picker as the application sees it. Every operation ends once, on the event loop
// that started it.
class FileSelector : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void openFile(const OpenRequest& request, Picked done) = 0;
};

} // namespace file_selection
