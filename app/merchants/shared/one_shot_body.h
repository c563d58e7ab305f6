/*
 * A read-only, sequential device over a byte array, opened when it is made. Reads only move m_read
 * forward, and reset fails, so the bytes can be read through once. bytesAvailable adds the unread
 * bytes to whatever QIODevice holds in its own buffer.
 */
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstring>

// A request body that can be read only once, so the network stack cannot send it twice.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }

    [[nodiscard]] bool isSequential() const override
    {
        return true;
    }
    bool reset() override
    {
        return false;
    }
    [[nodiscard]] qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }

protected:
    // At most maxSize unread bytes are copied; once all have been read, this returns 0.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override
    {
        return -1;
    }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};
