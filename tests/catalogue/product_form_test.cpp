// The product form in the running module, as the demo owner: new and edited products reach the
// backend and become real product records; refusals and failures keep the form; the import sends
// the chosen file and shows the reply's counts.

#include "add_edit_product_screen.h"
#include "owner_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {

// The ids the form selects, in this order, when applying to all stores.
const QStringList kAllStores{"store-hq", "store-ikeja", "store-lekki"};

// A non-array gives an empty list, and a non-string element becomes an empty string.
QStringList texts(const QJsonValue& list)
{
    QStringList result;
    for (const QJsonValue value : list.toArray())
        result.append(value.toString());
    return result;
}

} // namespace

// initTestCase runs once, and init before each test, so every test begins from the demo data with
// a picker that has no answer and no recorded requests.
class ProductFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newProductGoesToTheChosenStores();
    void applyToAllSendsAllAndSharesTheProduct();
    void editKeepsTheProductsOwnStores();
    void refusalsKeepTheFormAsEntered_data();
    void refusalsKeepTheFormAsEntered();
    void importSendsTheFileAndCreatesItsProducts();
    void importShowsTheRepliesCounts_data();
    void importShowsTheRepliesCounts();
    void cancelledPickerSendsNothing();
    void oversizedFileIsRefusedBeforeSending();
    void pickedPictureShowsAtOnce_data();
    void pickedPictureShowsAtOnce();

private:
    // The list, then its add button (or a product card's edit button) opens the form.
    void openForm(const QString& productName = {});
    void type(const QString& field, const QString& text);
    // Null when the current screen holds no form state, such as on the product list.
    [[nodiscard]] AddEditProductScreenState* form() const;
    void waitForStores();
    // Parsed as ordered JSON so a test can check the key order of the sent body.
    nlohmann::ordered_json lastBody(const QString& type);
    QString writeFile(const QString& name, const QByteArray& bytes);

    OwnerSession m_session;
    QTemporaryDir m_files;
};

void ProductFormTest::initTestCase()
{
    // A failure here stops every test in the class from running.
    QVERIFY2(m_session.start(), "the demo owner could not be signed in on the local stack");
}

void ProductFormTest::init()
{
    QVERIFY(m_session.resetData());
    // With no answer set, the picker replies nullopt, the same as a cancelled dialog.
    m_session.picker().answer.reset();
    m_session.picker().requests.clear();
}

AddEditProductScreenState* ProductFormTest::form() const
{
    return m_session.harness().currentScreen()->findChild<AddEditProductScreenState*>();
}

void ProductFormTest::openForm(const QString& productName)
{
    QVERIFY(m_session.showOnly("StoreProductsScreen"));
    ModuleHarness& harness = m_session.harness();
    // An empty name opens the add form; otherwise the product's stored id locates its card,
    // "productCard_<id>", and that card's edit button.
    if (productName.isEmpty()) {
        harness.click(m_session.item("addProductButton"));
    } else {
        const QString id = m_session.product(productName)["id"].toString();
        // The list fills in asynchronously, so the card may not exist yet.
        QTRY_VERIFY(m_session.item("productCard_" + id));
        QQuickItem* card = m_session.item("productCard_" + id);
        harness.click(card->findChild<QQuickItem*>("editProductButton"));
    }
    QTRY_COMPARE(harness.currentScreen()->objectName(), QStringLiteral("AddEditProductScreen"));
    QTRY_VERIFY(harness.navigationSettled());
}

// Replaces the field's text rather than appending to it.
void ProductFormTest::type(const QString& field, const QString& text)
{
    m_session.clearField(field);
    m_session.typeText(text);
}

void ProductFormTest::waitForStores()
{
    // Stores load asynchronously; up to 10 s, and then the load must not have reported a problem.
    QTRY_VERIFY_WITH_TIMEOUT(!form()->storesLoading(), 10000);
    QVERIFY(!form()->hasStoresProblem());
}

nlohmann::ordered_json ProductFormTest::lastBody(const QString& type)
{
    const QJsonArray requests = m_session.cloud().requests(type);
    if (requests.isEmpty())
        return {};
    // Null when no such request was recorded; with exceptions off, a body that is not JSON gives a
    // discarded value instead of throwing.
    return nlohmann::ordered_json::parse(requests.last()["body"].toString().toStdString(), nullptr, false);
}

