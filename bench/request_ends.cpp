/*
 * Counts the HTTP requests that one connection's bytes complete, across calls: take gathers a
 * header up to its blank line, then consumes as many body bytes as its Content-Length gives.
 */
#include "request_ends.h"

#include <QList>

namespace {

qint64 contentLength(const QByteArray& header)
{
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    // Without a Content-Length line the body is empty, so the request ends with its header.
    return 0;
}

} // namespace

int RequestEnds::take(const QByteArray& bytes)
{
    int completed = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (m_bodyLeft < 0) {
            // The end of the header may straddle two arrivals.
            const qsizetype before = m_header.size();
            m_header += bytes.mid(at);
            const qsizetype end = m_header.indexOf("\r\n\r\n");
            if (end < 0)
                return completed;
            // The earlier held bytes came from previous calls, so the body starts end + 4 - before
            // into this arrival: 10 held and end 12 give 6.
            at += end + 4 - before;
            m_bodyLeft = contentLength(m_header.left(end));
            m_header.clear();
        }
        const qint64 body = qMin(m_bodyLeft, qint64(bytes.size() - at));
        at += body;
        m_bodyLeft -= body;
        if (m_bodyLeft == 0) {
            ++completed;
            m_bodyLeft = -1;
        }
    }
    return completed;
}
