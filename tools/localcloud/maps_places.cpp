/*
 * Serves canned Places Autocomplete, Place Details and Geocoding replies from a fixed list of ten
 * places. Each reply scans maps_places in order. Autocomplete keeps the first five descriptions
 * that hold the input, ignoring case. Details matches the id exactly. Geocode keeps the closest
 * place within a fixed distance measured in degrees. map_labels gives the same places as names
 * with coordinates.
 */
#include "maps_places.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::size_t max_predictions = 5;
// Compared against plain Euclidean distance in degrees of latitude and longitude; 0.03 degrees is
// roughly three kilometres.
constexpr double nearby_degrees = 0.03;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Json place_json(const MapsPlace& place)
{
    return {{"place_id", place.place_id},
            {"formatted_address", place.description},
            {"geometry", {{"location", {{"lat", place.lat}, {"lng", place.lng}}}}}};
}

std::optional<double> coordinate(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    // The whole text must parse to a finite number: "6.6" gives 6.6, "6.6x" and "nan" give none.
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

const std::vector<MapsPlace>& maps_places()
{
    static const std::vector<MapsPlace> places = {
        {"local-ikeja-city-mall", "Ikeja City Mall, Obafemi Awolowo Way, Ikeja, Lagos, Nigeria", 6.6142, 3.3581},
        {"local-allen-avenue", "Allen Avenue, Ikeja, Lagos, Nigeria", 6.6018, 3.3515},
        {"local-computer-village", "Computer Village, Ikeja, Lagos, Nigeria", 6.5966, 3.3421},
        {"local-yaba-market", "Yaba Market, Yaba, Lagos, Nigeria", 6.5095, 3.3711},
        {"local-surulere", "Adeniran Ogunsanya Street, Surulere, Lagos, Nigeria", 6.4969, 3.3553},
        {"local-marina", "Marina, Lagos Island, Lagos, Nigeria", 6.4519, 3.3892},
        {"local-awolowo-road", "Awolowo Road, Ikoyi, Lagos, Nigeria", 6.4474, 3.4225},
        {"local-victoria-island", "Adeola Odeku Street, Victoria Island, Lagos, Nigeria", 6.4305, 3.4216},
        {"local-lekki-phase-1", "Admiralty Way, Lekki Phase 1, Lagos, Nigeria", 6.4474, 3.4723},
        {"local-ajah", "Ajah Market, Ajah, Lagos, Nigeria", 6.4698, 3.5852},
    };
    return places;
}

Json autocomplete_reply(const std::string& input)
{
    // Empty input is found in every description, so it yields the first five places.
    const std::string needle = lower(input);
    Json predictions = Json::array();
    for (const MapsPlace& place : maps_places()) {
        // The scan goes on after five matches but adds no more.
        if (predictions.size() < max_predictions && lower(place.description).find(needle) != std::string::npos)
            predictions.push_back({{"description", place.description}, {"place_id", place.place_id}});
    }
    return {{"predictions", predictions}, {"status", predictions.empty() ? "ZERO_RESULTS" : "OK"}};
}

Json place_details_reply(const std::string& place_id)
{
    for (const MapsPlace& place : maps_places()) {
        if (place.place_id == place_id) {
            Json result = place_json(place);
            // The name is the text before the first comma, e.g. "Yaba Market"; with no comma, npos
            // keeps the whole description.
            result["name"] = place.description.substr(0, place.description.find(','));
            return {{"result", result}, {"status", "OK"}};
        }
    }
    return {{"status", "NOT_FOUND"}};
}

Json geocode_reply(const std::string& latlng)
{
    // Without a comma, lat reads the whole text and lng stays empty, so the reply is
    // INVALID_REQUEST.
    const std::size_t comma = latlng.find(',');
    const std::optional<double> lat = coordinate(latlng.substr(0, comma));
    const std::optional<double> lng = comma == std::string::npos ? std::nullopt : coordinate(latlng.substr(comma + 1));
    if (!lat || !lng)
        return {{"results", Json::array()}, {"status", "INVALID_REQUEST"}};
    const MapsPlace* nearest = nullptr;
    // Starting at the limit keeps only places at most 0.03 away, and <= lets a later place at
    // equal distance win. For example, 6.61,3.355 is about 0.0052 from Ikeja City Mall and 0.0089
    // from Allen Avenue, so the mall is chosen.
    double nearest_distance = nearby_degrees;
    for (const MapsPlace& place : maps_places()) {
        const double distance = std::hypot(place.lat - *lat, place.lng - *lng);
        if (distance <= nearest_distance) {
            nearest = &place;
            nearest_distance = distance;
        }
    }
    if (!nearest)
        return {{"results", Json::array()}, {"status", "ZERO_RESULTS"}};
    return {{"results", Json::array({place_json(*nearest)})}, {"status", "OK"}};
}

Json map_labels()
{
    Json labels = Json::array();
    // Uses the same before-the-first-comma name as place details.
    for (const MapsPlace& place : maps_places())
        labels.push_back({{"name", place.description.substr(0, place.description.find(','))},
                          {"lat", place.lat},
                          {"lng", place.lng}});
    return labels;
}
