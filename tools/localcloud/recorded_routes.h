#pragma once

#include <httplib.h>

struct LocalCloud;

// The paths that the application calls: the backend's /ordana, the login mail script and the chat-support
// page. Each request is recorded, then answered by a scripted reply when one is queued for it, else normally.
void add_recorded_routes(httplib::Server &server, LocalCloud &cloud);
