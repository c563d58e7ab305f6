#pragma once

#include <httplib.h>

struct LocalCloud;

// The paths that the application calls: the backend's /ordana and the login mail script. Each request is recorded, then
// answered by a scripted reply when one is queued for it, else normally.
void add_recorded_routes(httplib::Server& server, LocalCloud& cloud);

// Plays the next scripted reply queued for the type; true when it has answered (or dropped) the request.
bool answered_by_script(LocalCloud& cloud, const std::string& type, const httplib::Request& request,
                        httplib::Response& response);
