/*
 * Backs the catalogue screen. Two live database queries, one for the signed-in owner's products
 * and one for their stores, feed LiveListModels that turn each document into a card map, and one
 * search text drives a LiveListFilter over each model. Each store result also rebuilds a table of
 * store names that product cards read, and then remakes every product row. Edits and deletions go
 * to the backend, and each reply becomes a notice or a signal asking QML to open a dialog.
 * Deleting a store takes two calls: one requests a mailed token and the next confirms with it.
 */
#include "store_products_screen.h"

#include "app_services.h"
#include "backend_reply.h"
#include "json_text.h"
#include "product_price.h"
#include "product_row.h"
#include "store_records.h"

#include <firebase/firestore.h>

#include <algorithm>

namespace {

// A missing field, or one that variantAsText gives no text for, reads as the empty string.
QString fieldText(const QVariantMap& row, const QString& key)
{
    return variantAsText(row.value(key)).value_or(QString());
}

// The search: the search text found in one of these fields, lower-cased.
LiveListFilter::Match searchIn(QStringList fields)
{
    // The field list is moved into the matcher so the matcher keeps its own copy. Only the field
    // text is lowered here; the search argument is used as LiveListFilter passes it.
    return [fields = std::move(fields)](const firebase::DocumentSnapshot& document, const QString& search) {
        return std::any_of(fields.begin(), fields.end(), [&](const QString& field) {
            return fieldText(document.data(), field).toLower().contains(search);
        });
    };
}

QVariantMap rowMap(const firebase::DocumentSnapshot& document)
{
    // The document id is added under "id" so the form can tell which product it edits. A stored
    // field named "id" would be overwritten by it.
    QVariantMap row = document.data();
    row.insert(QStringLiteral("id"), document.id());
    return row;
}

QVariantMap storeCard(const firebase::DocumentSnapshot& store)
{
    // A store with no usable name shows an empty name on its card, but "this store" as its
    // deleteName.
    const std::optional<QString> name = variantAsText(store.value(QStringLiteral("name")));
    return {
        {QStringLiteral("id"), store.id()},
        {QStringLiteral("name"), name.value_or(QString())},
        {QStringLiteral("address"), fieldText(store.data(), QStringLiteral("address"))},
        {QStringLiteral("admin"), isAdminStoreRole(store.value(QStringLiteral("role")))},
        {QStringLiteral("deleteName"), name.value_or(QStringLiteral("this store"))},
    };
}

// Backend parameters are std::string, and toStdString gives UTF-8.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// A failure as the store deletion shows it: the reply's "error" or the fallback, else the
// transport's or the decoder's own description.
QString storeDeletionFailure(const BackendReply& reply, const QString& fallback)
{
    if (!reply.arrived() || !reply.isObject())
        return reply.failureText();
    return reply.hasText("error") ? reply.text("error") : fallback;
}

} // namespace

// The product card function captures this because cards read m_storeNames, while store cards need
// no state. Each role list names the keys its card maps supply.
StoreProductsScreenState::StoreProductsScreenState(QObject* parent)
    : ScreenState(parent)
    , m_products(new LiveListModel(
          {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("priceText"), QStringLiteral("storeNames"),
           QStringLiteral("pictureUrl")},
          [this](const firebase::DocumentSnapshot& product) { return productCard(product); }, this))
    , m_stores(new LiveListModel({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("address"),
                                  QStringLiteral("admin"), QStringLiteral("deleteName")},
                                 storeCard, this))
    , m_productSearch(new LiveListFilter(m_products,
                                         searchIn({QStringLiteral("name"), QStringLiteral("description"),
                                                   QStringLiteral("barcode"), QStringLiteral("price")}),
                                         this))
    , m_storeSearch(new LiveListFilter(m_stores, searchIn({QStringLiteral("name"), QStringLiteral("address")}), this))
{
    // Either model's loaded change raises the single listsChanged signal behind both
    // productsLoaded and storesLoaded.
    connect(m_products, &LiveListModel::loadedChanged, this, &StoreProductsScreenState::listsChanged);
    connect(m_stores, &LiveListModel::loadedChanged, this, &StoreProductsScreenState::listsChanged);
}

StoreProductsScreenState::~StoreProductsScreenState() = default;

void StoreProductsScreenState::start()
{
    listen();
}

