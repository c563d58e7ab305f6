#pragma once

#include <string>

// A small stand-in for the Maps JavaScript API: importLibrary("maps") and ("marker") give a Map that
// draws a plain grid with the known places, reports clicks with a latLng, pans and zooms, and an
// AdvancedMarkerElement that can be dragged. window.fakeMaps.state() tells tests what the map shows.
std::string fake_maps_script();
