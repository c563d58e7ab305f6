/*
 * A scripted printer library. Each call records its arguments in a public list or counter, then
 * answers through a single-shot timer bound to this object. Callbacks therefore never run inside
 * the call, and they are dropped if the fake is destroyed first. The script fields are read when
 * the timer fires, not when the call is made.
 */
#include "fake_printer_library.h"

#include <QTimer>

using receipt_printer::Done;
using receipt_printer::PrinterRecord;

FakePrinterLibrary::FakePrinterLibrary(QObject* parent) : PrinterLibrary(parent)
{
    m_clock.start();
}

void FakePrinterLibrary::later(int delayMs, std::function<void()> answer)
{
    QTimer::singleShot(delayMs, this, std::move(answer));
}

void FakePrinterLibrary::announce(const receipt_printer::PrinterList& printers)
{
    m_printers = printers;
    emit discoveredPrintersChanged(printers);
}

void FakePrinterLibrary::failDiscovery(const QString& error)
{
    emit discoveryFailed(error);
}

void FakePrinterLibrary::startDiscovery(Done done)
{
    ++starts;
    later(answerDelayMs, [this, done] { done(startError); });
}

void FakePrinterLibrary::stopDiscovery(Done done)
{
    ++stops;
    later(answerDelayMs, [done] { done(std::nullopt); });
}

void FakePrinterLibrary::connectPrinter(const PrinterRecord& printer, receipt_printer::ConnectDone done)
{
    connects.append(printer);
    later(answerDelayMs, [this, done] { done(connectReady && !connectError, connectError); });
}

void FakePrinterLibrary::disconnectPrinter(const PrinterRecord& printer, Done done)
{
    disconnects.append(printer);
    later(answerDelayMs, [this, done] { done(disconnectError); });
}

void FakePrinterLibrary::sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done)
{
    // The send's index is fixed at call time and is the key looked up in sendErrors. The second
    // send, for example, fails if sendErrors has key 1.
    const int number = int(sends.size());
    // doneMs stays -1 until the answer fires. Tests wait for doneMs >= 0 to know a send has been
    // answered.
    sends.append({printer, bytes, longData, m_clock.elapsed(), -1});
    later(answerDelayMs + sendMs, [this, number, done] {
        sends[number].doneMs = m_clock.elapsed();
        done(sendErrors.contains(number) ? receipt_printer::Error(sendErrors.value(number)) : std::nullopt);
    });
}
