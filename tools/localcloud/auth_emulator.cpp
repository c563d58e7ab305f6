/*
 * Talks to the Firebase Auth emulator over plain HTTP through cpp-httplib. Each call builds its
 * own client with a 5 s connect timeout and a 10 s read timeout, so no connection state is kept
 * between calls.
 */
#include "auth_emulator.h"

#include <httplib.h>

namespace {

httplib::Client emulator_client(const std::string& host_port)
{
    httplib::Client client("http://" + host_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
}

} // namespace

std::optional<EmulatorReply> call_auth_emulator(const std::string& host_port, const std::string& path, const Json& body,
                                                bool as_admin)
{
    httplib::Client client = emulator_client(host_port);
    httplib::Headers headers;
    if (as_admin)
        headers.emplace("Authorization", "Bearer owner");
    const httplib::Result result = client.Post(path, headers, body.dump(), "application/json");
    // Only a transport failure gives an empty result; any HTTP status, including an error one,
    // comes back as an EmulatorReply.
    if (!result)
        return std::nullopt;
    // Parsing with exceptions off turns a body that is not JSON into a discarded value instead of
    // throwing, so callers check both status and body.
    return EmulatorReply{result->status, Json::parse(result->body, nullptr, false)};
}

bool remove_all_auth_emulator_accounts(const std::string& host_port, const std::string& project)
{
    httplib::Client client = emulator_client(host_port);
    const httplib::Result result = client.Delete("/emulator/v1/projects/" + project + "/accounts");
    // Only status 200 counts as removal; no connection also gives false.
    return result && result->status == 200;
}
