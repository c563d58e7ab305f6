/*
 * Builds the text of a browser script that replaces the Maps JavaScript API for local runs. The
 * C++ side only pastes the place list from map_labels() into a fixed script. The script defines a
 * Mercator projection, a small event list, a Map and an AdvancedMarkerElement, and installs them
 * under window.google.maps. The newest Map and marker are kept in a shared shown record, which
 * window.fakeMaps reads so tests can check them.
 */
#include "fake_maps_script.h"

#include "maps_places.h"

namespace {

// Opens a strict, immediately invoked function and leaves the assignment to places open; the JSON
// text of the places follows directly, so it becomes a JavaScript literal.
constexpr char script_head[] = "(function () {\n\"use strict\";\nvar places = ";

// Starts with the semicolon that ends the places statement. worldPoint projects onto a square of
// 256 * 2^zoom pixels in Web Mercator, with the sine clamped to plus or minus 0.9999 so the
// logarithm stays finite near the poles; worldPosition is its inverse. At zoom 0, longitude 90
// gives x = (90 + 180) / 360 * 256 = 192, so on a map centred on longitude 0, pointOf puts it 64
// pixels right of the element's middle. plain accepts LatLng objects with lat() methods and
// literal {lat, lng} objects alike.
constexpr char script_body[] = R"js(;
var TILE = 256;
var GRID = 64;

function worldPoint(position, zoom) {
  var scale = TILE * Math.pow(2, zoom);
  var sine = Math.min(Math.max(Math.sin(position.lat * Math.PI / 180), -0.9999), 0.9999);
  return { x: (position.lng + 180) / 360 * scale,
           y: (0.5 - Math.log((1 + sine) / (1 - sine)) / (4 * Math.PI)) * scale };
}

function worldPosition(x, y, zoom) {
  var scale = TILE * Math.pow(2, zoom);
  var n = Math.PI - 2 * Math.PI * y / scale;
  return { lat: 180 / Math.PI * Math.atan(0.5 * (Math.exp(n) - Math.exp(-n))), lng: x / scale * 360 - 180 };
}

function LatLng(lat, lng) { this.latitude = lat; this.longitude = lng; }
LatLng.prototype.lat = function () { return this.latitude; };
LatLng.prototype.lng = function () { return this.longitude; };
LatLng.prototype.toJSON = function () { return { lat: this.latitude, lng: this.longitude }; };

function plain(position) {
  return { lat: Number(typeof position.lat === "function" ? position.lat() : position.lat),
           lng: Number(typeof position.lng === "function" ? position.lng() : position.lng) };
}

function Events() { this.handlers = {}; }
Events.prototype.add = function (name, handler) {
  var list = this.handlers[name] = this.handlers[name] || [];
  list.push(handler);
  return { remove: function () { list.splice(list.indexOf(handler), 1); } };
};
Events.prototype.fire = function (name, event) {
  (this.handlers[name] || []).slice().forEach(function (handler) { handler(event); });
};

var shown = { map: null, marker: null };

class Map {
  constructor(element, options) {
    if (!element)
      throw new Error("Map needs an element");
    this.element = element;
    this.center = plain(options.center);
    this.zoom = options.zoom;
    this.options = options;
    this.events = new Events();
    this.markers = [];
    this.suppressClick = false;
    element.style.overflow = "hidden";
    element.style.backgroundColor = "#EAE6DC";
    element.style.cursor = "crosshair";
    this.labels = document.createElement("div");
    element.appendChild(this.labels);
    this.caption = document.createElement("div");
    this.caption.style.cssText = "position:absolute;left:6px;bottom:4px;font:11px sans-serif;color:#555;" +
      "background:rgba(255,255,255,0.8);padding:2px 6px;border-radius:3px;z-index:5";
    element.appendChild(this.caption);
    var map = this;
    element.addEventListener("click", function (event) {
      if (map.suppressClick) {
        map.suppressClick = false;
        return;
      }
      var box = element.getBoundingClientRect();
      var position = map.positionAt(event.clientX - box.left, event.clientY - box.top);
      map.events.fire("click", { latLng: new LatLng(position.lat, position.lng) });
    });
    window.addEventListener("resize", function () { map.redraw(); });
    shown.map = this;
    this.redraw();
  }
  addListener(name, handler) { return this.events.add(name, handler); }
  getCenter() { return new LatLng(this.center.lat, this.center.lng); }
  getZoom() { return this.zoom; }
  setZoom(zoom) { this.zoom = zoom; this.redraw(); }
  panTo(position) { this.center = plain(position); this.redraw(); }
  setCenter(position) { this.panTo(position); }
  pointOf(position) {
    var centre = worldPoint(this.center, this.zoom);
    var point = worldPoint(position, this.zoom);
    return { x: this.element.clientWidth / 2 + point.x - centre.x, y: this.element.clientHeight / 2 + point.y - centre.y };
  }
  positionAt(x, y) {
    var centre = worldPoint(this.center, this.zoom);
    return worldPosition(centre.x + x - this.element.clientWidth / 2, centre.y + y - this.element.clientHeight / 2, this.zoom);
  }
  redraw() {
    var centre = worldPoint(this.center, this.zoom);
    var offsetX = (this.element.clientWidth / 2 - centre.x) % GRID;
    var offsetY = (this.element.clientHeight / 2 - centre.y) % GRID;
    this.element.style.backgroundImage =
      "linear-gradient(#D5D0C4 1px, transparent 1px), linear-gradient(90deg, #D5D0C4 1px, transparent 1px)";
    this.element.style.backgroundSize = GRID + "px " + GRID + "px";
    this.element.style.backgroundPosition = offsetX + "px " + offsetY + "px";
    this.labels.textContent = "";
    var map = this;
    places.forEach(function (place) {
      var point = map.pointOf(place);
      var label = document.createElement("div");
      label.textContent = "\u25CF " + place.name;
      label.style.cssText = "position:absolute;font:12px sans-serif;color:#5D4037;white-space:nowrap;pointer-events:none";
      label.style.left = point.x + "px";
      label.style.top = point.y + "px";
      map.labels.appendChild(label);
    });
    this.caption.textContent = "Local map \u00B7 " + this.center.lat.toFixed(4) + ", " + this.center.lng.toFixed(4) +
      " \u00B7 zoom " + this.zoom;
    this.markers.forEach(function (marker) { marker.redraw(); });
  }
}

class AdvancedMarkerElement {
  constructor(options) {
    this.map = options.map;
    this.title = options.title || "";
    this.gmpDraggable = !!options.gmpDraggable;
    this.events = new Events();
    this.currentPosition = options.position ? plain(options.position) : null;
    var pin = this.element = document.createElement("div");
    pin.title = this.title;
    pin.style.cssText = "position:absolute;width:26px;height:26px;margin:-30px 0 0 -13px;border-radius:50% 50% 50% 0;" +
      "background:#D32F2F;border:2px solid #fff;box-shadow:0 2px 4px rgba(0,0,0,0.4);transform:rotate(-45deg);" +
      "z-index:4;cursor:grab";
    this.map.element.appendChild(pin);
    this.map.markers.push(this);
    shown.marker = this;
    var marker = this;
    pin.addEventListener("mousedown", function (event) {
      if (!marker.gmpDraggable)
        return;
      event.preventDefault();
      event.stopPropagation();
      var box = marker.map.element.getBoundingClientRect();
      function move(moved) {
        pin.style.left = (moved.clientX - box.left) + "px";
        pin.style.top = (moved.clientY - box.top) + "px";
      }
      function drop(dropped) {
        document.removeEventListener("mousemove", move);
        document.removeEventListener("mouseup", drop);
        marker.map.suppressClick = true;
        setTimeout(function () { marker.map.suppressClick = false; }, 0);
        marker.currentPosition = marker.map.positionAt(dropped.clientX - box.left, dropped.clientY - box.top);
        marker.redraw();
        marker.events.fire("dragend", {});
      }
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", drop);
    });
    this.redraw();
  }
  get position() { return this.currentPosition; }
  set position(position) { this.currentPosition = position ? plain(position) : null; this.redraw(); }
  addListener(name, handler) { return this.events.add(name, handler); }
  redraw() {
    this.element.style.display = this.currentPosition ? "block" : "none";
    if (!this.currentPosition)
      return;
    var point = this.map.pointOf(this.currentPosition);
    this.element.style.left = point.x + "px";
    this.element.style.top = point.y + "px";
  }
}

window.google = window.google || {};
window.google.maps = window.google.maps || {};
window.google.maps.LatLng = LatLng;
window.google.maps.importLibrary = function (name) {
  if (name === "maps")
    return Promise.resolve({ Map: Map });
  if (name === "marker")
    return Promise.resolve({ AdvancedMarkerElement: AdvancedMarkerElement });
  return Promise.reject(new Error("unknown library " + name));
};

window.fakeMaps = {
  state: function () {
    var map = shown.map;
    var marker = shown.marker;
    return {
      center: map ? map.center : null,
      zoom: map ? map.zoom : null,
      mapId: map ? map.options.mapId : null,
      marker: marker ? { position: marker.position, title: marker.title, draggable: marker.gmpDraggable } : null,
      markerPoint: marker && marker.position ? map.pointOf(marker.position) : null
    };
  },
  pointOf: function (lat, lng) { return shown.map ? shown.map.pointOf({ lat: lat, lng: lng }) : null; }
};
})();
)js";

} // namespace

// In the script, redraw shifts the 64-pixel background grid by the centre's offset modulo 64 so
// the grid lines move with the map, and it draws one label per place at pointOf. Handler lists are
// copied before firing, so a handler that removes itself does not skip the next one. Dropping a
// marker sets suppressClick so the click that follows mouseup does not reach the map's click
// handlers; the zero-delay timeout clears the flag when no such click comes. Dragging starts only
// when gmpDraggable is set.
std::string fake_maps_script()
{
    // A char array plus the std::string from dump() yields a std::string, so the parts join in
    // order: head, place JSON, body. In the script, importLibrary answers with promises that
    // resolve only for "maps" and "marker" and reject any other name.
    return script_head + map_labels().dump() + script_body;
}
