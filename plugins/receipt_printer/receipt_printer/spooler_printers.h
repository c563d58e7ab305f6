#pragma once

#include "receipt_printer/printer_library.h"

#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace receipt_printer {

// USB printers through the print spooler: each spooler queue is a printer whose address is the
// queue's name, and receipts go to it as raw jobs. The spooler is asked on a worker thread.
class SpoolerPrinters final : public PrinterLibrary {
    Q_OBJECT

public:
    explicit SpoolerPrinters(QObject* parent = nullptr);
    ~SpoolerPrinters() override;

    void startDiscovery(Done done) override;
    void stopDiscovery(Done done) override;
    [[nodiscard]] PrinterList discoveredPrinters() const override;
    void connectPrinter(const PrinterRecord& printer, ConnectDone done) override;
    void disconnectPrinter(const PrinterRecord& printer, Done done) override;
    void sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done) override;

private:
    // Runs work on the worker thread, then then() back on the event loop.
    template <typename Work, typename Then> void onWorker(Work work, Then then);
    // announce: tell the list even when it did not change.
    void listQueues(bool announce, Done done);
    void publish(const PrinterList& printers, bool always);
    [[nodiscard]] PrinterList withConnectedFlags(PrinterList printers) const;

    QThreadPool m_worker;
    QTimer m_relist;
    bool m_discovering = false;
    PrinterList m_printers;
    QSet<QString> m_connected;
};

} // namespace receipt_printer
