// The barcode scanner as a keyboard: the key buffer's burst timing and terminators, and the
// process-wide handler in front of a real Qt Quick window, driven by synthetic key events.

#include "hardware_scanner.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// One key of a scripted sequence: at (ms), a key; "↵" Enter, "⇥" Tab, "⌤" numpad Enter,
// "⇧" Shift (no character), "\n" a line feed typed as a character.
struct Step {
    // Milliseconds from the start of the sequence; keyBuffer multiplies it by 1000 because the
    // buffer is handed times in microseconds.
    qint64 atMs;
    QString key;
};

// Turns the Step notation into the ScannerKey the buffer takes: the three terminator symbols
// become terminator keys, with text "\t" for Tab and "\r" for both Enters; Shift becomes a
// non-terminator with empty text; any other key, "\n" included, is a plain key whose text is the
// key itself. A line feed is therefore not flagged as a terminator here, yet the Tab/numpad
// Enter/line feed row still expects it to end a code.
ScannerKey keyOf(const QString& key)
{
    if (key == "↵" || key == "⇥" || key == "⌤")
        return {true, key == "⇥" ? QStringLiteral("\t") : QStringLiteral("\r")};
    if (key == "⇧")
        return {false, {}};
    return {false, key};
}

} // namespace

// Lets QList<Step> serve as a QTest data column, so keyBuffer can QFETCH it.
Q_DECLARE_METATYPE(QList<Step>)

class HardwareScannerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keyBuffer_data();
    void keyBuffer();
    void keyTexts();
    void scannerBurstIntoAWindow();
    void eachKeyIsSeenOnce();
    void inactiveHandlerPassesEverythingOn();
    void repeatsAndReleasesAreNotTaken();
    void removedWithItsOwner();

private:
    // Sends a press and then a release of the same key straight to the window, or to `to` when
    // given, through sendEvent rather than through the platform.
    void press(Qt::Key key, const QString& text = {}, bool autoRepeat = false, QObject* to = nullptr);
    void type(const QString& text); // one key per character, 10 ms apart
    [[nodiscard]] QString fieldText() const
    {
        return m_field->property("text").toString();
    }

    // Declared before m_window, so it is destroyed after the window that its component created.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_field = nullptr;
    // The clock handed to every HardwareScanner in these tests. Each test moves it forward by
    // hand, so burst timing never depends on how long the test takes to run. It is shared by all
    // test functions and only ever grows.
    qint64 m_nowMicros = 0;
};

// Runs once. Every later test reuses this window and field, so each clears the field's text and
// puts `accepted` back to 0. The QML raises `accepted` each time the field accepts Return, which
// shows whether an Enter reached the field or was taken by the scanner.
void HardwareScannerTest::initTestCase()
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\n"
                      "Window { width: 300; height: 80; visible: true\n"
                      "  property int accepted: 0\n"
                      "  TextInput { objectName: 'field'; anchors.fill: parent; focus: true\n"
                      "              onAccepted: parent.Window.window.accepted++ } }",
                      QUrl());
    // qobject_cast yields null when the root object is not a QQuickWindow; the check below then
    // prints the component's errors.
    m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    m_field = m_window->findChild<QQuickItem*>("field");
    QVERIFY(m_field);
    // Activation and active focus are required because key events sent to the window are handed on
    // to its focused item. Without them the field would receive nothing and every fieldText check
    // would fail. QTRY_VERIFY keeps polling because focus can arrive after this call returns.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_field->forceActiveFocus();
    QTRY_VERIFY(m_field->hasActiveFocus());
}

