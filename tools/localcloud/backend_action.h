#pragma once

#include "json_fields.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DocumentStore;
class OneTimeCodes;
class UserAccounts;

// What the backend actions act on.
struct BackendServices {
    DocumentStore& documents;
    UserAccounts& accounts;
    OneTimeCodes& codes;
    std::string tallyvane_dir; // where completed sales' CSV files are to be written
};

struct ActionContext {
    const Json& body;
    std::optional<std::string> caller_uid; // known when ID tokens are checked against the Auth emulator
    BackendServices& services;
};

// One action's outcome. A refusal's text goes under the action's failure key ("error" or "message");
// the fields follow "success" (and that text) in the reply.
struct ActionReply {
    int status = 200;
    Json fields = Json::object();
    std::optional<std::string> failure;
};

ActionReply done(Json fields = Json::object());
ActionReply refused(int status, std::string text, Json fields = Json::object());

enum class FailureKey { error, message };

// The lock names an action holds while it runs (see KeyedLocks).
using ActionScope = std::function<std::vector<std::string>(const ActionContext& context)>;

// The scope of an action that reads and then writes the records named by body keys: {{"owner", "uid"}}
// holds "owner:" followed by the body's uid.
ActionScope locked_by(std::vector<std::pair<std::string, std::string>> names);

struct BackendAction {
    BackendAction() = default;
    BackendAction(std::function<ActionReply(ActionContext&)> run, FailureKey failure_key, std::string caller_key,
                  bool needs_token = true)
        : run(std::move(run)), failure_key(failure_key), caller_key(std::move(caller_key)), needs_token(needs_token)
    {
    }

    std::function<ActionReply(ActionContext&)> run;
    FailureKey failure_key = FailureKey::error;
    // The body key that must name the caller, when the caller is known ("" for none).
    std::string caller_key;
    bool needs_token = true;
    ActionScope scope; // none: the action adds records no other action reads first, or guards its own writes
};

using ActionTable = std::map<std::string, BackendAction>;

void add_account_actions(ActionTable& table);
void add_counter_actions(ActionTable& table);
void add_payout_actions(ActionTable& table);
void add_store_actions(ActionTable& table);
void add_product_actions(ActionTable& table);
void add_staff_actions(ActionTable& table);