QString ProductFormTest::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(m_files.filePath(name));
    // An empty path on an open failure or a short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

void ProductFormTest::newProductGoesToTheChosenStores()
{
    openForm();
    QCOMPARE(m_session.item("titleText")->property("text").toString(), QStringLiteral("Add Product"));
    waitForStores();
    // Apply to all is on at first, with every store selected.
    QCOMPARE(form()->storeSelection(), kAllStores);

    // Leaving apply-to-all empties the selection before any tile is picked.
    m_session.click(m_session.item("individualStoresRadio"));
    QTRY_VERIFY(form()->storeSelection().isEmpty());
    QTRY_VERIFY(m_session.isShown("storeTile_store-lekki"));
    m_session.click(m_session.item("storeTile_store-lekki"));
    m_session.click(m_session.item("storeTile_store-ikeja"));
    // The selection keeps click order: lekki first, then ikeja.
    QCOMPARE(form()->storeSelection(), (QStringList{"store-lekki", "store-ikeja"}));

    // The spaces around the name and barcode are typed on purpose; the stored record is looked up
    // by the trimmed name, and the trimmed barcode is expected.
    type("nameField", "  Garri 2kg ");
    type("priceField", "1234567");
    // The field groups thousands as typed, yet the body sends the plain number 1234567.0.
    QCOMPARE(m_session.item("priceField")->property("text").toString(), QStringLiteral("1,234,567"));
    type("descriptionField", "Yellow garri");
    type("barcodeField", " 6150000000999 ");
    m_session.saveShot("product-form-new");
    m_session.click(m_session.item("saveButton"));

    QTRY_COMPARE_WITH_TIMEOUT(m_session.harness().currentScreen()->objectName(), QStringLiteral("StoreProductsScreen"),
                              10000);
    QTRY_COMPARE(m_session.snackBarText(), QStringLiteral("Product saved successfully"));

    const nlohmann::ordered_json body = lastBody("create_product");
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // An ordered_json keeps the body's key order, so this checks both the key names and their
    // order.
    QCOMPARE(keys, (std::vector<std::string>{"type", "uid", "productId", "name", "price", "description", "barcode",
                                             "imageUrl", "storeIds", "isSharedCatalogue"}));
    // A new product has no id yet, and no picture was picked, so both go as null.
    QVERIFY(body["productId"].is_null());
    QVERIFY(body["imageUrl"].is_null());
    // A whole price is still sent as a floating-point number.
    QVERIFY(body["price"].is_number_float());
    QCOMPARE(body["price"].get<double>(), 1234567.0);
    QVERIFY(body["uid"] == OwnerSession::kOwnerUid);

    const QJsonObject stored = m_session.product("Garri 2kg");
    QVERIFY2(!stored.isEmpty(), "no product record was created");
    QCOMPARE(stored["price"].toDouble(), 1234567.0);
    QCOMPARE(stored["description"].toString(), QStringLiteral("Yellow garri"));
    QCOMPARE(stored["barcode"].toString(), QStringLiteral("6150000000999"));
    QCOMPARE(texts(stored["storeIds"]), (QStringList{"store-lekki", "store-ikeja"}));
    QCOMPARE(stored["isSharedCatalogue"].toBool(), false);
}

