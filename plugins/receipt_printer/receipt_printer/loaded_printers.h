#pragma once

#include "receipt_printer/printer_library.h"

#include <QPointer>

#include <functional>

namespace receipt_printer {

// A loaded back end, a child of the parent it was made for, or why there is none.
struct LoadedBackEnd {
    PrinterLibrary* backEnd = nullptr;
    QString error;
};
using BackEndLoader = std::function<LoadedBackEnd(ConnectionType kind, QObject* parent)>;

// Loads the back ends' library (from the folder this library was loaded from) and makes the
// back end of the kind.
LoadedBackEnd loadBackEnd(ConnectionType kind, QObject* parent);

// The back end of one kind of printer, loaded by the first operation that needs it: Qt Bluetooth
// and the spooler's client, with the libraries they pull in, cost nothing before a printer is
// used. Until then nothing has been discovered.
class LoadedPrinters final : public PrinterLibrary {
    Q_OBJECT

public:
    explicit LoadedPrinters(ConnectionType kind, BackEndLoader load = loadBackEnd, QObject* parent = nullptr);

    void startDiscovery(Done done) override;
    void stopDiscovery(Done done) override;
    [[nodiscard]] PrinterList discoveredPrinters() const override;
    void connectPrinter(const PrinterRecord& printer, ConnectDone done) override;
    void disconnectPrinter(const PrinterRecord& printer, Done done) override;
    void sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done) override;

private:
    // Null when it cannot be loaded; m_loadError then says why.
    PrinterLibrary* backEnd();

    const ConnectionType m_kind;
    BackEndLoader m_load;
    QPointer<PrinterLibrary> m_backEnd;
    QString m_loadError;
};

// The name of the back ends' factory: PrinterLibrary* (int kind, QObject* parent), null for a
// kind it has no back end for.
inline constexpr char kBackEndFactory[] = "brevlo_receipt_printer_make_back_end";

} // namespace receipt_printer
