// The owner's catalogue: single products, the CSV import and deleting one or all products.
#include "base64_text.h"
#include "business_records.h"
#include "clock_text.h"
#include "one_time_codes.h"
#include "product_file.h"
#include "utf8_text.h"

#include <algorithm>

namespace {

// The store ids that a product action names: "ALL" for every store of the owner, or a list of the owner's
// store ids. Empty when the request names a store that the owner does not have.
std::optional<Json> chosen_store_ids(DocumentStore& documents, const std::string& owner, const Json& choice)
{
    // Example for an owner with stores A and B: "ALL" gives [A, B], [A] passes as given, and [A,
    // C] or a non-array such as null is refused. An empty array passes and selects no store.
    const std::vector<std::string> owned = owned_store_ids(documents, owner);
    if (choice == "ALL")
        return Json(owned);
    if (!choice.is_array())
        return std::nullopt;
    for (const Json& id : choice) {
        if (!id.is_string() || std::find(owned.begin(), owned.end(), id.get<std::string>()) == owned.end())
            return std::nullopt;
    }
    return choice;
}

// updatedAt is stamped with the current time here; callers that create a product copy it into
// createdAt so the two match.
Json product_fields(const std::string& owner, const std::string& name, double price, const std::string& description,
                    const std::string& barcode, const std::string& image_url, const Json& store_ids, bool shared)
{
    return {{"ownerId", owner},
            {"name", name},
            {"description", description},
            {"barcode", barcode},
            {"price", price},
            {"imageUrl", image_url},
            {"storeIds", store_ids},
            {"isSharedCatalogue", shared},
            {"updatedAt", timestamp_value(now_ms())}};
}

// One path serves create and update. On update the written fields carry no createdAt, and the
// product must already exist and belong to the uid.
ActionReply save_product(ActionContext& context, bool update)
{
    const Json& body = context.body;
    DocumentStore& documents = context.services.documents;
    const std::string uid = text_field(body, "uid");
    const std::string name = text_field(body, "name");
    const std::optional<double> price = number_field(body, "price");
    if (name.empty())
        return refused(400, "Product name is required");
    // A missing or non-numeric price is refused, and so is a negative one; zero passes.
    if (!price || *price < 0)
        return refused(400, "Invalid price");
    // A body without storeIds gives null, which is not an array, so the product is refused as an
    // unknown store selection.
    const std::optional<Json> store_ids = chosen_store_ids(documents, uid, body.value("storeIds", Json()));
    if (!store_ids)
        return refused(400, "Unknown store selection");

    Json fields = product_fields(uid, name, *price, text_field(body, "description"), text_field(body, "barcode"),
                                 text_field(body, "imageUrl"), *store_ids, is_true(body, "isSharedCatalogue"));
    if (!update) {
        fields["createdAt"] = fields["updatedAt"];
        return done({{"message", "Product created"}, {"productId", documents.add(products, fields)}});
    }
    const std::string product_id = text_field(body, "productId");
    const std::optional<Json> product = product_id.empty() ? std::nullopt : documents.get(products, product_id);
    // A product of another owner gets the same 404 as a missing one.
    if (!product || text_field(*product, "ownerId") != uid)
        return refused(404, "Product not found");
    documents.update(products, product_id, fields);
    return done({{"message", "Product updated"}, {"productId", product_id}});
}

ActionReply delete_product(ActionContext& context)
{
    const std::string product_id = text_field(context.body, "productId");
    const std::optional<Json> product =
        product_id.empty() ? std::nullopt : context.services.documents.get(products, product_id);
    // The owner check compares against the uid in the body, as the update path does.
    if (!product || text_field(*product, "ownerId") != text_field(context.body, "uid"))
        return refused(404, "Product not found");
    context.services.documents.remove(products, product_id);
    return done({{"message", "Product deleted"}});
}

// The products are written in one batch, so a failed import leaves the catalogue as it was and a retry adds no
// copies.
ActionReply import_csv_products(ActionContext& context)
{
    const Json& body = context.body;
    DocumentStore& documents = context.services.documents;
    const std::string uid = text_field(body, "uid");
    // The file comes as Base64 text in the body; a missing "file" field is decoded from an empty
    // string.
    const std::optional<std::string> file = base64_decode(text_field(body, "file"));
    if (!file)
        return refused(400, "The file is not valid Base64");
    // A spreadsheet's plain "CSV" export may be Windows-1252, where "é" is one byte that UTF-8 cannot hold.
    if (!utf8_length(*file))
        return refused(400, "The file is not UTF-8 text. Save it as \"CSV UTF-8\" and import it again.");
    // applyToAllStores wins over selectedStores; when it is set, every product is also marked as
    // shared catalogue.
    const std::optional<Json> store_ids = chosen_store_ids(
        documents, uid, is_true(body, "applyToAllStores") ? Json("ALL") : body.value("selectedStores", Json()));
    if (!store_ids)
        return refused(400, "Unknown store selection");
    // Unlike a single product, an import must name at least one store.
    if (store_ids->empty())
        return refused(400, "Select at least one store");

    const ProductFile read = read_product_file(*file);
    if (read.refusal)
        return refused(400, *read.refusal);
    // When no row is usable, the refusal still carries the skip count and the reported rows.
    if (read.products.empty())
        return refused(400, "No valid products found in the file",
                       {{"skipped", read.skipped}, {"skippedRows", read.skipped_rows}});
    std::vector<Json> new_products;
    for (const ProductRow& row : read.products) {
        Json fields = product_fields(uid, row.name, row.price, row.description, row.barcode, row.image_url, *store_ids,
                                     is_true(body, "applyToAllStores"));
        fields["createdAt"] = fields["updatedAt"];
        new_products.push_back(std::move(fields));
    }
    documents.add_all(products, new_products);
    return done({{"message", "Import complete"},
                 {"imported", new_products.size()},
                 {"stores", store_ids->size()},
                 {"skipped", read.skipped},
                 {"skippedRows", read.skipped_rows}});
}

// Issues a code for the uid under "delete_products", replacing any earlier one; it goes to the
// codes outbox addressed to the account's email.
ActionReply request_delete_token(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    context.services.codes.issue("delete_products", uid, account_email(context.services.documents, uid));
    return done({{"message", "A confirmation code has been sent to your email"}});
}

ActionReply confirm_delete_products(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    // A wrong token counts toward the code's five tries, and a code older than five minutes is
    // refused and dropped.
    if (!context.services.codes.consume("delete_products", uid, text_field(context.body, "token")))
        return refused(400, "Invalid token");
    int deleted = 0;
    // where returns a copied list, so removing products inside the loop does not disturb the
    // iteration.
    for (const Document& product : context.services.documents.where(products, "ownerId", uid)) {
        context.services.documents.remove(products, product.id);
        ++deleted;
    }
    return done({{"message", "All products deleted"}, {"deleted", deleted}});
}

} // namespace

void add_product_actions(ActionTable& table)
{
    // The lambdas fix the update flag, so both action types share save_product.
    table["create_product"] = {[](ActionContext& context) { return save_product(context, false); }, FailureKey::error,
                               "uid"};
    table["update_product"] = {[](ActionContext& context) { return save_product(context, true); }, FailureKey::error,
                               "uid"};
    table["delete_product"] = {delete_product, FailureKey::error, "uid"};
    table["import_csv_products"] = {import_csv_products, FailureKey::error, "uid"};
    // request_delete_token only issues a code and is not in the locked list below.
    table["request_delete_token"] = {request_delete_token, FailureKey::error, "uid"};
    table["confirm_delete_products"] = {confirm_delete_products, FailureKey::error, "uid"};
    // Creating and importing read the owner's stores: they must not interleave with a store's deletion.
    for (const char* type :
         {"create_product", "update_product", "delete_product", "import_csv_products", "confirm_delete_products"})
        table[type].scope = locked_by({{"owner", "uid"}});
}
