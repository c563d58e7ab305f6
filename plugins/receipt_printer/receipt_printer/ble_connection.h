#pragma once

#include "receipt_printer/ble_link.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace receipt_printer {

// A Bluetooth LE printer's connection: finds the characteristic that takes print data, and
// sends bytes in chunks that fit the link, making the link again once when it dropped.
class BleConnection final : public QObject {
    Q_OBJECT

public:
    BleConnection(QString address, BleLinkFactory makeLink, QObject* parent = nullptr);
    ~BleConnection() override;

    [[nodiscard]] bool isOpen() const
    {
        return m_open;
    }
    void open(Done done);
    // One send at a time.
    void send(const QByteArray& bytes, bool longData, Done done);
    // Fails what is under way.
    void close();

    // The characteristic that print data goes to: the first writable one outside the
    // standard GAP, GATT and device information services.
    static std::optional<GattCharacteristic> printDataCharacteristic(const QList<GattCharacteristic>& characteristics);

private:
    struct Job;
    void linkOpened(Error error);
    void writeNext();
    void reopenForJob();
    void finishJob(Error error);
    [[nodiscard]] bool isCurrentJob(std::uint64_t serial) const;
    void dropLink();

    QString m_address;
    BleLinkFactory m_makeLink;
    std::unique_ptr<BleLink> m_link;
    std::optional<GattCharacteristic> m_characteristic;
    bool m_open = false;
    // Everyone waiting for the link being opened.
    std::vector<Done> m_opening;
    std::unique_ptr<Job> m_job;
    std::uint64_t m_jobSerial = 0;
};

} // namespace receipt_printer
