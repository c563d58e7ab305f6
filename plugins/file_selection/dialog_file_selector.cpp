/*
 * Shows Qt's open-file dialog, starting in the documents folder, and reports the chosen path
 * through a callback. The dialog opens without blocking and deletes itself on close. The callback
 * sits in a shared slot that is emptied on first use, so it runs at most once.
 */
#include "file_selection/dialog_file_selector.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

namespace file_selection {

void DialogFileSelector::openFile(const OpenRequest& request, Picked done)
{
    // Widget dialogs need a widget application; without one there is nothing to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        done(std::nullopt);
        return;
    }
    auto* dialog =
        new QFileDialog(nullptr, request.title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    // Moving the callback out before calling it means a second finished signal finds the slot
    // empty.
    auto pending = std::make_shared<Picked>(std::move(done));
    connect(dialog, &QDialog::finished, this, [dialog, pending](int result) {
        if (!*pending)
            return;
        // The selection is read while the dialog still exists; a rejected dialog or an empty list
        // gives no path.
        const QStringList files = dialog->selectedFiles();
        const Picked finish = std::exchange(*pending, nullptr);
        finish(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.first()) : std::nullopt);
    });
    dialog->open();
}

} // namespace file_selection
