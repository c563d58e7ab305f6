/*
 * Creates a printer back end only when an operation first needs one. loadBackEnd resolves a
 * factory function by name in the back ends' library and asks it for the back end of one kind.
 * LoadedPrinters calls its loader on the first discovery start, connect, disconnect or send, then
 * caches either the back end or the load error and forwards the back end's two signals. Calls that
 * find no back end finish at once with the load error. stopDiscovery and discoveredPrinters never
 * trigger a load.
 */
#include "receipt_printer/loaded_printers.h"

#include <library_folder/library_folder.h>

namespace receipt_printer {
namespace {

using Factory = PrinterLibrary* (*)(int kind, QObject* parent);

// Marks this library for resolveBeside.
const int g_anchor = 0;

} // namespace

LoadedBackEnd loadBackEnd(ConnectionType kind, QObject* parent)
{
    QString error;
    // The factory is resolved again on every call; when it cannot be found, resolveBeside's error
    // text goes into the returned message.
    const auto factory = reinterpret_cast<Factory>(
        resolveBeside(&g_anchor, QStringLiteral("brevlo_receipt_printer_back_ends"), kBackEndFactory, error));
    if (!factory)
        return {nullptr, QStringLiteral("Printers cannot be used: %1").arg(error)};
    // The kind crosses the library boundary as an int; a null result means the factory has no back
    // end for that kind.
    if (PrinterLibrary* backEnd = factory(int(kind), parent))
        return {backEnd, {}};
    return {nullptr, QStringLiteral("This kind of printer is not supported here.")};
}

LoadedPrinters::LoadedPrinters(ConnectionType kind, BackEndLoader load, QObject* parent)
    : PrinterLibrary(parent), m_kind(kind), m_load(std::move(load))
{
}

PrinterLibrary* LoadedPrinters::backEnd()
{
    // A loaded back end or a recorded error ends the lookup, so a failed load is not retried. A
    // null back end with an empty error, as after the QPointer-held back end is deleted, loads
    // again.
    if (m_backEnd || !m_loadError.isEmpty())
        return m_backEnd;
    // Passing this as parent makes the back end a child of this object.
    LoadedBackEnd loaded = m_load(m_kind, this);
    m_backEnd = loaded.backEnd;
    if (!m_backEnd) {
        m_loadError = loaded.error;
        return nullptr;
    }
    // Forwarding lets listeners that connected to this object before the load receive the back
    // end's discovery events.
    connect(m_backEnd, &PrinterLibrary::discoveredPrintersChanged, this, &PrinterLibrary::discoveredPrintersChanged);
    connect(m_backEnd, &PrinterLibrary::discoveryFailed, this, &PrinterLibrary::discoveryFailed);
    return m_backEnd;
}

void LoadedPrinters::startDiscovery(Done done)
{
    if (PrinterLibrary* printers = backEnd())
        return printers->startDiscovery(std::move(done));
    done(m_loadError);
}

void LoadedPrinters::stopDiscovery(Done done)
{
    // Nothing loaded, nothing searching.
    if (!m_backEnd)
        return done(std::nullopt);
    m_backEnd->stopDiscovery(std::move(done));
}

PrinterList LoadedPrinters::discoveredPrinters() const
{
    // Nothing is listed until a back end has been loaded.
    return m_backEnd ? m_backEnd->discoveredPrinters() : PrinterList{};
}

void LoadedPrinters::connectPrinter(const PrinterRecord& printer, ConnectDone done)
{
    if (PrinterLibrary* printers = backEnd())
        return printers->connectPrinter(printer, std::move(done));
    done(false, m_loadError);
}

void LoadedPrinters::disconnectPrinter(const PrinterRecord& printer, Done done)
{
    if (PrinterLibrary* printers = backEnd())
        return printers->disconnectPrinter(printer, std::move(done));
    done(m_loadError);
}

void LoadedPrinters::sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done)
{
    if (PrinterLibrary* printers = backEnd())
        return printers->sendBytes(printer, bytes, longData, std::move(done));
    done(m_loadError);
}

} // namespace receipt_printer
