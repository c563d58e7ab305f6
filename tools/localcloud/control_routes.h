#pragma once

#include <httplib.h>

struct LocalCloud;

// The test control paths under /_control: health, recorded requests, scripted replies, the code outbox,
// the business records and a reset.
void add_control_routes(httplib::Server& server, LocalCloud& cloud);
