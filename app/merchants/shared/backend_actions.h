#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// When a backend action counts as done.
enum class DoneTest {
    Status200AndSuccess, // status 200 and "success" true
    Success, // "success" true whatever the status
    Status2xx, // any 2xx status; "success" is not read
    ReplyIgnored, // the reply is not read
};

struct BackendAction {
    std::string_view type;
    std::vector<std::string_view> keys; // in the order they go on the wire, after "type"
    DoneTest doneTest;
};

// The action of that type, or null for a type the backend does not know.
const BackendAction* findBackendAction(std::string_view type);

using ActionValues = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

// The request body: "type" first, then exactly the action's keys in their order.
// Throws std::invalid_argument for an unknown type or a missing or unexpected key.
nlohmann::ordered_json backendActionBody(std::string_view type, const ActionValues& values);
