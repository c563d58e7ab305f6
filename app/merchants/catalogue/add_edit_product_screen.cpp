/*
 * Holds the add-or-edit product form. It loads the signed-in owner's stores, fills the fields from
 * the given product when editing, and tracks which stores the product goes to: either every store
 * or a hand-picked list. The apply-to-all flag and the selection are kept in step. Choosing all
 * fills the selection from the loaded options, and a store load that finishes later fills it
 * again. saveProduct and importCsvProducts each send one backend action, are ignored while busy,
 * and report through notices, a dialog, closeRequested or importResultRequested.
 */
#include "add_edit_product_screen.h"

#include "app_services.h"
#include "file_picker.h"
#include "json_text.h"
#include "product_price.h"
#include "product_row.h"
#include "store_records.h"

#include <firebase/firestore.h>

#include <QFile>

namespace {

// A single filter entry listing the picture extensions the file picker offers.
const QStringList kPictureFilters{
    QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)")};

QString fieldText(const QVariantMap& fields, const QString& key)
{
    // Any value variantAsText cannot turn into text gives an empty string, so a missing field
    // leaves its form box empty.
    return variantAsText(fields.value(key)).value_or(QString());
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

nlohmann::ordered_json idList(const QStringList& ids)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& id : ids)
        list.push_back(utf8(id));
    return list;
}

// The most reported rows skippedLines lists before it counts the rest.
constexpr qint64 kShownSkippedRows = 20;

// "N rows were skipped:" and a line for each reported row, a screenful at most; the rest counted at the end.
QStringList skippedLines(const BackendReply& reply)
{
    const nlohmann::ordered_json& rows = reply.value("skippedRows");
    const nlohmann::ordered_json& count = reply.value("skipped");
    // Only an unsigned count is read; a missing, negative or non-integer count gives 0 and no
    // lines at all.
    const qint64 skipped = count.is_number_unsigned() ? qint64(count.get<quint64>()) : 0;
    if (skipped <= 0)
        return {};
    QStringList lines{skipped == 1 ? QStringLiteral("1 row was skipped:")
                                   : QStringLiteral("%1 rows were skipped:").arg(skipped)};
    qint64 listed = 0;
    if (rows.is_array()) {
        for (const nlohmann::ordered_json& row : rows) {
            // The cap counts only listed rows, so malformed rows do not use up a slot.
            if (listed == kShownSkippedRows)
                break;
            // A row without an unsigned row number is not listed, and so falls into the "and N
            // more" count.
            if (!row.is_object() || !row.contains("row") || !row["row"].is_number_unsigned())
                continue;
            // A reason that is missing or not a string is shown as "not readable".
            const nlohmann::ordered_json& reason = row.contains("reason") ? row["reason"] : nlohmann::ordered_json();
            lines.append(QStringLiteral("Line %1: %2")
                             .arg(row["row"].get<quint64>())
                             .arg(reason.is_string() ? QString::fromStdString(reason.get<std::string>())
                                                     : QStringLiteral("not readable")));
            ++listed;
        }
    }
    // For example, skipped 25 with 30 valid rows lists 20 lines and ends "and 5 more". Skipped 3
    // with only 2 valid rows ends "and 1 more".
    if (skipped > listed)
        lines.append(QStringLiteral("and %1 more").arg(skipped - listed));
    return lines;
}

// A number of the reply in its plain text form, "0" when missing.
QString countText(const nlohmann::ordered_json& value)
{
    return jsonAsText(value).value_or(QStringLiteral("0"));
}

} // namespace

AddEditProductScreenState::AddEditProductScreenState(QObject* parent) : FormState(parent) { }

void AddEditProductScreenState::setProduct(const QVariant& product)
{
    // An invalid or null product clears m_product, which leaves the form without a product to
    // edit.
    if (product.isValid() && !product.isNull())
        m_product = productRowFields(product);
    else
        m_product = QVariant();
    emit productChanged();
}

void AddEditProductScreenState::start()
{
    fetchStores();
    if (editMode())
        fillFromProduct();
}

// An edit starts on the product's own stores, so that saving it unchanged keeps them.
void AddEditProductScreenState::fillFromProduct()
{
    const QVariantMap fields = m_product.toMap();
    m_name = fieldText(fields, QStringLiteral("name"));
    m_price = fieldText(fields, QStringLiteral("price"));
    m_description = fieldText(fields, QStringLiteral("description"));
    m_barcode = fieldText(fields, QStringLiteral("barcode"));
    m_pictureAddress = fieldText(fields, QStringLiteral("imageUrl"));
    // The ids come from the product itself, so a store missing from the loaded options still
    // shows, as an "Unknown" chip.
    m_selection = productStoreIds(fields.value(QStringLiteral("storeIds")));
    // Apply-to-all is off even for a shared-catalogue product, so saving sends the explicit id
    // list.
    m_applyToAll = false;
    emit fieldsChanged();
    emit storesChanged();
    emit pictureChanged();
}

