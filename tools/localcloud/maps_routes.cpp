/*
 * Registers the local maps and chat-support GET paths on the server. Every path goes through
 * add_route, which records the request in cloud.requests. A reply queued in the script under the
 * route's type, such as @geocode, then answers in place of the canned one. The three JSON services
 * refuse a request without a key parameter: they answer 200 with REQUEST_DENIED and an empty list,
 * named after the list each service returns. The maps script and the chat page need no key.
 */
#include "maps_routes.h"

#include "fake_maps_script.h"
#include "json_reply.h"
#include "local_cloud.h"
#include "maps_places.h"
#include "recorded_routes.h"

#include <functional>

namespace {

// A demo page: it shows who asked for help, written into the page as text, never as markup.
constexpr char chat_page[] = R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Chat Support</title>
<style>
  body { margin: 0; font: 15px sans-serif; background: #F5F6FA; color: #1A1C1E; }
  header { background: #1565C0; color: #fff; padding: 16px 24px; font-size: 18px; font-weight: bold; }
  main { max-width: 640px; margin: 24px auto; padding: 0 16px; }
  .bubble { background: #fff; border-radius: 12px; padding: 12px 16px; margin: 8px 0; box-shadow: 0 1px 3px rgba(0,0,0,.12); }
  .who { color: #757575; font-size: 12px; margin-top: 16px; }
  input { width: 100%; box-sizing: border-box; padding: 12px; border-radius: 8px; border: 1px solid #C3C7CF; font: inherit; }
</style>
</head>
<body>
<header>Brevlo Support</header>
<main>
  <div class="bubble">Hello! Thanks for reaching out. A support agent will be with you shortly.</div>
  <div class="bubble" id="account"></div>
  <p class="who" id="who"></p>
  <input placeholder="Type your message..." aria-label="Message">
</main>
<script>
  var query = new URLSearchParams(location.search);
  document.getElementById("account").textContent =
    "We will reply to " + (query.get("email") || "your account address") + ".";
  document.getElementById("who").textContent =
    "Signed in as " + (query.get("userType") || "a user") + (query.get("v") ? " · app " + query.get("v") : "");
</script>
</body>
</html>
)html";

using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

// Records the request, plays a scripted reply when one is queued for type, else answers.
void add_route(httplib::Server& server, LocalCloud& cloud, const std::string& path, const std::string& type,
               Answer answer)
{
    // cloud is captured by reference, so it must outlive the server; type and answer are copied
    // into the handler.
    server.Get(path, [&cloud, type, answer](const httplib::Request& request, httplib::Response& response) {
        // Recording comes before the script check, so a scripted answer is recorded as well.
        cloud.requests.record(request);
        if (!answered_by_script(cloud, type, request, response))
            answer(request, response);
    });
}

// The services refuse a request without a key, as the real ones do.
bool refused_without_key(const httplib::Request& request, httplib::Response& response, const char* list)
{
    // Any non-empty key is accepted; its value is not checked.
    if (!request.get_param_value("key").empty())
        return false;
    // The status stays 200 and the refusal is in the body. list names the empty array the
    // service's reply holds, e.g. predictions for autocomplete.
    send_json(response, 200,
              {{list, Json::array()},
               {"status", "REQUEST_DENIED"},
               {"error_message", "You must use an API key to authenticate each request."}});
    return true;
}

} // namespace

void add_maps_routes(httplib::Server& server, LocalCloud& cloud)
{
    // Serves the fake maps script at the path of the maps JavaScript loader, with no key check.
    add_route(server, cloud, "/maps/api/js", "@maps-js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(fake_maps_script(), "text/javascript");
    });
    add_route(server, cloud, "/maps/api/place/autocomplete/json", "@autocomplete",
              [](const httplib::Request& request, httplib::Response& response) {
                  if (!refused_without_key(request, response, "predictions"))
                      send_json(response, 200, autocomplete_reply(request.get_param_value("input")));
              });
    add_route(server, cloud, "/maps/api/place/details/json", "@place-details",
              [](const httplib::Request& request, httplib::Response& response) {
                  // Place details carries its empty list as html_attributions rather than a
                  // result.
                  if (!refused_without_key(request, response, "html_attributions"))
                      send_json(response, 200, place_details_reply(request.get_param_value("place_id")));
              });
    add_route(server, cloud, "/maps/api/geocode/json", "@geocode",
              [](const httplib::Request& request, httplib::Response& response) {
                  if (!refused_without_key(request, response, "results"))
                      send_json(response, 200, geocode_reply(request.get_param_value("latlng")));
              });
    add_route(server, cloud, "/chat-support", "@chat", [](const httplib::Request&, httplib::Response& response) {
        // The page reads email, userType and v from its own query string in the browser; the
        // server sends it unchanged.
        response.set_content(chat_page, "text/html; charset=utf-8");
    });
}
