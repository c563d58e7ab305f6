/*
 * Serves the backend and mail paths, recording each request first and then letting a queued
 * scripted reply shape or replace the answer. answered_by_script applies a reply's parts in a
 * fixed order: delay, drop, hold open, trickle, then plain status and body. A reply with none of
 * these after its delay falls through to the normal answer. cloud.stop.wait serves as a sleep that
 * returns false once the server is stopping.
 */
#include "recorded_routes.h"

#include "connection_drop.h"
#include "json_reply.h"
#include "local_cloud.h"

#include <iostream>
#include <memory>

namespace {

constexpr char mail_script_type[] = "@mail";

// Holds the request without a word until its client gives up (or the server stops).
void hold_without_reply(LocalCloud& cloud, const httplib::Request& request, httplib::Response& response)
{
    // Polls every 50 ms until the client has closed or the stop wait returns false.
    while (!connection_closed(request) && cloud.stop.wait(std::chrono::milliseconds(50))) { }
    response.status = 500;
}

// The headers at once, then the body a byte at a time: a reply that is never silent for long but
// takes its time to end.
void trickle(LocalCloud& cloud, const ScriptedReply& scripted, httplib::Response& response)
{
    response.status = *scripted.status;
    // The body is shared with the provider lambda, which outlives this call. Each call writes the
    // one byte at offset after a pause, so a 10-byte body with trickle_ms 200 takes about two
    // seconds. A false return, on stop or a failed write, ends the reply early.
    const auto body = std::make_shared<std::string>(scripted.body.value_or(""));
    const std::chrono::milliseconds pause(scripted.trickle_ms);
    response.set_content_provider(body->size(),
                                  scripted.content_type.empty() ? "text/plain" : scripted.content_type.c_str(),
                                  [&cloud, body, pause](size_t offset, size_t, httplib::DataSink& sink) {
                                      return cloud.stop.wait(pause) && sink.write(body->data() + offset, 1);
                                  });
}

} // namespace

// Plays the next scripted reply queued for the type; true when it has answered (or dropped) the request.
bool answered_by_script(LocalCloud& cloud, const std::string& type, const httplib::Request& request,
                        httplib::Response& response)
{
    const std::optional<ScriptedReply> scripted = cloud.script.take(type);
    if (!scripted)
        return false;
    // The delay comes before every other part of the reply, so a dropped or held request is also
    // delayed first.
    if (!cloud.stop.wait(std::chrono::milliseconds(scripted->delay_ms))) {
        send_json(response, 503, {{"success", false}, {"error", "Shutting down"}});
        return true;
    }
    if (scripted->drop) {
        if (!drop_connection(request))
            std::cerr << "localcloud: could not find the connection to drop\n";
        response.status = 500;
        return true;
    }
    // With no drop, hold, status or body, the entry only delayed the request; false lets the
    // caller answer normally.
    if (!scripted->replaces_reply())
        return false;
    if (scripted->headers_never) {
        hold_without_reply(cloud, request, response);
        return true;
    }
    if (scripted->trickle_ms > 0) {
        trickle(cloud, *scripted, response);
        return true;
    }
    response.status = *scripted->status;
    response.set_content(scripted->body.value_or(""),
                         scripted->content_type.empty() ? "text/plain" : scripted->content_type.c_str());
    return true;
}

void add_recorded_routes(httplib::Server& server, LocalCloud& cloud)
{
    server.Post("/ordana", [&cloud](const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> type = cloud.requests.record(request);
        // Only JSON bodies with a text "type" field get a type, so other requests skip scripting
        // and go straight to the backend.
        if (type && answered_by_script(cloud, *type, request, response))
            return;
        const BackendResponse reply = cloud.backend.handle(request.body, request.get_header_value("Authorization"));
        send_json(response, reply.status, reply.body);
    });

    server.Post("/email/send_merchant_login_email.php",
                [&cloud](const httplib::Request& request, httplib::Response& response) {
                    cloud.requests.record(request);
                    // The mail path is scripted under "@mail" whatever its body, and otherwise
                    // just answers success.
                    if (!answered_by_script(cloud, mail_script_type, request, response))
                        send_json(response, 200, {{"success", true}});
                });
}
