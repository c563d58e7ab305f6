#pragma once

#include <QByteArray>

#include <memory>

struct z_stream_s;

// Gathers a reply's body as it arrives, unpacking a gzip or deflate body on the way, and stops
// as soon as either the bytes received or the body they unpack to pass the cap: a small
// compressed reply is never unpacked further than that.
class CappedReplyBody {
public:
    // contentEncoding: the reply's Content-Encoding header; anything but gzip or deflate is
    // taken as it comes.
    CappedReplyBody(qint64 cap, const QByteArray& contentEncoding);
    ~CappedReplyBody();
    CappedReplyBody(const CappedReplyBody&) = delete;
    CappedReplyBody& operator=(const CappedReplyBody&) = delete;
    CappedReplyBody(CappedReplyBody&&) = delete;
    CappedReplyBody& operator=(CappedReplyBody&&) = delete;

    // False once the body is past the cap (and for anything added after).
    bool add(const QByteArray& bytes);
    // The size the reply announces for its bytes, when it does; false when past the cap.
    bool expect(qint64 size);

    [[nodiscard]] bool tooLarge() const
    {
        return m_tooLarge;
    }
    // Whether a compressed body is damaged or cut short; call once every byte has arrived.
    [[nodiscard]] bool broken() const
    {
        return m_broken || (m_stream && !m_ended);
    }
    [[nodiscard]] const QByteArray& bytes() const
    {
        return m_body;
    }

private:
    bool unpack(const QByteArray& bytes);

    qint64 m_cap;
    std::unique_ptr<z_stream_s> m_stream;
    QByteArray m_body;
    qint64 m_receivedSize = 0;
    bool m_tooLarge = false;
    bool m_broken = false;
    bool m_ended = false;
};
