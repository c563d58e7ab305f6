#pragma once

#include <receipt_printer/printer_library.h>

#include <QElapsedTimer>
#include <QMap>

// A receipt-printer library that answers as scripted, on the event loop, and records each call.
class FakePrinterLibrary final : public receipt_printer::PrinterLibrary {
    Q_OBJECT

public:
    struct Sent {
        receipt_printer::PrinterRecord printer;
        QByteArray bytes;
        bool longData = false;
        qint64 startedMs = 0;
        qint64 doneMs = 0;
    };

    explicit FakePrinterLibrary(QObject* parent = nullptr);

    // The script.
    bool connectReady = true;
    receipt_printer::Error connectError;
    receipt_printer::Error disconnectError;
    receipt_printer::Error startError;
    QMap<int, QString> sendErrors; // by the send's number, from 0
    int answerDelayMs = 0; // every answer comes this late
    int sendMs = 0; // and a send takes this long

    // What was asked.
    QList<receipt_printer::PrinterRecord> connects;
    QList<receipt_printer::PrinterRecord> disconnects;
    QList<Sent> sends;
    int starts = 0;
    int stops = 0;

    // A discovery event with this whole list.
    void announce(const receipt_printer::PrinterList& printers);
    void failDiscovery(const QString& error);

    void startDiscovery(receipt_printer::Done done) override;
    void stopDiscovery(receipt_printer::Done done) override;
    [[nodiscard]] receipt_printer::PrinterList discoveredPrinters() const override
    {
        return m_printers;
    }
    void connectPrinter(const receipt_printer::PrinterRecord& printer, receipt_printer::ConnectDone done) override;
    void disconnectPrinter(const receipt_printer::PrinterRecord& printer, receipt_printer::Done done) override;
    void sendBytes(const receipt_printer::PrinterRecord& printer, const QByteArray& bytes, bool longData,
                   receipt_printer::Done done) override;

private:
    void later(int delayMs, std::function<void()> answer);

    QElapsedTimer m_clock;
    receipt_printer::PrinterList m_printers;
};