// Apply-to-all is left on: the body sends the string "ALL" and marks the product shared, while the
// stored record lists every store id.
void ProductFormTest::applyToAllSendsAllAndSharesTheProduct()
{
    openForm();
    waitForStores();
    type("nameField", "Palm Oil 1L");
    type("priceField", "12.5");
    // A price below a thousand shows as typed, with no grouping.
    QCOMPARE(m_session.item("priceField")->property("text").toString(), QStringLiteral("12.5"));
    m_session.click(m_session.item("saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.harness().currentScreen()->objectName(), QStringLiteral("StoreProductsScreen"),
                              10000);

    const nlohmann::ordered_json body = lastBody("create_product");
    QVERIFY(body["storeIds"] == "ALL");
    QVERIFY(body["isSharedCatalogue"] == true);
    const QJsonObject stored = m_session.product("Palm Oil 1L");
    QCOMPARE(stored["price"].toDouble(), 12.5);
    QCOMPARE(texts(stored["storeIds"]), kAllStores);
}

void ProductFormTest::editKeepsTheProductsOwnStores()
{
    // The demo product whose id is prod-eggs.
    openForm("Eggs (crate of 30)");
    QCOMPARE(m_session.item("titleText")->property("text").toString(), QStringLiteral("Edit Product"));
    // A whole price shows without grouping until it is changed.
    QCOMPARE(m_session.item("priceField")->property("text").toString(), QStringLiteral("4800"));
    QCOMPARE(m_session.item("barcodeField")->property("text").toString(), QStringLiteral("6151234500096"));
    QVERIFY(!form()->applyToAll());
    // The product's own store is shown before the stores finish loading, and the second check
    // shows that loading does not reset it to all stores.
    QCOMPARE(form()->storeSelection(), QStringList{"store-ikeja"});
    waitForStores();
    QCOMPARE(form()->storeSelection(), QStringList{"store-ikeja"});
    m_session.saveShot("product-form-edit");

    type("nameField", "Eggs (crate of 30, large)");
    m_session.click(m_session.item("saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.harness().currentScreen()->objectName(), QStringLiteral("StoreProductsScreen"),
                              10000);

    const nlohmann::ordered_json body = lastBody("update_product");
    QVERIFY(body["productId"] == "prod-eggs");
    // An update sends an empty string for a missing picture, whereas a create sends null.
    QVERIFY(body["imageUrl"] == "");
    QCOMPARE(body["price"].get<double>(), 4800.0);
    const QJsonObject stored = m_session.product("Eggs (crate of 30, large)");
    QCOMPARE(stored["id"].toString(), QStringLiteral("prod-eggs"));
    QCOMPARE(texts(stored["storeIds"]), QStringList{"store-ikeja"});
    // The rename changes the same record, so nothing is left under the old name.
    QVERIFY(m_session.product("Eggs (crate of 30)").isEmpty());
}

void ProductFormTest::refusalsKeepTheFormAsEntered_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("message");

    // A scripted reply: the HTTP status plus the raw body text.
    const auto reply = [](int status, const char* body) { return QJsonObject{{"status", status}, {"body", body}}; };
    QTest::newRow("refusal with error") << reply(200, R"({"success":false,"error":"Duplicate barcode"})")
                                        << "Error: Exception: Duplicate barcode";
    QTest::newRow("refusal without error") << reply(400, R"({"success":false})") << "Error: Exception";
    QTest::newRow("not JSON") << reply(200, "<html>busy</html>") << "Error: FormatException";
    // A dropped request yields only the "Error: " prefix, and the test matches with startsWith.
    QTest::newRow("dropped") << QJsonObject{{"drop", true}} << "Error: ";
    // The backend's own check, unscripted: a product needs a name.
    QTest::newRow("backend refuses an empty name") << QJsonObject() << "Error: Exception: Product name is required";
}

void ProductFormTest::refusalsKeepTheFormAsEntered()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, message);
    // An empty reply row means nothing is scripted, and the name is left blank so the backend's
    // own check refuses it.
    const bool named = !reply.isEmpty();
    if (named) {
        // The type ties the scripted reply to create_product requests.
        reply.insert("type", "create_product");
        QVERIFY(m_session.cloud().script(reply));
    }
    openForm();
    waitForStores();
    if (named)
        type("nameField", "Kept Name");
    type("priceField", "2500");
    // Counted before saving, to show afterwards that no record was added.
    const int before = m_session.productCount();
    m_session.click(m_session.item("saveButton"));

    QTRY_VERIFY_WITH_TIMEOUT(m_session.snackBarText().startsWith(message), 10000);
    QTRY_VERIFY(!form()->busy());
    QCOMPARE(m_session.harness().currentScreen()->objectName(), QStringLiteral("AddEditProductScreen"));
    QCOMPARE(m_session.item("nameField")->property("text").toString(), named ? QStringLiteral("Kept Name") : QString());
    // The price stays as entered, grouped as 2,500.
    QCOMPARE(m_session.item("priceField")->property("text").toString(), QStringLiteral("2,500"));
    QCOMPARE(m_session.productCount(), before);
}

