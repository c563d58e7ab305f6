// The barcode scanner's keys as the counter takes them: key events through the process-wide
// scanner handler in front of a window, and the typed changes of a code field. Each key of the
// input is four bytes and a text: what key, the milliseconds since the key before (two bytes), how
// many bytes it types, then those bytes (UTF-8, as a keyboard's text may be anything).
#include "code_burst.h"
#include "hardware_scanner.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::array kKeys{Qt::Key_Return, Qt::Key_Enter,     Qt::Key_Tab,    Qt::Key_Backtab,
                           Qt::Key_Shift,  Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_Left,
                           Qt::Key_A,      Qt::Key_0,         Qt::Key_Space,  Qt::Key_unknown};
// The bits of the key byte above the key's place in kKeys.
constexpr std::uint8_t kAutoRepeat = 0x10;
constexpr std::uint8_t kRelease = 0x20;
constexpr std::uint8_t kNotListening = 0x40;
constexpr std::uint8_t kFieldEmpty = 0x80;

QWindow& window()
{
    // Made once and kept for the process, as a fuzzer runs many inputs.
    static const auto* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "scanner_keys";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    static auto* window = new QWindow;
    Q_UNUSED(application);
    return *window;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QWindow& target = window();
    qint64 nowMicros = 0;
    bool listening = true;
    HardwareScanner scanner([&listening] { return listening; },
                            [](const QString& code) {
                                // A finished code is never empty.
                                if (code.isEmpty())
                                    std::abort();
                            },
                            [&nowMicros] { return nowMicros; });
    CodeBurst burst;

    std::size_t at = 0;
    while (at + 4 <= size) {
        const std::uint8_t kind = data[at];
        const qint64 gapMs = (data[at + 1] << 8) | data[at + 2];
        const std::size_t textSize = std::min<std::size_t>(data[at + 3], size - at - 4);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + at + 4), qsizetype(textSize));
        at += 4 + textSize;

        nowMicros += gapMs * 1000;
        listening = (kind & kNotListening) == 0;
        const Qt::Key key = kKeys.at((kind & 0x0f) % kKeys.size());
        QKeyEvent event((kind & kRelease) ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::NoModifier, text,
                        (kind & kAutoRepeat) != 0);
        QCoreApplication::sendEvent(&target, &event);
        // Escape stands for the field's clear button.
        if (key == Qt::Key_Escape)
            burst.forget();
        else
            (void)burst.changed((kind & kFieldEmpty) != 0, nowMicros);
    }
    return 0;
}
