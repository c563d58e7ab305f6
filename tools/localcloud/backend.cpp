/*
 * Turns one JSON request into one JSON reply. The constructor fills the action table from each
 * action group. handle parses the body, finds the action by its "type", checks the ID token when
 * the action needs one, and checks that the body names the caller. It then takes the action's
 * keyed locks and runs it. Every reply goes through reply, which sets "success" and puts a
 * refusal's text under the action's failure key.
 */
#include "backend.h"

#include "id_token_check.h"

#include <exception>
#include <iostream>
#include <optional>

namespace {

constexpr char internal_failure[] = "The service could not complete the request. Please try again.";

BackendResponse reply(const ActionReply& outcome, FailureKey failure_key)
{
    // Example: refused(404, "Store not found") with FailureKey::message gives status 404 and
    // {"success": false, "message": "Store not found"}.
    Json body{{"success", !outcome.failure}};
    if (outcome.failure)
        body[failure_key == FailureKey::message ? "message" : "error"] = *outcome.failure;
    // Fields are copied last, so a field named "success", "error" or "message" overwrites what was
    // set above.
    for (const auto& [key, value] : outcome.fields.items())
        body[key] = value;
    return {outcome.status, body};
}

BackendResponse unauthorized(FailureKey failure_key)
{
    // "error" is always present; message-keyed actions get "message" as well.
    BackendResponse response{401, {{"success", false}, {"error", "Unauthorized"}}};
    if (failure_key == FailureKey::message)
        response.body["message"] = "Unauthorized";
    return response;
}

} // namespace

ActionScope locked_by(std::vector<std::pair<std::string, std::string>> names)
{
    return [names = std::move(names)](const ActionContext& context) {
        std::vector<std::string> keys;
        for (const auto& [record, key] : names)
            keys.push_back(record + ":" + text_field(context.body, key));
        return keys;
    };
}

ActionReply done(Json fields)
{
    return {200, std::move(fields), std::nullopt};
}

ActionReply refused(int status, std::string text, Json fields)
{
    return {status, std::move(fields), std::move(text)};
}

Backend::Backend(BackendServices& services, IdTokenCheck& token_check)
    : m_services(services), m_token_check(token_check)
{
    add_account_actions(m_actions);
    add_counter_actions(m_actions);
    add_payout_actions(m_actions);
    add_store_actions(m_actions);
    add_product_actions(m_actions);
    add_staff_actions(m_actions);
}

BackendResponse Backend::handle(const std::string& body, const std::string& authorization)
{
    const Json request = Json::parse(body, nullptr, false);
    // Valid JSON that is not an object, such as an array, is refused the same way as unparsable
    // text.
    if (request.is_discarded() || !request.is_object())
        return {400, {{"success", false}, {"error", "Invalid JSON"}}};
    const auto action = m_actions.find(text_field(request, "type"));
    if (action == m_actions.end())
        return {400, {{"success", false}, {"error", "Unknown action"}}};
    const BackendAction& entry = action->second;

    // For actions with needs_token false, caller_uid stays empty, so the caller-key check below is
    // skipped for them.
    ActionContext context{request, std::nullopt, m_services};
    if (entry.needs_token) {
        const IdTokenCheck::Result check = m_token_check.check(authorization);
        if (check.outcome == IdTokenCheck::Outcome::unavailable)
            return reply(refused(503, "Authentication service unavailable"), entry.failure_key);
        if (check.outcome == IdTokenCheck::Outcome::invalid)
            return unauthorized(entry.failure_key);
        context.caller_uid = check.uid;
    }
    // A token-checked caller may only act under their own uid in the body key the action names; a
    // mismatch is 403.
    if (context.caller_uid && !entry.caller_key.empty() && text_field(request, entry.caller_key) != *context.caller_uid)
        return reply(refused(403, "Forbidden"), entry.failure_key);

    try {
        // The hold lives inside the try block, so the locks are released when handle leaves it,
        // whether by return or by exception. They are taken before the action runs.
        std::optional<KeyedLocks::Hold> hold;
        if (entry.scope)
            hold.emplace(m_locks, entry.scope(context));
        return reply(entry.run(context), entry.failure_key);
    } catch (const std::exception& error) {
        // The reason is for whoever runs the service; the caller gets the service's own words.
        std::cerr << "localcloud: " << action->first << " failed: " << error.what() << std::endl;
        return reply(refused(500, internal_failure), entry.failure_key);
    }
}