void StoreProductsScreenState::listen()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const std::optional<QString> uid = AppServices::instance().signedInUid();
    // Without a database or a signed-in user no query is listened to, and both lists keep whatever
    // they already hold.
    if (!firestore || !uid)
        return;
    // An error shows the progress indicator until the next result.
    m_productListener =
        firestore->listenToQuery(productsOfOwner(*uid), [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (result.ok())
                m_products->apply(result.value());
            else
                m_products->clear();
        });
    // Store results go through takeStores rather than straight to the model, because product cards
    // depend on store names.
    m_storeListener =
        firestore->listenToQuery(storesOfOwner(*uid), [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (result.ok())
                takeStores(result.value());
            else
                m_stores->clear();
        });
}

// Product cards name their stores from every store of the latest result, searched or not.
void StoreProductsScreenState::takeStores(const firebase::QuerySnapshot& result)
{
    m_stores->apply(result);
    m_storeNames.clear();
    for (const firebase::DocumentSnapshot& document : result.documents)
        m_storeNames.insert(document.id(), fieldText(document.data(), QStringLiteral("name")));
    // All product rows are rebuilt after the names change, so cards already shown pick up renamed
    // or newly arrived stores.
    m_products->remakeRows();
}

QVariantMap StoreProductsScreenState::productCard(const firebase::DocumentSnapshot& product) const
{
    const QVariantMap& row = product.data();
    QStringList storeNames;
    for (const QString& id : productStoreIds(row.value(QStringLiteral("storeIds"))))
        storeNames.append(m_storeNames.value(id, QStringLiteral("Store")));
    // The price is the naira sign followed by cardPriceText, so a missing or non-numeric price
    // shows as "₦0".
    return {
        {QStringLiteral("id"), product.id()},
        {QStringLiteral("name"), fieldText(row, QStringLiteral("name"))},
        {QStringLiteral("priceText"), QStringLiteral("₦") + cardPriceText(row.value(QStringLiteral("price")))},
        {QStringLiteral("storeNames"), storeNames},
        {QStringLiteral("pictureUrl"), productPictureAddress(row.value(QStringLiteral("imageUrl"))).toString()},
    };
}

void StoreProductsScreenState::setSearchText(const QString& text)
{
    // Unchanged text returns early, so neither filter reruns and no signal fires. Otherwise both
    // filters get the same text.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_productSearch->setSearchText(text);
    m_storeSearch->setSearchText(text);
    emit searchTextChanged();
}

void StoreProductsScreenState::openProductForm(const QString& productId)
{
    QVariantMap properties;
    // Only the model's current documents are searched. An empty id, or an id that is no longer
    // listed, adds no "product" property, so the form opens for a new product.
    for (const firebase::DocumentSnapshot& document : m_products->documents()) {
        if (!productId.isEmpty() && document.id() == productId)
            properties.insert(QStringLiteral("product"), QVariant::fromValue(ProductRow{rowMap(document)}));
    }
    emit screenRequested(QStringLiteral("AddEditProductScreen"), properties);
}

// Nothing else reports a failed deletion: the confirmation dialog has closed by then.
void StoreProductsScreenState::deleteProduct(const QString& productId)
{
    // A missing sign-in sends an empty uid rather than stopping here. Only a reply that is not a
    // success is reported, prefixed with what failed.
    AppServices::instance().backend().send(
        "delete_product",
        {{"uid", utf8(AppServices::instance().signedInUid().value_or(QString()))}, {"productId", utf8(productId)}},
        this, [this](const BackendReply& reply) {
            if (!reply.isDone(DoneTest::Success))
                tell(Notice::Error, QStringLiteral("Could not delete the product: ") + reply.failureText());
        });
}

void StoreProductsScreenState::editStore(const QString& storeId, const QString& name, const QString& address)
{
    AppServices::instance().backend().send("edit_store",
                                           {{"uid", utf8(AppServices::instance().signedInUid().value_or(QString()))},
                                            {"storeId", utf8(storeId)},
                                            {"name", utf8(name.trimmed())},
                                            {"address", utf8(address.trimmed())}},
                                           this, [this](const BackendReply& reply) {
                                               // On failure no close is requested and only the
                                               // error is told. On success the dialog is asked to
                                               // close before the notice appears.
                                               if (!reply.isDone(DoneTest::Success)) {
                                                   tell(Notice::Error, reply.failureText());
                                                   return;
                                               }
                                               emit editStoreDialogCloseRequested();
                                               tell(Notice::Success, QStringLiteral("Store updated"));
                                           });
}

