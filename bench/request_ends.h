#pragma once

#include <QByteArray>

// Follows the HTTP/1.1 requests on one connection, as its bytes arrive, to tell when each request
// has arrived whole: its header and then as many body bytes as its Content-Length says.
class RequestEnds {
public:
    // Takes the next bytes of the connection; how many requests they completed.
    int take(const QByteArray& bytes);

private:
    QByteArray m_header; // the start of a header not yet whole
    qint64 m_bodyLeft = -1; // -1 while in a header
};
