#pragma once

#include "json_fields.h"

#include <optional>
#include <string>
#include <vector>

// The few Lagos places the local maps services know, for canned replies.
struct MapsPlace {
    std::string place_id;
    std::string description;
    double lat;
    double lng;
};

const std::vector<MapsPlace>& maps_places();

// The Places Autocomplete reply for input: places whose description holds it, ignoring case.
Json autocomplete_reply(const std::string& input);
// The Place Details reply; NOT_FOUND without "result" for an unknown id.
Json place_details_reply(const std::string& place_id);
// The Geocoding reply for "lat,lng": the nearest place within a few kilometres, else no results.
Json geocode_reply(const std::string& latlng);
// Every place as {name, lat, lng}, for the fake map to draw.
Json map_labels();