void ProductFormTest::importSendsTheFileAndCreatesItsProducts()
{
    const QByteArray csv = "\xEF\xBB\xBFName,Price,Description,Barcode\r\n"
                           "\"Semovita, 1kg\",\"1,800\",\"Says \"\"fine\"\"\",6150000001001\r\n"
                           ",500,no name,1\r\n"
                           "Beans 1kg,cheap,,2\r\n"
                           "Honey 500ml,3200.50,,6150000001002\r\n";
    // Set before the click, so the picker answers with this file.
    m_session.picker().answer = writeFile("products.csv", csv);
    openForm();
    waitForStores();
    m_session.click(m_session.item("importButton"));

    QObject* dialog = m_session.harness().findObject("importDialog");
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), 10000);
    QCOMPARE(m_session.item("importedText")->property("text").toString(),
             QStringLiteral("2 products were successfully imported."));
    // Three stores because apply-to-all is on and the demo data has three.
    QCOMPARE(m_session.item("importStoresText")->property("text").toString(), QStringLiteral("Applied to 3 stores"));
    QCOMPARE(m_session.item("importSkippedText")->property("text").toString(),
             QStringLiteral("2 rows were skipped:\nLine 3: name is missing\nLine 4: price is not a number"));
    QVERIFY(!form()->busy());
    m_session.saveShot("import-complete");
    // A stray click beside it leaves the result on screen: a popup starts closing as the click
    // reaches it, and is no longer fully open from then on.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QTest::mouseClick(m_session.harness().window(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(dialog->property("opened").toBool());

    const nlohmann::ordered_json body = lastBody("import_csv_products");
    // The whole file goes in the body as base64 of the exact bytes written.
    QCOMPARE(QByteArray::fromStdString(body["file"].get<std::string>()), csv.toBase64());
    QVERIFY(body["applyToAllStores"] == true);
    // With apply-to-all on, every store id is still listed.
    QVERIFY(body["selectedStores"] == nlohmann::ordered_json({"store-hq", "store-ikeja", "store-lekki"}));
    QCOMPARE(m_session.product("Semovita, 1kg")["price"].toDouble(), 1800.0);
    QCOMPARE(m_session.product("Semovita, 1kg")["description"].toString(), QStringLiteral("Says \"fine\""));
    QCOMPARE(m_session.product("Honey 500ml")["price"].toDouble(), 3200.5);
    // The skipped rows create nothing.
    QVERIFY(m_session.product("Beans 1kg").isEmpty());

    m_session.click(m_session.item("importDoneButton"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Closing the result leaves the user on the form.
    QCOMPARE(m_session.harness().currentScreen()->objectName(), QStringLiteral("AddEditProductScreen"));
}

void ProductFormTest::importShowsTheRepliesCounts_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("imported");
    QTest::addColumn<QString>("stores");
    QTest::addColumn<QString>("message");

    // One store uses the singular "store".
    QTest::newRow("one store") << R"({"success":true,"imported":5,"stores":1})"
                               << "5 products were successfully imported."
                               << "Applied to 1 store"
                               << "";
    // Missing counts show as 0.
    QTest::newRow("no counts") << R"({"success":true})"
                               << "0 products were successfully imported."
                               << "Applied to 0 stores"
                               << "";
    QTest::newRow("refusal") << R"({"success":false,"error":"The file needs the columns name and price"})"
                             << ""
                             << ""
                             << "The file needs the columns name and price";
    // With no error given, a fixed fallback message is shown.
    QTest::newRow("refusal without error") << R"({"success":false})"
                                           << ""
                                           << ""
                                           << "The import was refused.";
}

