/*
 * Holds the table of backend actions the app sends. Each entry gives a type, the keys its request
 * body carries in wire order, and the test by which its reply counts as done. findBackendAction
 * looks a type up by a linear search over the table. backendActionBody builds a request body from
 * that entry and throws on any set of values that does not match the action's keys exactly.
 */
#include "backend_actions.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

using enum DoneTest;

// Each entry's keys give the body's field order after "type". Types match by their exact text, in
// whichever naming style each one has, as in "createStore" and "edit_store".
const std::array kActions = {
    BackendAction{"device_check", {"uid", "deviceId", "deviceName", "platform"}, Status200AndSuccess},
    BackendAction{"merchant_register",
                  {"storeName", "email", "password", "phone", "contactPerson", "businessDocument"},
                  Status200AndSuccess},
    BackendAction{"validate_token", {"storeId", "token", "staffUid"}, Status200AndSuccess},
    BackendAction{"items_validation",
                  {"storeId", "staffUid", "verificationSessionId", "barcode", "productName"},
                  Status200AndSuccess},
    BackendAction{"complete_items_validation", {"storeId", "staffUid", "verificationSessionId"}, Status200AndSuccess},
    BackendAction{"submitPayout",
                  {"storeId", "storeName", "staffId", "staffName", "staffEmail", "items", "total", "netAmount"},
                  Status200AndSuccess},
    BackendAction{"createStore",
                  {"name", "address", "lat", "lng", "businessHours", "useExistingProducts", "bankDetails"},
                  Status2xx},
    BackendAction{"edit_store", {"uid", "storeId", "name", "address"}, Success},
    BackendAction{"request_delete_store_token", {"uid", "storeId"}, Status200AndSuccess},
    BackendAction{"confirm_delete_store", {"uid", "storeId", "token"}, Status200AndSuccess},
    BackendAction{"request_delete_token", {"uid"}, ReplyIgnored},
    BackendAction{"confirm_delete_products", {"uid", "token"}, Success},
    BackendAction{"delete_product", {"uid", "productId"}, Success},
    BackendAction{
        "create_product",
        {"uid", "productId", "name", "price", "description", "barcode", "imageUrl", "storeIds", "isSharedCatalogue"},
        Success},
    BackendAction{
        "update_product",
        {"uid", "productId", "name", "price", "description", "barcode", "imageUrl", "storeIds", "isSharedCatalogue"},
        Success},
    BackendAction{"import_csv_products", {"uid", "file", "applyToAllStores", "selectedStores"}, Success},
    BackendAction{"createStaff", {"ownerUid", "storeId", "name", "email", "password", "role"}, Status200AndSuccess},
    BackendAction{"delete_staff", {"storeId", "staffId", "uid"}, Success},
    BackendAction{"edit_staff", {"storeId", "staffId", "uid", "name", "role"}, Success},
    BackendAction{"unlock_device", {"requesterUid", "uid", "storeId", "email"}, Success},
    BackendAction{"send_push", {"title", "body"}, Status200AndSuccess},
    BackendAction{"request_delete_account", {"uid"}, ReplyIgnored},
    BackendAction{"delete_account", {"uid", "token"}, Status200AndSuccess},
};

} // namespace

const BackendAction* findBackendAction(std::string_view type)
{
    // The pointer returned points into the static table, so it stays valid for the program's whole
    // run.
    const auto it = std::find_if(kActions.begin(), kActions.end(),
                                 [type](const BackendAction& action) { return action.type == type; });
    return it == kActions.end() ? nullptr : &*it;
}

nlohmann::ordered_json backendActionBody(std::string_view type, const ActionValues& values)
{
    const BackendAction* action = findBackendAction(type);
    // An unknown type throws before any body is built, so no request goes out for it.
    if (!action)
        throw std::invalid_argument("unknown backend action " + std::string(type));
    // Equal counts plus finding every key means the values hold exactly the action's keys. An
    // extra key fails the count, and a duplicate leaves some key missing: with keys
    // {"uid","token"} and values {"uid","uid"}, "token" is not found and the call throws.
    if (values.size() != action->keys.size())
        throw std::invalid_argument("wrong keys for backend action " + std::string(type));

    // The body starts empty so that "type" becomes its first field, since ordered_json keeps
    // insertion order.
    nlohmann::ordered_json body;
    body["type"] = type;
    // Values may come in any order, but the body follows the action's order, so values given as
    // token then uid still go out as uid then token.
    for (const auto key : action->keys) {
        const auto value =
            std::find_if(values.begin(), values.end(), [key](const auto& entry) { return entry.first == key; });
        if (value == values.end())
            throw std::invalid_argument("missing key " + std::string(key) + " for " + std::string(type));
        // Each value is placed as given, without any check of its JSON type.
        body[std::string(key)] = value->second;
    }
    return body;
}
