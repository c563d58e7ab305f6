#include "backend.h"

#include "id_token_check.h"

#include <exception>

namespace {

BackendResponse reply(const ActionReply &outcome, FailureKey failure_key)
{
    Json body {{"success", !outcome.failure}};
    if (outcome.failure)
        body[failure_key == FailureKey::message ? "message" : "error"] = *outcome.failure;
    for (const auto &[key, value] : outcome.fields.items())
        body[key] = value;
    return {outcome.status, body};
}

BackendResponse unauthorized(FailureKey failure_key)
{
    BackendResponse response {401, {{"success", false}, {"error", "Unauthorized"}}};
    if (failure_key == FailureKey::message)
        response.body["message"] = "Unauthorized";
    return response;
}

} // namespace

ActionReply done(Json fields)
{
    return {200, std::move(fields), std::nullopt};
}

ActionReply refused(int status, std::string text, Json fields)
{
    return {status, std::move(fields), std::move(text)};
}

Backend::Backend(BackendServices &services, IdTokenCheck &token_check) : services_(services), token_check_(token_check)
{
    add_account_actions(actions_);
    add_counter_actions(actions_);
    add_payout_actions(actions_);
    add_store_actions(actions_);
    add_product_actions(actions_);
    add_staff_actions(actions_);
}

BackendResponse Backend::handle(const std::string &body, const std::string &authorization)
{
    const Json request = Json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return {400, {{"success", false}, {"error", "Invalid JSON"}}};
    const auto action = actions_.find(text_field(request, "type"));
    if (action == actions_.end())
        return {400, {{"success", false}, {"error", "Unknown action"}}};
    const BackendAction &entry = action->second;

    ActionContext context {request, std::nullopt, services_};
    if (entry.needs_token) {
        const IdTokenCheck::Result check = token_check_.check(authorization);
        if (check.outcome == IdTokenCheck::Outcome::unavailable)
            return reply(refused(503, "Authentication service unavailable"), entry.failure_key);
        if (check.outcome == IdTokenCheck::Outcome::invalid)
            return unauthorized(entry.failure_key);
        context.caller_uid = check.uid;
    }
    if (context.caller_uid && !entry.caller_key.empty() && text_field(request, entry.caller_key) != *context.caller_uid)
        return reply(refused(403, "Forbidden"), entry.failure_key);

    std::lock_guard lock(state_mutex_);
    try {
        return reply(entry.run(context), entry.failure_key);
    } catch (const std::exception &error) {
        return reply(refused(500, std::string("Internal error: ") + error.what()), entry.failure_key);
    }
}
