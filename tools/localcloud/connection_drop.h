#pragma once

#include <httplib.h>

// Shuts down the connection that carried the request, so that its client gets no reply at all.
// httplib hands handlers no socket, so the socket is found by its two ends.
bool drop_connection(const httplib::Request& request);

// Whether the client has closed the connection that carried the request (or it cannot be found).
bool connection_closed(const httplib::Request& request);
