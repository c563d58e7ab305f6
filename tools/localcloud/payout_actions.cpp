// Payout requests: a payout record with one payout item per purchase that the staff member completed today,
// and the payout CSV that the counter saves.
#include "business_records.h"
#include "clock_text.h"
#include "csv_text.h"

#include <cstdio>

namespace {

// Two decimals with printf rounding, e.g. 12.5 gives "12.50"; snprintf cuts the text at the
// buffer's end rather than writing past it.
std::string money_text(double amount)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// Built from the request's items as sent: a heading row, one numbered row per item, then grand
// total and net rows taken from the caller's figures rather than summed. Qty is cut to a whole
// number in its column, but the row total uses the full value: qty 2.5 at 4.00 shows "2" and
// "10.00". A missing qty or price counts as 0.
std::string payout_csv(const Json& items, double total, double net_amount)
{
    std::string csv = csv_line({"S/N", "Product", "Qty", "Barcode", "Unit Price", "Total"}) + "\n";
    int row = 0;
    for (const Json& item : items) {
        const double qty = number_field(item, "qty").value_or(0);
        const double unit_price = number_field(item, "unitPrice").value_or(0);
        csv += csv_line({std::to_string(++row), text_field(item, "name"), std::to_string(static_cast<long long>(qty)),
                         text_field(item, "barcode"), money_text(unit_price), money_text(qty * unit_price)}) +
               "\n";
    }
    csv += csv_line({"", "GRAND TOTAL", "", "", "", money_text(total)}) + "\n";
    csv += csv_line({"", "NET AMOUNT", "", "", "", money_text(net_amount)}) + "\n";
    return csv;
}

// Checks the body first, then that the store exists and lists the staff id among its staff. It
// then writes a pending payout and its payout items and replies with the CSV. A missing items
// array, total or netAmount gives 400, an unknown store gives 404, and a staff member of another
// store gives 403.
ActionReply submit_payout(ActionContext& context)
{
    const Json& body = context.body;
    DocumentStore& documents = context.services.documents;
    const std::string store_id = text_field(body, "storeId");
    const std::string staff_id = text_field(body, "staffId");
    const std::optional<double> total = number_field(body, "total");
    const std::optional<double> net_amount = number_field(body, "netAmount");
    if (!body.contains("items") || !body["items"].is_array() || !total || !net_amount)
        return refused(400, "Invalid payout request");
    // An empty store id is not looked up and counts as not found.
    const std::optional<Json> store = store_id.empty() ? std::nullopt : documents.get(stores, store_id);
    if (!store)
        return refused(404, "Store not found");
    // Only the store's own staff are paid out for its sales.
    if (staff_id.empty() || !documents.get(staff_of(store_id), staff_id))
        return refused(403, "You are not a staff member of this store");

    // The stored items keep only name, qty and unitPrice; qty and unitPrice are copied as given,
    // and become 0 when the item is not an object or lacks them.
    Json items = Json::array();
    for (const Json& item : body["items"]) {
        items.push_back({{"name", text_field(item, "name")},
                         {"qty", item.is_object() ? item.value("qty", Json(0)) : Json(0)},
                         {"unitPrice", item.is_object() ? item.value("unitPrice", Json(0)) : Json(0)}});
    }
    const std::int64_t now = now_ms();
    // The store's bank details are copied into the payout as they stand now, or an empty object
    // when the store has none.
    const std::string payout_id =
        documents.add("payouts", {{"staffId", staff_id},
                                  {"storeId", store_id},
                                  {"createdAt", timestamp_value(now)},
                                  {"status", "pending"},
                                  {"total", *total},
                                  {"netAmount", *net_amount},
                                  {"bankDetails", store->value("bankDetails", Json::object())},
                                  {"items", items},
                                  {"name", text_field(body, "staffName")},
                                  {"email", text_field(body, "staffEmail")}});

    // Only purchases by this staff member with status "used" and a usedAt at or after local
    // midnight are linked; e.g. one used at 23:59 yesterday, or one without a readable usedAt, is
    // left out. The purchases themselves are not changed here, so another payout on the same day
    // links them again.
    const std::int64_t today = start_of_local_day_ms(now);
    for (const Document& purchase : documents.where(purchases_of(store_id), "staffId", staff_id)) {
        const std::optional<std::int64_t> used_at = timestamp_ms(purchase.fields.value("usedAt", Json()));
        if (text_field(purchase.fields, "status") != "used" || !used_at || *used_at < today)
            continue;
        documents.add("payout_items", {{"storeId", store_id},
                                       {"payoutId", payout_id},
                                       {"token", text_field(purchase.fields, "token")},
                                       {"amount", number_field(purchase.fields, "amount").value_or(0)},
                                       {"netAmount", number_field(purchase.fields, "netAmount").value_or(0)}});
    }

    // The file name uses the compact UTC time, while "today" above is the local day.
    return done({{"message", "Payout submitted"},
                 {"payoutId", payout_id},
                 {"csvContent", payout_csv(body["items"], *total, *net_amount)},
                 {"csvFileName", "payout_" + store_id + "_" + compact_utc(now) + ".csv"}});
}

} // namespace

void add_payout_actions(ActionTable& table)
{
    table["submitPayout"] = {submit_payout, FailureKey::error, "staffId"};
}
