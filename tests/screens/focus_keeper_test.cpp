// A control disabled while it works gets the focus back once it can take it again, in
// the running module's window; a dialog shown meanwhile does not keep it, the user's own move does.

#include "keyboard_focus.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

// The rows differ in the focus reason and in what happens while the acting button is disabled.
class FocusKeeperTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void focusComesBackAfterWork_data();
    void focusComesBackAfterWork();

private:
    // Started once and shared by every row; each row's scope is deleted when the row ends.
    ModuleHarness m_harness;
};

void FocusKeeperTest::initTestCase()
{
    QVERIFY(m_harness.start());
}

void FocusKeeperTest::focusComesBackAfterWork_data()
{
    // Every row writes "enabled", which the QML binds to the scope's busy being false.
    QTest::addColumn<QString>("busyProperty"); // what the work changes on the acting control
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("focusedAfter");
    QTest::addColumn<bool>("ringAfter");
    QTest::newRow("disabled, tabbed to") << "enabled" << Qt::TabFocusReason << ""
                                         << "acting" << true;
    // Same as the tabbed row except the reason: a mouse reason gives no focus ring, so the
    // returned focus must show none either.
    QTest::newRow("disabled, clicked") << "enabled" << Qt::MouseFocusReason << ""
                                       << "acting" << false;
    QTest::newRow("an error dialog in between") << "enabled" << Qt::TabFocusReason << "dialog"
                                                << "acting" << true;
    QTest::newRow("the user moved on") << "enabled" << Qt::TabFocusReason << "other"
                                       << "other" << true;
}

void FocusKeeperTest::focusComesBackAfterWork()
{
    QFETCH(QString, busyProperty);
    QFETCH(Qt::FocusReason, reason);
    QFETCH(QString, meanwhile);
    QFETCH(QString, focusedAfter);
    QFETCH(bool, ringAfter);

    QQmlComponent component(qmlEngine(m_harness.root()));
    // The column value becomes the acting button's bound property, e.g. "enabled:
    // !parent.parent.busy", where parent is the Column and parent.parent the FocusScope holding
    // busy.
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Brevlo\n"
                      "FocusScope {\n"
                      "    anchors.fill: parent\n"
                      "    property bool busy: false\n"
                      "    Column {\n"
                      "        Button { objectName: 'other'; text: 'Other' }\n"
                      "        Button { objectName: 'acting'; text: 'Save'; " +
                          busyProperty.toUtf8() +
                          ": !parent.parent.busy }\n"
                          "    }\n"
                          "    Dialog {\n"
                          "        objectName: 'errorDialog'\n"
                          "        parent: Overlay.overlay\n"
                          "        modal: true\n"
                          "        title: 'Error'\n"
                          "        standardButtons: Dialog.Ok\n"
                          "    }\n"
                          "}\n",
                      QUrl());
    // The unique_ptr deletes the scope on any way out of the row, a failed check's early return
    // included.
    std::unique_ptr<QQuickItem> scope(qobject_cast<QQuickItem*>(component.create(qmlContext(m_harness.root()))));
    QVERIFY2(scope, qPrintable(component.errorString()));
    scope->setParentItem(m_harness.root());
    QQuickItem* acting = ModuleHarness::findIn(scope.get(), QStringLiteral("acting"));
    // The reason chosen here decides whether the focus ring shows, which the last check compares.
    acting->forceActiveFocus(reason);
    QCOMPARE(focusedName(m_harness), QStringLiteral("acting"));

    // Disabling the acting button makes it lose active focus, checked next.
    scope->setProperty("busy", true);
    QVERIFY(!acting->hasActiveFocus());
    QObject* dialog = scope->findChild<QObject*>(QStringLiteral("errorDialog"));
    if (meanwhile == QLatin1String("dialog")) {
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
    } else if (meanwhile == QLatin1String("other")) {
        ModuleHarness::findIn(scope.get(), QStringLiteral("other"))->forceActiveFocus(Qt::TabFocusReason);
    }
    // Enabling it again is when the focus is expected to come back, unless the dialog is open or
    // the user moved on.
    scope->setProperty("busy", false);
    if (meanwhile == QLatin1String("dialog")) {
        QVERIFY(!acting->hasActiveFocus()); // not from under the open dialog
        // A modal Dialog's default close policy closes it on Escape; only after that may the focus
        // return.
        QTest::keyClick(m_harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // Polled, since the focus may come back after the closing finishes rather than at once.
    QTRY_COMPARE(focusedName(m_harness), focusedAfter);
    // The ring must follow the original reason: on after a tab, off after a click.
    QCOMPARE(m_harness.window()->activeFocusItem()->property("visualFocus").toBool(), ringAfter);
    QCOMPARE(m_harness.qmlWarnings(), QStringList());
}

QTEST_MAIN(FocusKeeperTest)
#include "focus_keeper_test.moc"