void StoreProductsScreenState::deleteStore(const QString& storeId, const QString& name)
{
    const std::optional<QString> uid = AppServices::instance().signedInUid();
    // Both store deletion steps stop here with a notice when nobody is signed in, unlike the
    // product deletions, which send an empty uid.
    if (!uid) {
        tell(Notice::Error, QStringLiteral("You are not logged in."));
        return;
    }
    AppServices::instance().backend().send(
        "request_delete_store_token", {{"uid", utf8(*uid)}, {"storeId", utf8(storeId)}}, this,
        [this, storeId, name](const BackendReply& reply) {
            // Only a 200 status together with success opens the token dialog. The store's id and
            // name travel with the signal so the confirm step can use them.
            if (reply.isDone(DoneTest::Status200AndSuccess))
                emit storeTokenRequested(storeId, name);
            else
                tell(Notice::Error,
                     storeDeletionFailure(reply, QStringLiteral("Could not send delete confirmation token.")));
        });
}

QString StoreProductsScreenState::acceptedStoreToken(const QString& entered)
{
    QString token = entered.trimmed();
    // Only the length is checked. " 123456 " and "abc123" both pass, while "12345" gets a warning
    // and an empty result.
    if (token.size() == 6)
        return token;
    tell(Notice::Warning, QStringLiteral("Enter the 6-digit token."));
    return {};
}

void StoreProductsScreenState::confirmDeleteStore(const QString& storeId, const QString& token)
{
    const std::optional<QString> uid = AppServices::instance().signedInUid();
    if (!uid) {
        tell(Notice::Error, QStringLiteral("You are not logged in."));
        return;
    }
    AppServices::instance().backend().send(
        "confirm_delete_store", {{"uid", utf8(*uid)}, {"storeId", utf8(storeId)}, {"token", utf8(token)}}, this,
        [this](const BackendReply& reply) {
            if (!reply.isDone(DoneTest::Status200AndSuccess)) {
                tell(Notice::Error, storeDeletionFailure(reply, QStringLiteral("Store deletion failed.")));
                return;
            }
            // Counts are read from the reply as text, and a missing one reads as "0", giving for
            // instance "Store deleted. 3 products removed. 0 shared products preserved."
            const auto count = [&](const char* key) {
                return jsonAsText(reply.value(key)).value_or(QStringLiteral("0"));
            };
            tell(Notice::Success, QStringLiteral("Store deleted. ") + count("deletedProducts") +
                                      QStringLiteral(" products removed. ") + count("updatedProducts") +
                                      QStringLiteral(" shared products preserved."));
        });
}

// Any answer opens the token entry and no answer ends the flow, except a refusal: nothing was
// mailed then (a sign-in the backend no longer accepts, say), so it is shown instead.
void StoreProductsScreenState::requestDeleteToken()
{
    AppServices::instance().backend().send(
        "request_delete_token", {{"uid", utf8(AppServices::instance().signedInUid().value_or(QString()))}}, this,
        [this](const BackendReply& reply) {
            if (!reply.arrived())
                return;
            // A 403 reply, say, shows its "error" text or the fallback. A 200 emits
            // productsTokenRequested whatever the body says.
            if (reply.status >= 400)
                tell(Notice::Error, reply.hasText("error")
                                        ? reply.text("error")
                                        : QStringLiteral("Could not send delete confirmation token."));
            else
                emit productsTokenRequested();
        });
}

void StoreProductsScreenState::confirmDeleteProducts(const QString& token)
{
    AppServices::instance().backend().send(
        "confirm_delete_products",
        {{"uid", utf8(AppServices::instance().signedInUid().value_or(QString()))}, {"token", utf8(token.trimmed())}},
        this, [this](const BackendReply& reply) {
            // A failed reply that is not an object, such as a transport failure, produces no
            // notice. An object without "error" is shown as "Invalid token".
            if (reply.isDone(DoneTest::Success))
                tell(Notice::Success, QStringLiteral("All products deleted successfully"));
            else if (reply.isObject())
                tell(Notice::Error, reply.hasText("error") ? reply.text("error") : QStringLiteral("Invalid token"));
        });
}
