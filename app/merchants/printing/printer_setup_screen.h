#pragma once

#include "pos_printer_service.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where counter staff choose the receipt printer: discovery, select, disconnect, remove and a
// test ticket, each outcome told in one status message.
class PrinterSetupScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // One map per discovered printer: displayName, typeLabel, identifier, icon, connected, selected.
    Q_PROPERTY(QVariantList printers READ printers NOTIFY changed)
    Q_PROPERTY(bool hasSelectedPrinter READ hasSelectedPrinter NOTIFY changed)
    // The same keys as a discovered printer's map; empty without a selected printer.
    Q_PROPERTY(QVariantMap selectedPrinter READ selectedPrinter NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool testPrinting READ testPrinting NOTIFY changed)
    // A receipt or test ticket is on its way to the printer, from this screen or another.
    Q_PROPERTY(bool printing READ printing NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)

public:
    using Printer = receipt_printer::PrinterRecord;

    // Takes the process's printer service.
    explicit PrinterSetupScreenState(QObject* parent = nullptr);
    PrinterSetupScreenState(PosPrinterService* service, QObject* parent = nullptr);
    ~PrinterSetupScreenState() override;

    void classBegin() override { }
    void componentComplete() override
    {
        initState();
    }
    void initState();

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
    [[nodiscard]] bool connecting() const
    {
        return m_connecting;
    }
    [[nodiscard]] bool testPrinting() const
    {
        return m_testPrinting;
    }
    [[nodiscard]] bool printing() const;
    [[nodiscard]] QString statusMessage() const
    {
        return m_statusMessage;
    }
    // The status reports something that went wrong.
    [[nodiscard]] bool statusIsError() const
    {
        return m_statusIsError;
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
    void changed();

private:
    void startPrinterListener();
    void loadExistingPrinter();
    void printersDiscovered(const receipt_printer::PrinterList& printers);
    void scanFailed(const QString& error);
    void setStatus(const QString& message, bool isError = false);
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
    bool m_connecting = false;
    bool m_testPrinting = false;
    QString m_statusMessage;
    bool m_statusIsError = false;
};
