#pragma once

#include "pos_printer_service.h"
#include "screen_state.h"
#include "status_line.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where counter staff choose the receipt printer: discovery, select, disconnect, remove and a
// test ticket, each outcome told in one status message. A connection or a test ticket keeps the
// screen busy; its phase says which.
class PrinterSetupScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // One map per discovered printer: displayName, typeLabel, identifier, icon, connected, selected.
    Q_PROPERTY(QVariantList printers READ printers NOTIFY printersChanged)
    Q_PROPERTY(bool hasSelectedPrinter READ hasSelectedPrinter NOTIFY printersChanged)
    // The same keys as a discovered printer's map; empty without a selected printer.
    Q_PROPERTY(QVariantMap selectedPrinter READ selectedPrinter NOTIFY printersChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // A receipt or test ticket is on its way to the printer, from this screen or another.
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(StatusLine::Kind statusKind READ statusKind NOTIFY statusChanged)

public:
    using Printer = receipt_printer::PrinterRecord;

    enum Phase {
        Idle,
        Connecting, // to the printer being selected
        TestPrinting,
    };
    Q_ENUM(Phase)

    // Takes the process's printer service.
    explicit PrinterSetupScreenState(QObject* parent = nullptr);
    PrinterSetupScreenState(PosPrinterService* service, QObject* parent = nullptr);
    ~PrinterSetupScreenState() override;

    [[nodiscard]] QVariantList printers() const;
    [[nodiscard]] bool hasSelectedPrinter() const
    {
        return m_selectedPrinter.has_value();
    }
    [[nodiscard]] QVariantMap selectedPrinter() const;
    [[nodiscard]] bool scanning() const
    {
        return m_scanning;
    }
    [[nodiscard]] Phase phase() const
    {
        return m_phase;
    }
    [[nodiscard]] bool printing() const;
    [[nodiscard]] QString statusMessage() const
    {
        return m_statusMessage;
    }
    [[nodiscard]] StatusLine::Kind statusKind() const
    {
        return m_statusKind;
    }

    Q_INVOKABLE void scanAllPrinters();
    Q_INVOKABLE void stopScanning();
    Q_INVOKABLE void selectPrinter(int index);
    Q_INVOKABLE void disconnectPrinter(int index);
    Q_INVOKABLE void removePrinter();
    Q_INVOKABLE void testPrint();

    // Two records with the same key are the same printer on this screen.
    static QString printerUniqueKey(const Printer& printer);
    static QString displayName(const Printer& printer);
    static QString printerIdentifier(const Printer& printer);
    static QString typeLabel(const Printer& printer);
    static QString iconName(const Printer& printer);

signals:
    void printersChanged();
    void scanningChanged();
    void phaseChanged();
    void printingChanged();
    void statusChanged();

private:
    void start() override;
    void startPrinterListener();
    void loadExistingPrinter();
    void printersDiscovered(const receipt_printer::PrinterList& printers);
    void scanFailed(const QString& error);
    void setScanning(bool scanning);
    void setPhase(Phase phase);
    // What became of a connection to printer: nothing, or why it is not the selected printer.
    void connectEnded(const Printer& printer, const std::optional<QString>& problem);
    void setStatus(StatusLine::Kind kind, const QString& message);
    [[nodiscard]] QString foundMessage(const QString& some, const QString& none) const;
    [[nodiscard]] bool isSelected(const Printer& printer) const;
    [[nodiscard]] QVariantMap describe(const Printer& printer) const;
    [[nodiscard]] std::optional<Printer> printerAt(int index) const;

    QPointer<PosPrinterService> m_service;
    QPointer<receipt_printer::PrinterLibrary> m_library;
    QMetaObject::Connection m_discovery;
    QMetaObject::Connection m_discoveryErrors;
    receipt_printer::PrinterList m_discoveredPrinters;
    std::optional<Printer> m_selectedPrinter;
    bool m_scanning = false;
    Phase m_phase = Idle;
    QString m_statusMessage;
    StatusLine::Kind m_statusKind = StatusLine::Info;
};
