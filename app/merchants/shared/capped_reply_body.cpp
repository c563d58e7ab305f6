#include "capped_reply_body.h"

#include <zlib.h>

namespace {

bool isCompressed(const QByteArray& encoding)
{
    const QByteArray name = encoding.trimmed().toLower();
    return name == "gzip" || name == "x-gzip" || name == "deflate";
}

} // namespace

CappedReplyBody::CappedReplyBody(qint64 cap, const QByteArray& contentEncoding) : m_cap(cap)
{
    if (!isCompressed(contentEncoding))
        return;
    m_stream = std::make_unique<z_stream_s>();
    // Window bits plus 32: zlib tells a gzip header from a zlib one by itself.
    constexpr int kDetectHeader = MAX_WBITS + 32;
    if (inflateInit2(m_stream.get(), kDetectHeader) != Z_OK) {
        m_stream.reset();
        m_broken = true;
    }
}

CappedReplyBody::~CappedReplyBody()
{
    if (m_stream)
        inflateEnd(m_stream.get());
}

bool CappedReplyBody::add(const QByteArray& bytes)
{
    if (m_tooLarge)
        return false;
    m_receivedSize += bytes.size();
    if (m_receivedSize > m_cap) {
        m_tooLarge = true;
        return false;
    }
    if (!m_stream)
        m_body += bytes;
    else if (!m_broken && !m_ended && !unpack(bytes))
        m_broken = true;
    return !m_tooLarge;
}

bool CappedReplyBody::expect(qint64 size)
{
    if (size > m_cap)
        m_tooLarge = true;
    return !m_tooLarge;
}

bool CappedReplyBody::unpack(const QByteArray& bytes)
{
    constexpr qsizetype kStep = 64 * 1024;
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    m_stream->avail_in = uInt(bytes.size());
    for (;;) {
        const qsizetype before = m_body.size();
        // One byte past the cap is enough to know the body is too large.
        const qsizetype room = qMin<qint64>(kStep, m_cap + 1 - before);
        m_body.resize(before + room);
        m_stream->next_out = reinterpret_cast<Bytef*>(m_body.data() + before);
        m_stream->avail_out = uInt(room);
        const int result = inflate(m_stream.get(), Z_NO_FLUSH);
        m_body.resize(before + room - qsizetype(m_stream->avail_out));
        if (m_body.size() > m_cap) {
            m_tooLarge = true;
            return true;
        }
        if (result == Z_STREAM_END) {
            m_ended = true;
            return true;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
        // Room left over means inflate took all it could; a full buffer may hide more output.
        if (m_stream->avail_out > 0)
            return m_stream->avail_in == 0;
    }
}
