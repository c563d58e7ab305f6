/*
 * Keeps one Bluetooth LE link to the printer at an address and writes a job to it in chunks sized
 * to the link's MTU. Opening makes a fresh link through the factory and, once it is up, picks the
 * characteristic for print data; open calls made meanwhile wait on the same attempt. One job runs
 * at a time; a write that finds the link closed reopens it once and goes on from the bytes already
 * accepted. Callbacks check a guard and the job's serial, so answers for an ended job, a replaced
 * link or a deleted connection are ignored.
 */
#include "receipt_printer/ble_connection.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace receipt_printer {
namespace {

// ATT header of a write.
constexpr int kWriteHeader = 3;
// With the header taken off, a chunk is never under 20 bytes, even when the link reports a smaller
// MTU.
constexpr int kSmallestMtu = 23;
// Writes without response have no flow control: leave the printer time to take each chunk.
constexpr int kPaceMs = 30;

bool isStandardService(const QBluetoothUuid& service)
{
    using Id = QBluetoothUuid::ServiceClassUuid;
    return service == QBluetoothUuid(Id::GenericAccess) || service == QBluetoothUuid(Id::GenericAttribute) ||
           service == QBluetoothUuid(Id::DeviceInformation);
}

QString closedError()
{
    return QStringLiteral("The printer was disconnected.");
}

} // namespace

// sent counts the bytes the link has accepted, so a reopened link resumes there. reopened lets
// each job reopen the link at most once.
struct BleConnection::Job {
    std::uint64_t serial;
    QByteArray bytes;
    bool longData = false;
    Done done;
    qsizetype sent = 0;
    bool reopened = false;
};

BleConnection::BleConnection(QString address, BleLinkFactory makeLink, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_makeLink(std::move(makeLink))
{
}

BleConnection::~BleConnection()
{
    close();
}

// Takes the first characteristic, in list order, that takes writes of either kind and is outside
// the Generic Access, Generic Attribute and Device Information services.
std::optional<GattCharacteristic>
BleConnection::printDataCharacteristic(const QList<GattCharacteristic>& characteristics)
{
    for (const GattCharacteristic& characteristic : characteristics) {
        if ((characteristic.write || characteristic.writeWithoutResponse) && !isStandardService(characteristic.service))
            return characteristic;
    }
    return std::nullopt;
}

void BleConnection::open(Done done)
{
    m_opening.push_back(std::move(done));
    if (m_opening.size() > 1)
        return; // joins the open under way
    dropLink();
    m_link = m_makeLink(m_address);
    BleLink* link = m_link.get();
    // A drop only marks the connection closed; the next write or send notices it and reopens.
    connect(link, &BleLink::dropped, this, [this] { m_open = false; });
    link->open([guard = QPointer<BleConnection>(this), link = QPointer<BleLink>(link)](Error error) {
        // Answers from a link that has since been replaced or deleted, or that arrive after this
        // connection is gone, do nothing.
        if (guard && link && link == guard->m_link.get())
            guard->linkOpened(error);
    });
}

void BleConnection::linkOpened(Error error)
{
    if (!error) {
        m_characteristic = printDataCharacteristic(m_link->characteristics());
        if (!m_characteristic)
            error = QStringLiteral("The device offers no writable characteristic for print data.");
    }
    if (error)
        dropLink();
    m_open = !error;
    // The waiters are taken out before being called, so a callback that opens again starts a new
    // attempt instead of joining this finished one.
    for (Done& done : std::exchange(m_opening, {}))
        done(error);
}

void BleConnection::close()
{
    if (m_link)
        m_link->close();
    dropLink();
    for (Done& done : std::exchange(m_opening, {}))
        done(closedError());
    // Waiting opens and the running job all end with the disconnected error.
    finishJob(closedError());
}

void BleConnection::dropLink()
{
    m_open = false;
    m_characteristic.reset();
    if (m_link) {
        m_link->disconnect(this);
        // The link may be inside one of its own calls.
        m_link.release()->deleteLater();
    }
}

void BleConnection::send(const QByteArray& bytes, bool longData, Done done)
{
    if (m_job)
        return done(QStringLiteral("The printer is still taking the previous data."));
    // The serial grows with every job, so callbacks left over from an earlier job never match the
    // new one.
    m_job = std::make_unique<Job>(Job{++m_jobSerial, bytes, longData, std::move(done)});
    if (!m_open)
        return reopenForJob();
    writeNext();
}

bool BleConnection::isCurrentJob(std::uint64_t serial) const
{
    return m_job && m_job->serial == serial;
}

void BleConnection::finishJob(Error error)
{
    if (auto job = std::move(m_job))
        job->done(error);
}

void BleConnection::reopenForJob()
{
    // A second drop within the same job fails it instead of reopening again.
    if (m_job->reopened)
        return finishJob(QStringLiteral("The printer connection dropped again."));
    m_job->reopened = true;
    open([this, serial = m_job->serial](Error error) {
        if (!isCurrentJob(serial))
            return; // that job has ended meanwhile
        if (error)
            return finishJob(QStringLiteral("The printer connection dropped: ") + *error);
        writeNext();
    });
}

void BleConnection::writeNext()
{
    Job* job = m_job.get();
    if (!job)
        return;
    if (job->sent >= job->bytes.size())
        return finishJob(std::nullopt);
    if (!m_open)
        return reopenForJob();

    // For example, an MTU of 185 gives 182-byte chunks, and a reported MTU of 0 still gives 20.
    const qsizetype chunkSize = std::max(m_link->mtu(), kSmallestMtu) - kWriteHeader;
    const QByteArray chunk = job->bytes.mid(job->sent, chunkSize);
    // Long data waits for each chunk's answer where the printer gives one.
    const bool withResponse = m_characteristic->write && (job->longData || !m_characteristic->writeWithoutResponse);
    m_link->write(
        *m_characteristic, chunk, withResponse,
        [guard = QPointer<BleConnection>(this), serial = job->serial, size = chunk.size(), withResponse](Error error) {
            if (!guard || !guard->isCurrentJob(serial))
                return;
            Job* job = guard->m_job.get();
            if (error) {
                // A dropped link is made again once; the chunk that failed goes again.
                if (!guard->m_open)
                    return guard->reopenForJob();
                return guard->finishJob(error);
            }
            // With response, the next chunk goes at once. The last chunk also goes straight on,
            // and writeNext then finishes the job. Other chunks wait kPaceMs; the timer is tied to
            // the guard, so it is dropped if the connection is deleted.
            job->sent += size;
            if (withResponse || job->sent >= job->bytes.size())
                return guard->writeNext();
            QTimer::singleShot(kPaceMs, guard, [guard, serial] {
                if (guard->isCurrentJob(serial))
                    guard->writeNext();
            });
        });
}

} // namespace receipt_printer
