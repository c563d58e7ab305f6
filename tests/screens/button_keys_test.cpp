// Enter, numpad Enter and Space act on whatever button has the focus, whatever its kind, in the
// running module's window; other keys and other controls keep their own meaning.

#include "module_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

// Every row builds its control in the one module window started in initTestCase, and deletes it
// before the next row, so each row starts with only the shell in the window.
class ButtonKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keyActsOnTheFocusedButton_data();
    void keyActsOnTheFocusedButton();
    void enterThatMovedTheFocusPressesNothing();

private:
    // A control made from that QML on the shell, focused as if tabbed to.
    QQuickItem* focusedControl(const QByteArray& qml);

    // Started once for the whole case; every control made here is put under its root item and
    // window.
    ModuleHarness m_harness;
};

void ButtonKeysTest::initTestCase()
{
    // A failed start in initTestCase stops the whole case, since every row needs the running
    // window.
    QVERIFY(m_harness.start());
}

QQuickItem* ButtonKeysTest::focusedControl(const QByteArray& qml)
{
    // Made in the root's engine and created in the root's context, so the control resolves names
    // and imports as the root's own QML does.
    QQmlComponent component(qmlEngine(m_harness.root()));
    // The imports are put in front, so a row gives only the control itself, such as "Button {
    // text: 'Save' }".
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Brevlo\n" + qml, QUrl());
    auto* control = qobject_cast<QQuickItem*>(component.create(qmlContext(m_harness.root())));
    // A QML error, or a top object that is not an item, is logged and gives null, which the
    // callers QVERIFY.
    if (!control) {
        qWarning() << component.errors();
        return nullptr;
    }
    // The QObject parent makes the root own it; the parent item places it in the window's scene,
    // where it can take active focus and get keys.
    control->setParent(m_harness.root());
    control->setParentItem(m_harness.root());
    control->forceActiveFocus(Qt::TabFocusReason);
    return control;
}

void ButtonKeysTest::keyActsOnTheFocusedButton_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");
    // Eight kinds times three keys give 24 rows that each expect one click; the two rows added
    // after them expect none, 26 rows in all.
    const QList<std::pair<const char*, QByteArray>> buttons{
        {"Button", "Button { text: 'Save' }"},
        {"ToolButton", "ToolButton { text: 'Back' }"},
        {"RoundButton", "RoundButton { text: '+' }"},
        {"flat Button", "Button { flat: true; text: 'Log out' }"},
        {"row", "KeyDelegate { text: 'Store' }"},
        {"tab", "TabButton { text: 'Week' }"},
        {"check box", "CheckBox { text: 'Open on Sunday' }"},
        {"checkable chip", "Button { checkable: true; text: 'Month' }"},
    };
    const QList<std::tuple<const char*, int, Qt::KeyboardModifiers>> keys{
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"numpad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& [kind, qml] : buttons) {
        // Row names such as "tab, Space".
        for (const auto& [name, key, modifiers] : keys)
            QTest::addRow("%s, %s", kind, name) << qml << key << modifiers << 1;
    }
    // Keys that are not the button's.
    QTest::newRow("Ctrl+Enter") << QByteArray("Button { text: 'Save' }") << int(Qt::Key_Return)
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("a letter") << QByteArray("Button { text: 'Save' }") << int(Qt::Key_A)
                              << Qt::KeyboardModifiers(Qt::NoModifier) << 0;
}

void ButtonKeysTest::keyActsOnTheFocusedButton()
{
    QFETCH(QByteArray, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);
    QQuickItem* button = focusedControl(control);
    QVERIFY(button);
    // Runs on every way out, a failed QVERIFY's early return included, so no control stays in the
    // shared window for the next row.
    const auto gone = qScopeGuard([button] { delete button; });
    QTRY_VERIFY(button->hasActiveFocus());
    // The string form of the signal lets one spy serve every kind of control in the rows.
    QSignalSpy clicked(button, SIGNAL(clicked()));
    // Read before the key, so the toggle check can compare against it.
    const bool checkedBefore = button->property("checked").toBool();

    // Sent to the window rather than the control, so the key goes through the window's own focus
    // delivery; keyClick is a press followed by a release.
    QTest::keyClick(m_harness.window(), Qt::Key(key), modifiers);

    QCOMPARE(clicked.size(), clicks);
    // A checkable one toggles once, as under Space.
    if (button->property("checkable").toBool())
        QCOMPARE(button->property("checked").toBool(), clicks == 1 ? !checkedBefore : checkedBefore);
    // The release must have been taken too, or the button would stay held down.
    QVERIFY(!button->property("pressed").toBool());
}

// Enter in a field that hands the focus to a button: the key's release is not a press of it.
void ButtonKeysTest::enterThatMovedTheFocusPressesNothing()
{
    // The aliases give C++ the field and the button, read below through property().
    QQuickItem* form = focusedControl(R"(
        Column {
            property alias field: field
            property alias button: button
            TextField { id: field; onAccepted: button.forceActiveFocus(Qt.TabFocusReason) }
            Button { id: button; text: "Next" }
        })");
    QVERIFY(form);
    const auto gone = qScopeGuard([form] { delete form; });
    auto* field = form->property("field").value<QQuickItem*>();
    auto* button = form->property("button").value<QQuickItem*>();
    field->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasActiveFocus());
    QSignalSpy clicked(button, SIGNAL(clicked()));

    // The press accepts the field, whose handler moves the focus to the button at once, so the
    // release of the same key reaches the button.
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    QVERIFY(button->hasActiveFocus());
    QCOMPARE(clicked.size(), 0);
    // The next Enter is the button's.
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    // A whole press and release on the focused button clicks it once.
    QCOMPARE(clicked.size(), 1);
}

QTEST_MAIN(ButtonKeysTest)
#include "button_keys_test.moc"