void HardwareScannerTest::keyBuffer_data()
{
    QTest::addColumn<QList<Step>>("steps");
    // One character per step, so "h" marks a key the buffer took and "." a key it left for the
    // focused control.
    QTest::addColumn<QString>("handled"); // per step: h handled, . passed on
    QTest::addColumn<QStringList>("codes");

    // The first character reaches the focused control: only the next one shows a burst.
    QTest::newRow("a scan ended by Enter")
        << QList<Step>{{0, "k"}, {5, "7"}, {10, " "}, {15, "m"}, {20, "↵"}} << ".hhhh" << QStringList{"K7M"};
    // After each terminator a new code begins, so the first character of each code is passed on
    // again. Letters come out in upper case: "a", "1" becomes "A1".
    QTest::newRow("Tab, numpad Enter and a line feed end codes")
        << QList<Step>{{0, "a"}, {1, "1"}, {2, "⇥"}, {3, "b"}, {4, "2"}, {5, "⌤"}, {6, "c"}, {7, "3"}, {8, "\n"}}
        << ".hh.hh.hh" << QStringList{"A1", "B2", "C3"};
    // The gap from 10 to 311 is 301 ms, so "x" and "y" are dropped. "a" is then the first key of a
    // fresh burst and is passed on.
    QTest::newRow("a pause of more than 300 ms drops what came before")
        << QList<Step>{{0, "x"}, {10, "y"}, {311, "a"}, {320, "b"}, {330, "↵"}} << ".h.hh" << QStringList{"AB"};
    // Both gaps are exactly 300 ms, which keeps the buffer: the limit is inclusive.
    QTest::newRow("a pause of exactly 300 ms does not")
        << QList<Step>{{0, "x"}, {300, "y"}, {600, "↵"}} << ".hh" << QStringList{"XY"};
    QTest::newRow("Enter with nothing collected is passed on") << QList<Step>{{0, "↵"}} << "." << QStringList{};
    QTest::newRow("blanks alone are passed on and make no code")
        << QList<Step>{{0, " "}, {5, " "}, {10, "↵"}} << "..." << QStringList{};
    // The 395 ms gap after "z" empties the buffer. The blank that follows is passed on and does
    // not start a burst, so "b" is the first key of the new burst and is passed on too.
    QTest::newRow("a blank after a pause is passed on")
        << QList<Step>{{0, "a"}, {5, "z"}, {400, " "}, {410, "b"}, {415, "c"}, {420, "↵"}} << ".h..hh"
        << QStringList{"BC"};
    // A letter typed on a focused button, then Space or Enter for it.
    QTest::newRow("one character is no burst: a blank after it is passed on")
        << QList<Step>{{0, "a"}, {100, " "}, {200, "↵"}} << "..." << QStringList{};
    // "a" alone is no burst, so the Enter after it goes to the control and leaves no code. The
    // later "b", "c", Enter form a burst of their own.
    QTest::newRow("one character is no burst: Enter after it is passed on and makes no code")
        << QList<Step>{{0, "a"}, {100, "↵"}, {150, "b"}, {160, "c"}, {170, "↵"}} << "...hh" << QStringList{"BC"};
    // Both gaps are 250 ms, and Shift resets the clock, so "b" at 500 still joins "a". Without
    // Shift the 500 ms pause would have dropped it.
    QTest::newRow("Shift is passed on, keeps the buffer and counts as the last key")
        << QList<Step>{{0, "a"}, {250, "⇧"}, {500, "b"}, {510, "↵"}} << "..hh" << QStringList{"AB"};
    // The 395 ms pause empties the buffer. The late Enter is then an Enter with nothing collected,
    // so it is passed on and no code is made.
    QTest::newRow("a late terminator still ends a code, but the pause emptied it")
        << QList<Step>{{0, "a"}, {5, "b"}, {400, "↵"}} << ".h." << QStringList{};
}

// Feeds the steps one by one into a fresh buffer, spells out which keys were taken, and collects
// every finished code in order.
void HardwareScannerTest::keyBuffer()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, handled);
    QFETCH(QStringList, codes);

    ScannerKeyBuffer buffer;
    QString taken;
    QStringList finished;
    for (const Step& step : steps) {
        const ScannerKeyBuffer::Taken result = buffer.take(keyOf(step.key), step.atMs * 1000);
        taken += result.handled ? u'h' : u'.';
        if (result.code)
            finished.append(*result.code);
    }
    QCOMPARE(taken, handled);
    QCOMPARE(finished, codes);
}

