/*
 * Offers the print spooler's queues to the receipt-printer plug-in as USB printers and prints
 * receipts on them as raw jobs. onWorker runs each spooler call on a pool that allows only one
 * thread, then hands the result back to this object's thread by a queued call. The shared state
 * (m_printers, m_connected and m_discovering) is therefore read and changed only in the
 * continuations that run there. startDiscovery lists the queues once and announces the result,
 * then a timer lists them again until stopDiscovery is called or a listing fails. connectPrinter
 * marks ready queues in m_connected, and withConnectedFlags folds that set into every list that is
 * published.
 */
#include "receipt_printer/spooler_printers.h"

#include "receipt_printer/spooler.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace receipt_printer {
namespace {

// Printers plugged in while the search runs show up this soon.
constexpr int kRelistIntervalMs = 3000;
// The document name the spooler shows for each receipt job sent by sendBytes.
const char kJobTitle[] = "Brevlo receipt";
// A receipt prints in seconds; a job still not done by then is reported, not waited for.
constexpr std::chrono::seconds kJobLimit{30};

// Spooler strings arrive as UTF-8, and fromStdString reads them as UTF-8.
QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// A queue's description is shown as the name when it has one, otherwise the queue name is shown.
// The queue name is always the address that later calls open. Every spooler queue is reported as a
// USB printer.
PrinterRecord recordFor(const spooler::Queue& queue)
{
    PrinterRecord record;
    record.name = text(queue.description.empty() ? queue.name : queue.description);
    record.address = text(queue.name);
    record.connectionType = ConnectionType::Usb;
    return record;
}

// An ok status gives no error. Otherwise the spooler's own message becomes the error text.
Error errorOf(const spooler::Status& status)
{
    return status.ok() ? Error() : Error(text(status.error));
}

} // namespace

SpoolerPrinters::SpoolerPrinters(QObject* parent) : PrinterLibrary(parent)
{
    // One call at a time keeps the jobs of two receipts in their order.
    m_worker.setMaxThreadCount(1);
    m_relist.setInterval(kRelistIntervalMs);
    // Timed relists pass announce=false, so listeners hear only of lists that differ, and the
    // result is dropped.
    connect(&m_relist, &QTimer::timeout, this, [this] { listQueues(false, [](Error) {}); });
}

SpoolerPrinters::~SpoolerPrinters()
{
    // A call still running reports to this object: let it end first.
    m_worker.waitForDone();
}

// The work runs on the pool thread and then runs on this object's thread. The result is parked in
// a shared pointer that the queued functor captures, and it is moved out when then runs. Because
// this object is the call's context, a queued call is dropped if the object is gone.
template <typename Work, typename Then> void SpoolerPrinters::onWorker(Work work, Then then)
{
    m_worker.start([this, work = std::move(work), then = std::move(then)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        QMetaObject::invokeMethod(
            this, [then = std::move(then), result] { then(std::move(*result)); }, Qt::QueuedConnection);
    });
}

// Lists at once with announce=true, so listeners hear even an empty or unchanged first result. The
// relist timer starts only if that listing succeeded and stopDiscovery did not come in between.
void SpoolerPrinters::startDiscovery(Done done)
{
    m_discovering = true;
    m_printers.clear();
    listQueues(true, [this, done = std::move(done)](Error error) {
        if (!error && m_discovering)
            m_relist.start();
        done(error);
    });
}

void SpoolerPrinters::stopDiscovery(Done done)
{
    // Clearing the flag makes any listing still running on the worker end with no effect when it
    // reports back.
    m_discovering = false;
    m_relist.stop();
    done(std::nullopt);
}

PrinterList SpoolerPrinters::discoveredPrinters() const
{
    return m_printers;
}

void SpoolerPrinters::listQueues(bool announce, Done done)
{
    struct Listing {
        spooler::Status status;
        std::vector<spooler::Queue> queues;
    };
    onWorker(
        [] {
            Listing listing;
            listing.status = spooler::listQueues(listing.queues);
            return listing;
        },
        [this, announce, done = std::move(done)](Listing listing) {
            // A listing that finishes after stopDiscovery is dropped and is reported as success.
            if (!m_discovering)
                return done(std::nullopt);
            // A failed listing ends the search just as stopDiscovery would, then tells both the
            // listeners and the caller.
            if (!listing.status.ok()) {
                m_discovering = false;
                m_relist.stop();
                emit discoveryFailed(text(listing.status.error));
                return done(errorOf(listing.status));
            }
            PrinterList printers;
            for (const spooler::Queue& queue : listing.queues)
                printers.append(recordFor(queue));
            publish(withConnectedFlags(printers), announce);
            done(std::nullopt);
        });
}

// With always false, an identical list is not re-emitted, so a timed relist that finds the same
// queues signals nothing.
void SpoolerPrinters::publish(const PrinterList& printers, bool always)
{
    if (!always && printers == m_printers)
        return;
    m_printers = printers;
    emit discoveredPrintersChanged(m_printers);
}

// Connected is recomputed by address from m_connected, so it survives relists that build fresh
// records.
PrinterList SpoolerPrinters::withConnectedFlags(PrinterList printers) const
{
    for (PrinterRecord& printer : printers)
        printer.connected = m_connected.contains(printer.address);
    return printers;
}

// Connecting only asks the spooler whether the queue could print now. A ready queue is remembered
// and an unready one is forgotten. done gets the ready flag and any spooler error separately.
void SpoolerPrinters::connectPrinter(const PrinterRecord& printer, ConnectDone done)
{
    struct Check {
        spooler::Status status;
        bool ready = false;
    };
    onWorker(
        [queue = printer.address.toStdString()] {
            Check check;
            check.status = spooler::checkReady(queue, check.ready);
            return check;
        },
        [this, address = printer.address, done = std::move(done)](Check check) {
            if (check.ready)
                m_connected.insert(address);
            else
                m_connected.remove(address);
            // Republishing the current list lets listeners see the changed connected flag. Nothing
            // is emitted if the flag did not change.
            publish(withConnectedFlags(m_printers), false);
            done(check.ready, errorOf(check.status));
        });
}

void SpoolerPrinters::disconnectPrinter(const PrinterRecord& printer, Done done)
{
    // A spooler queue holds no connection of ours.
    m_connected.remove(printer.address);
    publish(withConnectedFlags(m_printers), false);
    done(std::nullopt);
}

void SpoolerPrinters::sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool, Done done)
{
    // The spooler takes a job whole, long or short, and is followed until it has printed.
    onWorker(
        [queue = printer.address.toStdString(), bytes] {
            // The bytes are captured by value, so the view stays valid after the caller's array is
            // gone. kJobLimit converts from seconds to milliseconds here.
            return spooler::printRaw(queue, kJobTitle, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                     kJobLimit);
        },
        [done = std::move(done)](spooler::Status status) { done(errorOf(status)); });
}

} // namespace receipt_printer
