#include "recorded_routes.h"

#include "connection_drop.h"
#include "json_reply.h"
#include "local_cloud.h"

#include <iostream>

namespace {

constexpr char mail_script_type[] = "@mail";

} // namespace

// Plays the next scripted reply queued for the type; true when it has answered (or dropped) the request.
bool answered_by_script(LocalCloud &cloud, const std::string &type, const httplib::Request &request,
                        httplib::Response &response)
{
    const std::optional<ScriptedReply> scripted = cloud.script.take(type);
    if (!scripted)
        return false;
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
    if (!scripted->replaces_reply())
        return false;
    response.status = *scripted->status;
    response.set_content(scripted->body.value_or(""),
                         scripted->content_type.empty() ? "text/plain" : scripted->content_type.c_str());
    return true;
}

void add_recorded_routes(httplib::Server &server, LocalCloud &cloud)
{
    server.Post("/ordana", [&cloud](const httplib::Request &request, httplib::Response &response) {
        const std::optional<std::string> type = cloud.requests.record(request);
        if (type && answered_by_script(cloud, *type, request, response))
            return;
        const BackendResponse reply = cloud.backend.handle(request.body, request.get_header_value("Authorization"));
        send_json(response, reply.status, reply.body);
    });

    server.Post("/email/send_merchant_login_email.php", [&cloud](const httplib::Request &request,
                                                                 httplib::Response &response) {
        cloud.requests.record(request);
        if (!answered_by_script(cloud, mail_script_type, request, response))
            send_json(response, 200, {{"success", true}});
    });
}