// Checks how HardwareScanner::scannerKey reads a real key event: Return, numpad Enter, Tab and
// Backtab are terminators, and texts made of control characters become empty.
void HardwareScannerTest::keyTexts()
{
    auto read = [](Qt::Key key, const QString& text) {
        return HardwareScanner::scannerKey(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    };
    QVERIFY(read(Qt::Key_Return, "\r").terminatorKey);
    QVERIFY(read(Qt::Key_Enter, "\r").terminatorKey);
    QVERIFY(read(Qt::Key_Tab, "\t").terminatorKey);
    QVERIFY(read(Qt::Key_Backtab, {}).terminatorKey);
    QVERIFY(!read(Qt::Key_A, "a").terminatorKey);
    QCOMPARE(read(Qt::Key_A, "a").text, QStringLiteral("a"));
    // Control keys type nothing.
    QCOMPARE(read(Qt::Key_Backspace, "\b").text, QString());
    QCOMPARE(read(Qt::Key_Escape, "\x1b").text, QString());
    // The text "\x03" comes from Ctrl+C. The letter key code does not keep it as text.
    QCOMPARE(read(Qt::Key_C, "\x03").text, QString());
    QCOMPARE(read(Qt::Key_Shift, {}).text, QString());
    // A line feed keeps its text even when it arrives under a letter key, unlike the other control
    // characters above.
    QCOMPARE(read(Qt::Key_J, "\n").text, QStringLiteral("\n"));
}

void HardwareScannerTest::press(Qt::Key key, const QString& text, bool autoRepeat, QObject* to)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::sendEvent(to ? to : m_window.get(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::sendEvent(to ? to : m_window.get(), &up);
}

// Moves the clock forward before each key. Carriage return is sent as Return; any other character
// is sent under the Qt::Key of its upper-case code point (Key_A for 'a'), with the original
// character as its text.
void HardwareScannerTest::type(const QString& text)
{
    for (const QChar character : text) {
        m_nowMicros += 10'000;
        if (character == u'\r')
            press(Qt::Key_Return, "\r");
        else
            press(Qt::Key(character.toUpper().unicode()), character);
    }
}

// Uses QTest::keyClick, so the keys pass through the window's normal delivery, 8 ms apart.
void HardwareScannerTest::scannerBurstIntoAWindow()
{
    m_field->setProperty("text", QString());
    QStringList scanned;
    // The three callables tell the handler whether it is listening, receive each finished code,
    // and supply the current time in microseconds.
    HardwareScanner scanner([] { return true; }, [&](const QString& code) { scanned.append(code); },
                            [this] { return m_nowMicros; });
    // Real key events through the platform, as a USB scanner's would come.
    for (const char* key : {"k", "7", "m"}) {
        m_nowMicros += 8'000;
        QTest::keyClick(m_window.get(), key[0]);
    }
    m_nowMicros += 8'000;
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(scanned, QStringList{"K7M"});
    // Only the first key, before the burst showed itself, reached the field.
    QCOMPARE(fieldText(), QStringLiteral("k"));
    // A count of 0 shows that the terminating Return was taken and never reached the field.
    QCOMPARE(m_window->property("accepted").toInt(), 0);
}

void HardwareScannerTest::eachKeyIsSeenOnce()
{
    m_field->setProperty("text", QString());
    QStringList scanned;
    HardwareScanner scanner([] { return true; }, [&](const QString& code) { scanned.append(code); },
                            [this] { return m_nowMicros; });
    // The window hands each key on to its focused item; the handler takes it at the window only.
    type("ab1\r");
    QCOMPARE(scanned, QStringList{"AB1"});
    // A key sent to an item directly is the item's.
    press(Qt::Key_Z, "z", false, m_field);
    QCOMPARE(fieldText(), QStringLiteral("az"));
    // Had the handler also counted "z", this Return would end a code. Instead it finds nothing
    // collected, passes it on, and the field accepts once.
    type("\r");
    QCOMPARE(scanned, QStringList{"AB1"});
    QCOMPARE(m_window->property("accepted").toInt(), 1);
    // Puts the counter back for the tests that follow, which share this window.
    m_window->setProperty("accepted", 0);
}

void HardwareScannerTest::inactiveHandlerPassesEverythingOn()
{
    m_field->setProperty("text", QString());
    QStringList scanned;
    bool listening = false;
    HardwareScanner scanner([&] { return listening; }, [&](const QString& code) { scanned.append(code); },
                            [this] { return m_nowMicros; });
    // While the predicate returns false, every key reaches the field, so the Return is accepted by
    // the field.
    type("ab\r");
    QCOMPARE(fieldText(), QStringLiteral("ab"));
    QCOMPARE(m_window->property("accepted").toInt(), 1);
    QVERIFY(scanned.isEmpty());

    // Keys typed while inactive are no part of a later scan.
    listening = true;
    // "c" is the first key of the burst and goes to the field, making "abc". The earlier "ab" is
    // not part of this code.
    type("cd\r");
    QCOMPARE(scanned, QStringList{"CD"});
    QCOMPARE(fieldText(), QStringLiteral("abc"));
    m_window->setProperty("accepted", 0);
}

void HardwareScannerTest::repeatsAndReleasesAreNotTaken()
{
    m_field->setProperty("text", QString());
    QStringList scanned;
    HardwareScanner scanner([] { return true; }, [&](const QString& code) { scanned.append(code); },
                            [this] { return m_nowMicros; });
    type("ab");
    m_nowMicros += 10'000;
    // type("ab") put only "a" in the field. The auto-repeated "b" goes to the field as well, which
    // makes "ab", and it does not join the code.
    press(Qt::Key_B, "b", true); // held down: the repeat goes to the field
    QCOMPARE(fieldText(), QStringLiteral("ab"));
    // A Return release with no press ends nothing.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(m_window.get(), &release);
    QVERIFY(scanned.isEmpty());
    // The buffer still holds "ab" despite the repeat, so this Return produces "AB".
    type("\r");
    QCOMPARE(scanned, QStringList{"AB"});
}

void HardwareScannerTest::removedWithItsOwner()
{
    m_field->setProperty("text", QString());
    QStringList scanned;
    {
        HardwareScanner scanner([] { return true; }, [&](const QString& code) { scanned.append(code); },
                                [this] { return m_nowMicros; });
    }
    // With the scanner already destroyed, every key reaches the field and Return is accepted. The
    // reset below undoes that for the later tests.
    type("qr\r");
    QVERIFY(scanned.isEmpty());
    QCOMPARE(fieldText(), QStringLiteral("qr"));
    m_window->setProperty("accepted", 0);
}

QTEST_MAIN(HardwareScannerTest)
#include "hardware_scanner_test.moc"
