#pragma once

#include <httplib.h>

struct LocalCloud;

// The maps web services (autocomplete, place details, geocoding) with canned replies, the fake Maps
// JavaScript API and the chat-support page. Each request is recorded; a reply scripted for
// "@maps-js", "@autocomplete", "@place-details", "@geocode" or "@chat" replaces the normal one.
void add_maps_routes(httplib::Server& server, LocalCloud& cloud);
