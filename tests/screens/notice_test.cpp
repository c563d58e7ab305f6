// The app shell shows every kind of notice in both presentations, coloured by its kind.

#include "module_harness.h"
#include "screen_state.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

// Each test starts its own harness, waits for a current screen and raises notices, either with
// Notices.show evaluated in QML or with a ScreenState's tell, then reads the shell's popups back
// by object name.
class NoticeTest : public QObject {
    Q_OBJECT

private slots:
    // Four kinds times two presentations give eight rows. Each row pairs a Notice kind with the
    // theme colour name expected for it; only Error maps to a different name, "danger".
    void everyKindInEveryPresentation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("presentation");
        // The presentation strings double as Notice enum names, so they go straight into the QML
        // expression.
        for (const char* presentation : {"SnackBar", "Dialog"}) {
            QTest::addRow("info, %s", presentation) << "Info"
                                                    << "info" << presentation;
            QTest::addRow("success, %s", presentation) << "Success"
                                                       << "success" << presentation;
            QTest::addRow("warning, %s", presentation) << "Warning"
                                                       << "warning" << presentation;
            QTest::addRow("error, %s", presentation) << "Error"
                                                     << "danger" << presentation;
        }
    }

    // Raises one notice and checks the popup that opens: its colour, whether the other
    // presentation stays hidden, and, for a dialog, its texts, its focus and closing with Return.
    void everyKindInEveryPresentation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, colour);
        QFETCH(QString, presentation);
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.currentScreen());
        // Evaluated inside the host, where the module's types are imported.
        QObject* inside = harness.findObject(QStringLiteral("noticeSnackBar"));
        // The snack bar is found first only to provide a QML context inside the shell.
        QVERIFY(inside);
        // For example, the Warning and SnackBar row evaluates Notices.show(Notice.Warning,
        // Notice.SnackBar, 'Saved', 'The store was saved.').
        QQmlExpression show(qmlContext(inside), inside,
                            QStringLiteral("Notices.show(Notice.%1, Notice.%2, 'Saved', 'The store was saved.')")
                                .arg(kind, presentation));
        show.evaluate();
        // A misspelt kind or presentation fails here with QML's own message instead of as a
        // missing popup later.
        QVERIFY2(!show.hasError(), qPrintable(show.error().toString()));

        // The dialog is looked up only after show has run, since it is counted by object name
        // under the root.
        const bool dialog = presentation == QLatin1String("Dialog");
        // A dialog goes once closed.
        QPointer<QObject> shown =
            harness.findObject(dialog ? QStringLiteral("noticeDialog") : QStringLiteral("noticeSnackBar"));
        // A QPointer is used so that, once a closed dialog is deleted, the check below reads null
        // instead of a dangling pointer.
        QVERIFY(shown);
        QTRY_VERIFY(shown->property("opened").toBool());
        // Shown once, in its own presentation only.
        QCOMPARE(harness.root()->findChildren<QObject*>(QStringLiteral("noticeDialog")).size(), dialog ? 1 : 0);
        // For a dialog row, the snack bar must stay hidden; for a snack bar row, it must be
        // visible.
        QCOMPARE(harness.findObject(QStringLiteral("noticeSnackBar"))->property("visible").toBool(), !dialog);
        // The dialog exposes its colour as "colour" and the snack bar as "color".
        QCOMPARE(shown->property(dialog ? "colour" : "color").value<QColor>(), harness.themeColour(colour));
        if (dialog) {
            QCOMPARE(shown->property("heading").toString(), QStringLiteral("Saved"));
            QCOMPARE(shown->property("message").toString(), QStringLiteral("The store was saved."));
            // The dialog's OK button must hold the focus as soon as it opens, so the Return
            // pressed next reaches it without any Tab.
            QCOMPARE(harness.window()->activeFocusItem(), harness.findItem(QStringLiteral("noticeDialogOk")));
            QTest::keyClick(harness.window(), Qt::Key_Return);
            // Passes whether the dialog was deleted or only hidden.
            QTRY_VERIFY(!shown || !shown->property("visible").toBool());
        } else {
            // The snack bar has no heading, so the heading comes first in its message, joined to
            // it with ": ".
            QCOMPARE(shown->property("message").toString(), QStringLiteral("Saved: The store was saved."));
        }
        // A QML warning raised anywhere during the row fails it.
        QCOMPARE(harness.qmlWarnings(), QStringList());
    }

    // What a screen's state tells reaches the shell.
    void stateNoticeReachesTheShell()
    {
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.currentScreen());
        QObject* inside = harness.findObject(QStringLiteral("noticeSnackBar"));
        // A local ScreenState subclass whose now() calls tell; it is never shown as a screen.
        class Teller : public ScreenState {
        public:
            void now()
            {
                tell(Notice::Success, QStringLiteral("Barcode copied"));
            }
        } state;
        state.now();
        // The success notice opens the snack bar, which is the object found before the tell.
        QTRY_VERIFY(inside->property("opened").toBool());
        // Only tell's text is shown, with no heading in front of it.
        QCOMPARE(inside->property("message").toString(), QStringLiteral("Barcode copied"));
        QCOMPARE(inside->property("color").value<QColor>(), harness.themeColour(QStringLiteral("success")));
    }

    // Two dialogs in a row each stay until closed, each with its own text and button; Escape
    // closes the top one.
    void dialogsDoNotReplaceEachOther()
    {
        // Both notices are raised in one expression, so the second one comes while the first
        // dialog is still open.
        ModuleHarness harness;
        QVERIFY(harness.start());
        QTRY_VERIFY(harness.currentScreen());
        QObject* inside = harness.findObject(QStringLiteral("noticeSnackBar"));
        // The first call names its button "Close"; the second passes no button text and is
        // expected to show "OK".
        QQmlExpression show(qmlContext(inside), inside,
                            QStringLiteral("Notices.show(Notice.Error, Notice.Dialog, 'Failed', 'First', 'Close');"
                                           "Notices.show(Notice.Success, Notice.Dialog, 'Saved', 'Second')"));
        show.evaluate();
        QVERIFY2(!show.hasError(), qPrintable(show.error().toString()));
        // Collects "message/button" for each visible notice dialog and sorts them, so the check
        // does not depend on the order of the dialogs in the tree.
        const auto shownTexts = [&] {
            QStringList texts;
            for (QObject* dialog : harness.root()->findChildren<QObject*>(QStringLiteral("noticeDialog"))) {
                if (dialog->property("visible").toBool())
                    texts << dialog->property("message").toString() + "/" + dialog->property("buttonText").toString();
            }
            texts.sort();
            return texts;
        };
        QTRY_COMPARE(shownTexts(), (QStringList{"First/Close", "Second/OK"}));
        // Escape needs some item with focus to receive it; the wait keeps the key from being lost.
        QTRY_VERIFY(harness.window()->activeFocusItem());
        // The first Escape must close exactly one of the two dialogs.
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QTRY_COMPARE(shownTexts().size(), 1);
        // The second Escape closes the one that is left, leaving no visible notice dialog.
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QTRY_COMPARE(shownTexts(), QStringList());
        QCOMPARE(harness.qmlWarnings(), QStringList());
    }
};

QTEST_MAIN(NoticeTest)
#include "notice_test.moc"
