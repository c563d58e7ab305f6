#pragma once

#include "receipt_printer/printer_record.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

namespace receipt_printer {

// An operation's end: the error's text when it failed, nothing when it succeeded.
using Error = std::optional<QString>;
using Done = std::function<void(Error error)>;
// Connecting ends ready or not ready, or fails.
using ConnectDone = std::function<void(bool ready, Error error)>;

// The receipt-printer library as the application sees it: discovery, connection and raw bytes.
// Every operation is asynchronous and ends on the event loop that called it.
class PrinterLibrary : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Done once the search is under way; it goes on until stopDiscovery.
    virtual void startDiscovery(Done done) = 0;
    virtual void stopDiscovery(Done done) = 0;
    // The list of the last discoveredPrintersChanged.
    [[nodiscard]] virtual PrinterList discoveredPrinters() const = 0;

    virtual void connectPrinter(const PrinterRecord& printer, ConnectDone done) = 0;
    virtual void disconnectPrinter(const PrinterRecord& printer, Done done) = 0;
    // Done when the bytes were handed over. Long data may take longer to send but must arrive
    // whole; short data goes out as fast as the link allows.
    virtual void sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done) = 0;

signals:
    // The whole current list, each time it changes.
    void discoveredPrintersChanged(const receipt_printer::PrinterList& printers);
    // Discovery stopped on an error.
    void discoveryFailed(const QString& error);
};

} // namespace receipt_printer
