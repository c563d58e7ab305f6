#include "auth_emulator.h"

#include <httplib.h>

std::optional<EmulatorReply> call_auth_emulator(const std::string &host_port, const std::string &path,
                                                const Json &body, bool as_admin)
{
    httplib::Client client("http://" + host_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    httplib::Headers headers;
    if (as_admin)
        headers.emplace("Authorization", "Bearer owner");
    const httplib::Result result = client.Post(path, headers, body.dump(), "application/json");
    if (!result)
        return std::nullopt;
    return EmulatorReply {result->status, Json::parse(result->body, nullptr, false)};
}