QVariantList AddEditProductScreenState::storeOptions() const
{
    QVariantList options;
    // Options keep query order, each marked selected when its id is in the selection.
    for (const StoreOption& option : m_options) {
        options.append(QVariantMap{{QStringLiteral("id"), option.id},
                                   {QStringLiteral("name"), option.name},
                                   {QStringLiteral("address"), option.address},
                                   {QStringLiteral("selected"), m_selection.contains(option.id)}});
    }
    return options;
}

QVariantList AddEditProductScreenState::selectedStores() const
{
    QVariantList chips;
    // Chips follow selection order, and an id with no loaded option is named "Unknown".
    for (const QString& id : m_selection) {
        const auto option =
            std::find_if(m_options.begin(), m_options.end(), [&](const StoreOption& o) { return o.id == id; });
        chips.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), option != m_options.end() ? option->name : QStringLiteral("Unknown")}});
    }
    return chips;
}

QUrl AddEditProductScreenState::pictureSource() const
{
    if (!m_pickedPicture.isEmpty())
        return m_pickedPicture;
    return productPictureAddress(m_pictureAddress);
}

void AddEditProductScreenState::editPrice(const QString& typed)
{
    // The field holds priceFieldText's form of the typed text, and the signal fires even when
    // nothing changed.
    m_price = priceFieldText(typed);
    emit fieldsChanged();
}

void AddEditProductScreenState::selectEveryStore()
{
    // Replaces the selection with every loaded option and emits nothing; callers signal. Before
    // the stores load this leaves the selection empty, and fetchStores fills it later when
    // apply-to-all is on.
    m_selection.clear();
    for (const StoreOption& option : m_options)
        m_selection.append(option.id);
}

void AddEditProductScreenState::chooseApplyToAll()
{
    m_applyToAll = true;
    selectEveryStore();
    emit storesChanged();
}

void AddEditProductScreenState::chooseIndividualStores()
{
    m_applyToAll = false;
    // Leaving apply-to-all empties the selection rather than leaving every store ticked.
    m_selection.clear();
    emit storesChanged();
}

void AddEditProductScreenState::toggleStore(const QString& storeId)
{
    // removeOne returns false when the id was absent, so one call both ticks and unticks a store.
    if (!m_selection.removeOne(storeId))
        m_selection.append(storeId);
    emit storesChanged();
}

void AddEditProductScreenState::removeStore(const QString& storeId)
{
    m_selection.removeAll(storeId);
    emit storesChanged();
}

void AddEditProductScreenState::fetchStores()
{
    m_storesLoading = true;
    // The loading state and any old problem are signalled before the query, so the view shows
    // loading at once.
    m_storesProblem.reset();
    emit storesChanged();
    const auto fail = [this](const QString& error) {
        m_storesLoading = false;
        m_storesProblem = error;
        emit storesChanged();
    };
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const std::optional<QString> uid = AppServices::instance().signedInUid();
    // Without Firestore or a signed-in user the load fails at once with a message, and no query is
    // run.
    if (!firestore || !uid) {
        fail(QStringLiteral("You are not logged in."));
        return;
    }
    firestore->runQuery(storesOfOwner(*uid), this,
                        onReply(
                            [this, fail](firebase::Result<firebase::QuerySnapshot> result) {
                                if (!result.ok()) {
                                    fail(result.error().message);
                                    return;
                                }
                                // Options are replaced, not merged, so a second fetch does not
                                // duplicate stores.
                                m_options.clear();
                                for (const firebase::DocumentSnapshot& store : result.value().documents) {
                                    m_options.append({store.id(), fieldText(store.data(), QStringLiteral("name")),
                                                      fieldText(store.data(), QStringLiteral("address"))});
                                }
                                m_storesLoading = false;
                                // If apply-to-all was chosen before the stores arrived, the
                                // selection is filled now from the loaded options.
                                if (m_applyToAll)
                                    selectEveryStore();
                                emit storesChanged();
                            },
                            {.line = &m_storeReads}));
}

void AddEditProductScreenState::pickImage()
{
    file_selection::FileSelector* picker = filePicker();
    if (!picker)
        return;
    picker->openFile({QStringLiteral("Choose a product picture"), kPictureFilters},
                     onReply([this](std::optional<QString> path) {
                         if (!path)
                             return;
                         m_pickedPicture = QUrl::fromLocalFile(*path);
                         emit pictureChanged();
                     }));
}

