// The file-selection plug-in's desktop dialog: a chosen file comes back once, a cancelled dialog
// gives none, and the dialog offers the filters it was asked for.

#include <file_selection/dialog_file_selector.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

// Each private slot is one test; the helper below finds the dialog that openFile shows.
class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void chosenFileComesBackOnce();
    void cancelGivesNone();

private:
    static QFileDialog* openDialog();
};

QFileDialog* FileDialogTest::openDialog()
{
    QFileDialog* found = nullptr;
    // Polls the top-level widgets until a visible QFileDialog exists, within qWaitFor's default
    // timeout; if several are visible, the last one found is kept.
    const bool opened = QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    // Null after a timeout, so the caller's QVERIFY fails instead of dereferencing a stale
    // pointer.
    return opened ? found : nullptr;
}

void FileDialogTest::chosenFileComesBackOnce()
{
    // A real, empty file is created because the dialog in ExistingFile mode only accepts a file
    // that exists.
    QTemporaryDir folder;
    QFile file(folder.filePath("products.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    file_selection::DialogFileSelector selector;
    QList<std::optional<QString>> answers;
    // openFile returns before the dialog is answered; the answer arrives later through the
    // callback, which records every call.
    selector.openFile({"Choose a file", {"Pictures (*.png *.jpg)"}},
                      [&](std::optional<QString> path) { answers.append(path); });
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose a file"));
    QCOMPARE(dialog->nameFilters(), QStringList{"Pictures (*.png *.jpg)"});
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->setDirectory(folder.path());
    dialog->selectFile(file.fileName());
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own is protected
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first(), std::optional(file.fileName()));
    // Waits 50 ms and expects no second answer; qWaitFor returns false when the time runs out with
    // the condition still false.
    QVERIFY(!QTest::qWaitFor([&] { return answers.size() > 1; }, 50));
}

void FileDialogTest::cancelGivesNone()
{
    file_selection::DialogFileSelector selector;
    QList<std::optional<QString>> answers;
    selector.openFile({"Choose a file", {}}, [&](std::optional<QString> path) { answers.append(path); });
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    dialog->reject();
    QTRY_COMPARE(answers.size(), 1);
    // A rejected dialog answers with nullopt, not an empty path.
    QCOMPARE(answers.first(), std::nullopt);
}

// Creates the application object the dialog needs and runs the slots.
QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