void ProductFormTest::importShowsTheRepliesCounts()
{
    QFETCH(QString, body);
    QFETCH(QString, imported);
    QFETCH(QString, stores);
    QFETCH(QString, message);
    // Every import request gets this status-200 reply, whatever the file holds.
    QVERIFY(m_session.cloud().script({{"type", "import_csv_products"}, {"status", 200}, {"body", body}}));
    m_session.picker().answer = writeFile("any.csv", "name,price\nx,1\n");
    openForm();
    m_session.click(m_session.item("importButton"));

    if (message.isEmpty()) {
        QObject* dialog = m_session.harness().findObject("importDialog");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), 10000);
        QCOMPARE(m_session.item("importedText")->property("text").toString(), imported);
        QCOMPARE(m_session.item("importStoresText")->property("text").toString(), stores);
        m_session.click(m_session.item("importDoneButton"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
    } else {
        // A refusal stays in a dialog over the form until closed.
        // The shell makes the dialog for the notice, and it goes once closed.
        QPointer<QObject> dialog;
        // The lookup runs again on each poll, until the dialog exists and has finished opening.
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = m_session.harness().findObject("noticeDialog")) && dialog->property("opened").toBool(), 10000);
        QCOMPARE(dialog->property("heading").toString(), QStringLiteral("Import Failed"));
        QCOMPARE(dialog->property("message").toString(), message);
        // Return answers the notice and closes it.
        QTest::keyClick(m_session.harness().window(), Qt::Key_Return);
        QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
    }
    // In every row, the form's busy state ends.
    QTRY_VERIFY(!form()->busy());
}

// No answer is set, so the picker replies as if cancelled.
void ProductFormTest::cancelledPickerSendsNothing()
{
    openForm();
    m_session.click(m_session.item("importButton"));
    QTRY_COMPARE(m_session.picker().requests.size(), 1);
    // The import picker is asked with no name filters.
    QVERIFY(m_session.picker().requests.first().nameFilters.isEmpty());
    QTRY_VERIFY(!form()->busy());
    // Waits 300 ms and expects no import request.
    QVERIFY(!QTest::qWaitFor([this] { return !m_session.cloud().requests("import_csv_products").isEmpty(); }, 300));
}

// The whole file goes into one request: one too large is refused before it is read whole.
void ProductFormTest::oversizedFileIsRefusedBeforeSending()
{
    QFile big(m_files.filePath("huge.csv"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Extends the file to one byte over the limit without writing its content.
    QVERIFY(big.resize(AddEditProductScreenState::kImportFileLimit + 1));
    big.close();
    m_session.picker().answer = big.fileName();
    openForm();
    m_session.click(m_session.item("importButton"));
    QTRY_COMPARE(m_session.snackBarText(), QStringLiteral("Import failed: the file is larger than 25 MB"));
    QVERIFY(!form()->busy());

    // A path that does not exist makes reading fail with some other "Import failed: " message.
    m_session.picker().answer = m_files.filePath("missing.csv");
    m_session.click(m_session.item("importButton"));
    QTRY_VERIFY(m_session.snackBarText().startsWith("Import failed: ") &&
                m_session.snackBarText() != QStringLiteral("Import failed: the file is larger than 25 MB"));
    // Neither failure sends an import request.
    QCOMPARE(m_session.cloud().requests("import_csv_products").size(), 0);
}

// Runs once with a mouse click and once with the Enter key.
void ProductFormTest::pickedPictureShowsAtOnce_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("click") << false;
    QTest::newRow("Enter") << true;
}

void ProductFormTest::pickedPictureShowsAtOnce()
{
    QFETCH(bool, byKeyboard);
    // A small 8×8 picture, saved as a real PNG for the picker to return.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = m_files.filePath("picture.png");
    QVERIFY(image.save(path));
    m_session.picker().answer = path;
    openForm();
    if (byKeyboard) {
        // Tab focus, as keyboard navigation would give it, before Enter opens the picker.
        m_session.item("pictureArea")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_session.harness().window(), Qt::Key_Return);
    } else {
        m_session.click(m_session.item("pictureArea"));
    }
    // The picked file is shown through its local file URL.
    QTRY_COMPARE(form()->pictureSource(), QUrl::fromLocalFile(path));
    // The picture request's first filter includes webp files.
    QVERIFY(m_session.picker().requests.first().nameFilters.first().contains("*.webp"));
    // The preview item becomes visible.
    QTRY_VERIFY(m_session.isShown("picture"));
}

QTEST_MAIN(ProductFormTest)
#include "product_form_test.moc"