void AddEditProductScreenState::saveProduct()
{
    // A second save while busy() holds is ignored.
    if (busy())
        return;
    const bool update = editMode();
    const QString productId = update ? fieldText(m_product.toMap(), QStringLiteral("id")) : QString();
    // uid falls back to empty text when no one is signed in. productId goes as JSON null on a
    // create, and imageUrl is null on a create and on an edit whose product had no imageUrl field.
    // Apply-to-all sends "ALL" in place of the ids.
    ActionValues values{
        {"uid", utf8(AppServices::instance().signedInUid().value_or(QString()))},
        {"productId", update ? nlohmann::ordered_json(utf8(productId)) : nlohmann::ordered_json()},
        {"name", utf8(m_name.trimmed())},
        {"price", priceFieldValue(m_price)},
        {"description", utf8(m_description.trimmed())},
        {"barcode", utf8(m_barcode.trimmed())},
        {"imageUrl", update && m_product.toMap().contains(QStringLiteral("imageUrl"))
                         ? nlohmann::ordered_json(utf8(m_pictureAddress))
                         : nlohmann::ordered_json()},
        {"storeIds", m_applyToAll ? nlohmann::ordered_json("ALL") : idList(m_selection)},
        {"isSharedCatalogue", m_applyToAll},
    };
    AppServices::instance().backend().send(update ? "update_product" : "create_product", values, this,
                                           onReply(
                                               [this](const BackendReply& reply) {
                                                   // Any reply other than a success keeps the form open
                                                   // with the error; only a success closes it.
                                                   if (!reply.isDone(DoneTest::Success)) {
                                                       tell(Notice::Error,
                                                            QStringLiteral("Error: ") + reply.failureText());
                                                       return;
                                                   }
                                                   tell(Notice::Success, QStringLiteral("Product saved successfully"));
                                                   emit closeRequested();
                                               },
                                               {.busy = true}));
}

void AddEditProductScreenState::importCsvProducts()
{
    if (busy())
        return;
    file_selection::FileSelector* picker = filePicker();
    if (!picker) {
        tell(Notice::Error, QStringLiteral("Import failed: no file picker is available"));
        return;
    }
    // No filters are given for the CSV picker.
    picker->openFile({QStringLiteral("Choose a CSV file of products"), {}},
                     onReply(
                         [this](std::optional<QString> path) {
                             if (!path)
                                 return;
                             // A file that cannot be read has already been reported by
                             // readImportFile, so nothing is sent.
                             if (const std::optional<QByteArray> file = readImportFile(*path))
                                 sendImport(*file);
                         },
                         {.busy = true}));
}

// The whole file, or none after telling why it cannot be sent.
std::optional<QByteArray> AddEditProductScreenState::readImportFile(const QString& path)
{
    QFile file(path);
    QString error;
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        // Reading one byte past the limit also catches devices that report no size.
        bytes = file.read(kImportFileLimit + 1);
        if (file.error() != QFileDevice::NoError)
            error = file.errorString();
        else if (bytes.size() > kImportFileLimit)
            error = QStringLiteral("the file is larger than %1 MB").arg(kImportFileLimit / (1024 * 1024));
    }
    if (error.isEmpty())
        return bytes;
    tell(Notice::Error, QStringLiteral("Import failed: ") + error);
    return std::nullopt;
}

void AddEditProductScreenState::sendImport(const QByteArray& file)
{
    ActionValues values{
        {"uid", utf8(AppServices::instance().signedInUid().value_or(QString()))},
        {"file", file.toBase64().toStdString()},
        {"applyToAllStores", m_applyToAll},
        {"selectedStores", idList(m_selection)},
    };
    AppServices::instance().backend().send(
        "import_csv_products", values, this,
        onReply(
            [this](const BackendReply& reply) {
                if (!reply.isDone(DoneTest::Success)) {
                    // The backend's own refusal reads as it is; only a transport or format fault keeps its kind.
                    // Over the form's buttons, until the owner has read it.
                    tellInDialog(Notice::Error, QStringLiteral("Import Failed"),
                                 reply.isObject() ? reply.textOr("error", QStringLiteral("The import was refused."))
                                                  : reply.failureText());
                    return;
                }
                const nlohmann::ordered_json& stores = reply.value("stores");
                // The store count may come as a number or as text; only 1 or "1" gives the
                // singular, while 3 gives "Applied to 3 stores".
                const bool oneStore = stores == 1 || stores == "1";
                emit importResultRequested(countText(reply.value("imported")) +
                                               QStringLiteral(" products were successfully imported."),
                                           QStringLiteral("Applied to ") + countText(stores) +
                                               (oneStore ? QStringLiteral(" store") : QStringLiteral(" stores")),
                                           skippedLines(reply));
            },
            {.busy = true}));
}
