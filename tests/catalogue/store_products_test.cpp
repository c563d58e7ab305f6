// The product and store lists in the running module, as the demo owner: the lists follow the
// database, one search filters both, and deletions and edits go through the backend (the
// mailed codes read from the local cloud's outbox).

#include "backend_reply.h"
#include "list_view_probe.h"
#include "owner_session.h"
#include "store_products_screen.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>

// UI tests of the store and product lists, run against the local cloud as the demo owner. Each
// test starts from reset demo data: 10 products and 3 stores.
class StoreProductsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsShowTheOwnersProductsAndStores();
    void searchFiltersBothLists_data();
    void searchFiltersBothLists();
    void liveChangesKeepTheListsPlace();
    void deleteOneProduct();
    void editStoreChangesTheRecord();
    void editStoreRefusalKeepsTheDialog();
    void deleteStoreWithTheMailedToken();
    void storeDeletionFailures_data();
    void storeDeletionFailures();
    void deleteAllProductsWithTheMailedToken();
    void refusedProductsTokenRequestSaysSo_data();
    void refusedProductsTokenRequestSaysSo();

private:
    // The state object of the screen that is currently shown; the other helpers read its product
    // and store filters.
    [[nodiscard]] StoreProductsScreenState* lists() const;
    void showStoresTab();
    [[nodiscard]] QStringList shownCards(const QString& listName) const;
    // Writes the owner's product p-<n>, named as told (a product of another owner when owner is).
    void writeItem(int n, const QString& name, const QString& owner = OwnerSession::kOwnerUid);
    [[nodiscard]] QQuickItem* button(const QString& card, const QString& name) const;
    // How many codes for that purpose the outbox holds.
    qsizetype mailedCodes(const QString& purpose);
    // Waits until a code for that purpose beyond the first `before` is mailed and returns the newest;
    // the backend may write it after the dialog has opened.
    QString awaitNewCode(const QString& purpose, qsizetype before);
    void typeInto(const QString& field, const QString& text);
    // Opens the deletion of that store and answers its first dialog.
    void startStoreDeletion(const QString& storeId);
    [[nodiscard]] bool dialogShown(const QString& name) const;
    [[nodiscard]] QStringList dialogTexts(const QString& name) const;

    // One session for the whole run. initTestCase signs in once, and init resets the data and
    // screen before every test.
    OwnerSession m_session;
};

void StoreProductsTest::initTestCase()
{
    // A failing initTestCase makes Qt Test skip every test function after it.
    QVERIFY2(m_session.start(), "the demo owner could not be signed in on the local stack");
}

void StoreProductsTest::init()
{
    // resetData restores the demo records, so a deletion in one test does not leak into the next.
    QVERIFY(m_session.resetData());
    QVERIFY(m_session.showOnly("StoreProductsScreen"));
    // Waits up to 10 s until both lists have their first data, so every test starts from loaded
    // rows.
    QTRY_VERIFY_WITH_TIMEOUT(lists()->productsLoaded() && lists()->storesLoaded(), 10000);
}

StoreProductsScreenState* StoreProductsTest::lists() const
{
    return m_session.harness().currentScreen()->findChild<StoreProductsScreenState*>();
}

void StoreProductsTest::showStoresTab()
{
    m_session.click(m_session.item("storesTab"));
    // The tab switch is animated; poll until the store list is visible.
    QTRY_VERIFY(m_session.isShown("storeList"));
}

// The ids of the rows the list holds, in order; the view makes cards only for those in sight.
QStringList StoreProductsTest::shownCards(const QString& listName) const
{
    QStringList ids;
    // Any name other than "productList" reads the store filter.
    const LiveListFilter* rows = listName == QLatin1String("productList") ? lists()->products() : lists()->stores();
    for (int row = 0; row < rows->count(); ++row)
        ids.append(rows->get(row).value("id").toString());
    QQuickItem* list = m_session.item(listName);
    // Returns the ids only when the view is visible and its count matches the filter's row count.
    // Otherwise it returns {"not shown"}, which equals no expected list, so QTRY_COMPARE keeps
    // polling. For example, if a search has filtered the rows to 1 while the view still counts 10,
    // the result is {"not shown"}.
    return list && list->isVisible() && list->property("count").toInt() == ids.size() ? ids : QStringList{"not shown"};
}

// Waits for the card: the live list makes its cards a moment after its rows arrive.
QQuickItem* StoreProductsTest::button(const QString& card, const QString& name) const
{
    QQuickItem* found = nullptr;
    // Polls for up to 10 s and returns null if the card or its button never appears.
    [[maybe_unused]] const bool made = QTest::qWaitFor(
        [&] {
            QQuickItem* shown = m_session.item(card);
            found = shown ? shown->findChild<QQuickItem*>(name) : nullptr;
            return found != nullptr;
        },
        10000);
    return found;
}

qsizetype StoreProductsTest::mailedCodes(const QString& purpose)
{
    const QJsonArray outbox = m_session.cloud().outbox();
    // Counts the outbox mails whose "purpose" equals the given one, codes that were already there
    // included.
    return std::count_if(outbox.begin(), outbox.end(),
                         [&](const QJsonValue& mail) { return mail["purpose"] == purpose; });
}

QString StoreProductsTest::awaitNewCode(const QString& purpose, qsizetype before)
{
    // Returns an empty string on timeout, so the caller's check for a six-character code fails.
    if (!QTest::qWaitFor([&] { return mailedCodes(purpose) > before; }, 10000))
        return {};
    QString code;
    // The last matching mail in the outbox wins and is taken as the newest code.
    for (const QJsonValue mail : m_session.cloud().outbox()) {
        if (mail["purpose"].toString() == purpose)
            code = mail["code"].toString();
    }
    return code;
}

void StoreProductsTest::typeInto(const QString& field, const QString& text)
{
    // Clears the field first, so the typed text replaces its content instead of being appended.
    m_session.clearField(field);
    m_session.typeText(text);
}

bool StoreProductsTest::dialogShown(const QString& name) const
{
    QObject* dialog = m_session.harness().findObject(name);
    // Opacity must be exactly 1, so a dialog that is still fading in or out counts as not shown
    // and the QTRY waits span the transition.
    return dialog && dialog->property("visible").toBool() && dialog->property("opacity").toReal() == 1.0;
}

QStringList StoreProductsTest::dialogTexts(const QString& name) const
{
    QObject* dialog = m_session.harness().findObject(name);
    // Only texts visible inside the dialog's content item are read.
    return dialog ? ModuleHarness::visibleTexts(dialog->property("contentItem").value<QQuickItem*>()) : QStringList();
}

void StoreProductsTest::startStoreDeletion(const QString& storeId)
{
    showStoresTab();
    m_session.click(button("storeCard_" + storeId, "deleteStoreButton"));
    QTRY_VERIFY(dialogShown("deleteStoreDialog"));
    // Only the shared name prefix is checked; both stores this helper is used with start with it.
    QVERIFY(dialogTexts("deleteStoreDialog").first().startsWith("Are you sure you want to delete \"Adunni Provisions"));
    // Continuing asks the backend to mail a delete_store code.
    m_session.click(m_session.item("continueDeleteStoreButton"));
}

void StoreProductsTest::listsShowTheOwnersProductsAndStores()
{
    // The ten demo products, with prod-bread first.
    QTRY_COMPARE(shownCards("productList").size(), 10);
    QCOMPARE(shownCards("productList").first(), QStringLiteral("prod-bread"));
    const QStringList riceTexts = ModuleHarness::visibleTexts(m_session.item("productCard_prod-rice"));
    // The rice price 8500 shows with the naira sign and comma grouping. On failure, the message
    // lists the card's texts joined by '|'.
    QVERIFY2(riceTexts.contains("₦8,500"), qPrintable(riceTexts.join('|')));
    // A product card names every store it belongs to.
    QVERIFY(riceTexts.contains("Adunni Provisions Ikeja"));
    QVERIFY(riceTexts.contains("Adunni Provisions Lekki"));
    m_session.saveShot("products");

    showStoresTab();
    // The stores show in the order hq, ikeja, lekki.
    QCOMPARE(shownCards("storeList"), (QStringList{"store-hq", "store-ikeja", "store-lekki"}));
    QVERIFY(ModuleHarness::visibleTexts(m_session.item("storeCard_store-hq")).contains("ADMIN"));
    QVERIFY(!ModuleHarness::visibleTexts(m_session.item("storeCard_store-ikeja")).contains("ADMIN"));
    // The ADMIN store's edit and delete buttons are disabled, while another store's delete button
    // is enabled.
    QVERIFY(!button("storeCard_store-hq", "editStoreButton")->isEnabled());
    QVERIFY(!button("storeCard_store-hq", "deleteStoreButton")->isEnabled());
    QVERIFY(button("storeCard_store-lekki", "deleteStoreButton")->isEnabled());
    m_session.saveShot("stores");

    // A record changed behind the screen's back shows without any step of the user.
    QJsonObject milk = m_session.product("Milk");
    // The id is the document path, not a field. storeIds is dropped so the rewritten record
    // belongs to no store, and the card loses its store names (checked at the end of this test).
    milk.remove("id");
    milk.remove("storeIds");
    // The card should show 1234.5 as "₦1,234.5", by the card price rule.
    milk["price"] = 1234.5;
    QVERIFY(m_session.cloud().writeDocument("products/prod-milk", milk));
    // Back to the products tab so the milk card is in view.
    m_session.click(m_session.item("productsTab"));
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::visibleTexts(m_session.item("productCard_prod-milk")).contains("₦1,234.5"),
                             10000);
    QVERIFY(!ModuleHarness::visibleTexts(m_session.item("productCard_prod-milk")).contains("Adunni Provisions Ikeja"));
}

void StoreProductsTest::searchFiltersBothLists_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("stores");

    // The search ignores case and also matches the description, barcode, and unformatted price.
    // Because of that, "8,500" matches nothing, even though the card shows "₦8,500".
    QTest::newRow("capitals") << "MILK" << QStringList{"prod-milk"} << QStringList{};
    QTest::newRow("description") << "tin" << QStringList{"prod-milk", "prod-tomato"} << QStringList{};
    QTest::newRow("barcode") << "4500096" << QStringList{"prod-eggs"} << QStringList{};
    QTest::newRow("plain price") << "8500" << QStringList{"prod-rice"} << QStringList{};
    QTest::newRow("grouped price finds nothing") << "8,500" << QStringList{} << QStringList{};
    // Stores are matched on their address as well as their name.
    QTest::newRow("store address") << "Allen" << QStringList{} << QStringList{"store-ikeja"};
    // "lekki" matches only the store; products are not matched by the names of their stores.
    QTest::newRow("both lists") << "lekki" << QStringList{} << QStringList{"store-lekki"};
    // The search text is not trimmed, so a trailing space finds no "milk " anywhere.
    QTest::newRow("not trimmed") << "milk " << QStringList{} << QStringList{};
}

void StoreProductsTest::searchFiltersBothLists()
{
    QFETCH(QString, search);
    QFETCH(QStringList, products);
    QFETCH(QStringList, stores);
    // Sets the text property directly, without typing.
    m_session.item("searchField")->setProperty("text", search);
    QTRY_COMPARE(shownCards("productList"), products);
    // The empty-state text shows exactly when the filtered list is empty, and likewise for stores.
    QCOMPARE(ModuleHarness::visibleTexts(m_session.harness().currentScreen()).contains("No products found"),
             products.isEmpty());
    showStoresTab();
    QTRY_COMPARE(shownCards("storeList"), stores);
    QCOMPARE(ModuleHarness::visibleTexts(m_session.harness().currentScreen()).contains("No stores found"),
             stores.isEmpty());
}

void StoreProductsTest::writeItem(int n, const QString& name, const QString& owner)
{
    // Every written product is in store-hq and costs 100 + n.
    const QJsonObject fields{{"ownerId", owner},
                             {"name", name},
                             {"description", ""},
                             {"barcode", ""},
                             {"price", 100 + n},
                             {"imageUrl", ""},
                             {"storeIds", QJsonArray{"store-hq"}}};
    // The id is zero-padded to two digits: n = 5 gives "products/p-05". Since '-' sorts before
    // 'r', every "p-NN" sorts ahead of the "prod-" ids.
    QVERIFY(m_session.cloud().writeDocument(QStringLiteral("products/p-%1").arg(n, 2, 10, QChar(u'0')), fields));
}

// A list that changes while the owner reads it keeps its place: what changes out of sight moves
// nothing, a row in sight changes where it stands, a row that goes leaves the rows above it be,
// and a search stays applied.
void StoreProductsTest::liveChangesKeepTheListsPlace()
{
    // 80 more products, ahead of the demo's in the list (by id).
    for (int n = 0; n < 80; ++n)
        writeItem(n, QStringLiteral("Item %1").arg(n, 2, 10, QChar(u'0')));
    // 80 written products plus the 10 demo ones make 90; writes may land slowly, hence the 20 s
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(lists()->products()->count(), 90, 20000);
    ListViewProbe list(m_session.item("productList"));
    QVERIFY(list.isValid());
    // Row 20 (p-20) becomes the first visible row. Its delegate, its y, the next row's y and the
    // scroll offset are all recorded for later comparison.
    list.scrollTo(20);
    QTRY_COMPARE(list.firstVisibleRow(), 20);
    QQuickItem* top = list.rowItem(20);
    QQuickItem* second = list.rowItem(21);
    QVERIFY(top && second);
    QCOMPARE(top->objectName(), QStringLiteral("productCard_p-20"));
    const qreal scrolled = list.contentY();
    const qreal topY = top->y();
    const qreal secondY = second->y();
    // Checks that the view has not moved: the same first row, the same delegate object, the same
    // contentY, and the same y for the top row.
    const auto placeKept = [&] {
        QCOMPARE(list.firstVisibleRow(), 20);
        QCOMPARE(list.rowItem(20), top);
        QCOMPARE(list.contentY(), scrolled);
        QCOMPARE(top->y(), topY);
    };

    // Row 79 is far below sight, so changing it must move nothing.
    writeItem(79, QStringLiteral("Item 79 changed"));
    QTRY_COMPARE_WITH_TIMEOUT(lists()->products()->get(79).value("name").toString(), QStringLiteral("Item 79 changed"),
                              10000);
    placeKept();

    // Row 21 is in sight. Its existing delegate shows the new name, and no new delegate is
    // created.
    writeItem(21, QStringLiteral("Item 21 changed"));
    QTRY_VERIFY_WITH_TIMEOUT(ModuleHarness::visibleTexts(second).contains("Item 21 changed"), 10000);
    QCOMPARE(list.rowItem(21), second);
    placeKept();

    // Rewriting p-22 under another owner removes it from this owner's list, leaving 89 rows. p-23
    // moves up to row 22, while rows 20 and 21 keep their delegates and positions.
    writeItem(22, QStringLiteral("Item 22"), QStringLiteral("another-owner"));
    QTRY_COMPARE_WITH_TIMEOUT(lists()->products()->count(), 89, 10000);
    QTRY_COMPARE(list.rowItem(22)->objectName(), QStringLiteral("productCard_p-23"));
    QCOMPARE(list.rowItem(21), second);
    QCOMPARE(second->y(), secondY);
    placeKept();

    // "item 3" matches "Item 30" to "Item 39", ignoring case.
    m_session.item("searchField")->setProperty("text", "item 3");
    const QStringList found{"p-30", "p-31", "p-32", "p-33", "p-34", "p-35", "p-36", "p-37", "p-38", "p-39"};
    QTRY_COMPARE(shownCards("productList"), found);
    // p-35 still matches after its rename, p-36 no longer does, and the new p-80 ("Item 3 again")
    // matches and sorts last by id, all while the search stays applied.
    writeItem(35, QStringLiteral("Item 35 changed"));
    writeItem(36, QStringLiteral("Other"));
    writeItem(80, QStringLiteral("Item 3 again"));
    QTRY_COMPARE_WITH_TIMEOUT(
        shownCards("productList"),
        (QStringList{"p-30", "p-31", "p-32", "p-33", "p-34", "p-35", "p-37", "p-38", "p-39", "p-80"}), 10000);
    QVERIFY(ModuleHarness::visibleTexts(m_session.item("productCard_p-35")).contains("Item 35 changed"));
}

void StoreProductsTest::deleteOneProduct()
{
    // Waits for the card, which the live list creates after its rows arrive.
    QTRY_VERIFY(m_session.item("productCard_prod-milk"));
    m_session.click(button("productCard_prod-milk", "deleteProductButton"));
    QTRY_VERIFY(dialogShown("deleteProductDialog"));
    QVERIFY(dialogTexts("deleteProductDialog").contains("Delete Milk permanently?"));
    m_session.click("confirmDeleteProductButton");
    QTRY_VERIFY_WITH_TIMEOUT(!shownCards("productList").contains("prod-milk"), 10000);
    QVERIFY(m_session.product("Milk").isEmpty());
    // The 10 demo products minus Milk leave 9.
    QCOMPARE(m_session.productCount(), 9);
}

void StoreProductsTest::editStoreChangesTheRecord()
{
    showStoresTab();
    m_session.click(button("storeCard_store-lekki", "editStoreButton"));
    QTRY_VERIFY(dialogShown("editStoreDialog"));
    QCOMPARE(m_session.item("storeNameField")->property("text").toString(), QStringLiteral("Adunni Provisions Lekki"));
    // The fields open filled, and still say what they hold.
    const QStringList shown = dialogTexts("editStoreDialog");
    // A filled field still shows its label.
    QVERIFY2(shown.contains("Store Name") && shown.contains("Address"), qPrintable(shown.join("|")));
    // The surrounding spaces are dropped: the record is found below under the trimmed name.
    typeInto("storeNameField", "  Adunni Lekki Phase 1 ");
    typeInto("storeAddressField", "7 Admiralty Way");
    m_session.click(m_session.item("saveStoreButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(), QStringLiteral("Store updated"), 10000);
    QTRY_VERIFY(!dialogShown("editStoreDialog"));
    QCOMPARE(m_session.store("Adunni Lekki Phase 1")["address"].toString(), QStringLiteral("7 Admiralty Way"));
    QTRY_VERIFY_WITH_TIMEOUT(
        ModuleHarness::visibleTexts(m_session.item("storeCard_store-lekki")).contains("Adunni Lekki Phase 1"), 10000);
}

void StoreProductsTest::editStoreRefusalKeepsTheDialog()
{
    // Makes the local cloud answer the next edit_store call with 403 and no error text. The
    // generic "Exception" message is expected, the dialog stays open, and the store is unchanged.
    QVERIFY(m_session.cloud().script({{"type", "edit_store"}, {"status", 403}, {"body", R"({"success":false})"}}));
    showStoresTab();
    m_session.click(button("storeCard_store-ikeja", "editStoreButton"));
    QTRY_VERIFY(dialogShown("editStoreDialog"));
    m_session.click(m_session.item("saveStoreButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(), QStringLiteral("Exception"), 10000);
    QVERIFY(dialogShown("editStoreDialog"));
    QVERIFY(!m_session.store("Adunni Provisions Ikeja").isEmpty());
}

void StoreProductsTest::deleteStoreWithTheMailedToken()
{
    // Counted before the request, so a code mailed in an earlier test is not taken.
    const qsizetype before = mailedCodes("delete_store");
    startStoreDeletion("store-lekki");
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown("storeTokenDialog"), 10000);
    const QString code = awaitNewCode("delete_store", before);
    QCOMPARE(code.size(), 6);

    // The empty field, focused, shows its hint; typing hides it.
    QTRY_VERIFY(m_session.item("storeTokenField")->hasActiveFocus());
    // The placeholder "000000" shows while the field is empty.
    QVERIFY(ModuleHarness::visibleTexts(m_session.item("storeTokenField")).contains("000000"));
    // Only the length counts, after trimming; the dialog stays open until it is right.
    typeInto("storeTokenField", code.left(5) + " ");
    QVERIFY(!ModuleHarness::visibleTexts(m_session.item("storeTokenField")).contains("000000"));
    m_session.click(m_session.item("verifyStoreTokenButton"));
    QTRY_COMPARE(m_session.snackBarText(), QStringLiteral("Enter the 6-digit token."));
    QVERIFY(dialogShown("storeTokenDialog"));
    m_session.saveShot("store-token");
    // Eight characters are typed, but the field keeps only the first six.
    typeInto("storeTokenField", code + "99");
    QCOMPARE(m_session.item("storeTokenField")->property("text").toString(), code);
    m_session.click(m_session.item("verifyStoreTokenButton"));

    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(),
                              QStringLiteral("Store deleted. 1 products removed. 8 shared products preserved."), 10000);
    QVERIFY(m_session.store("Adunni Provisions Lekki").isEmpty());
    QVERIFY(m_session.product("Detergent 900g").isEmpty());
    QCOMPARE(m_session.product("Milk")["storeIds"].toArray(), (QJsonArray{"store-hq", "store-ikeja"}));
    QTRY_VERIFY_WITH_TIMEOUT(!shownCards("storeList").contains("store-lekki"), 10000);
}

void StoreProductsTest::storeDeletionFailures_data()
{
    QTest::addColumn<QJsonObject>("tokenRequestReply");
    QTest::addColumn<QJsonObject>("confirmReply");
    QTest::addColumn<QString>("message");

    // Builds one scripted backend reply: the call type, its HTTP status, and its raw body.
    const auto reply = [](const char* type, int status, const char* body) {
        return QJsonObject{{"type", type}, {"status", status}, {"body", body}};
    };
    // An empty object means nothing is scripted, so the local backend answers by itself.
    const QJsonObject none;
    QTest::newRow("token refused with error")
        << reply("request_delete_store_token", 429, R"({"success":false,"error":"Too many requests"})") << none
        << "Too many requests";
    QTest::newRow("token refused without error") << reply("request_delete_store_token", 200, R"({"success":false})")
                                                 << none << "Could not send delete confirmation token.";
    // Only status 200 with success true counts; a 202 fails even with success true.
    QTest::newRow("token success but not 200") << reply("request_delete_store_token", 202, R"({"success":true})")
                                               << none << "Could not send delete confirmation token.";
    // Nothing is scripted, so "ABCDEF" reaches the backend and is refused with the backend's own
    // message.
    QTest::newRow("wrong token, the backend's own refusal") << none << none << "Invalid or expired token";
    QTest::newRow("confirm refused without error")
        << none << reply("confirm_delete_store", 200, R"({"success":false})") << "Store deletion failed.";
    // Missing counts are shown as 0.
    QTest::newRow("done without counts") << none << reply("confirm_delete_store", 200, R"({"success":true})")
                                         << "Store deleted. 0 products removed. 0 shared products preserved.";
}

void StoreProductsTest::storeDeletionFailures()
{
    QFETCH(QJsonObject, tokenRequestReply);
    QFETCH(QJsonObject, confirmReply);
    QFETCH(QString, message);
    // Only the replies a row provides are scripted.
    if (!tokenRequestReply.isEmpty())
        QVERIFY(m_session.cloud().script(tokenRequestReply));
    if (!confirmReply.isEmpty())
        QVERIFY(m_session.cloud().script(confirmReply));
    startStoreDeletion("store-ikeja");
    // The token dialog opens only when the token request has not been scripted to fail.
    if (tokenRequestReply.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(dialogShown("storeTokenDialog"), 10000);
        // Typed once it has opened, as an owner reads it first.
        QTRY_VERIFY(m_session.harness().findObject("storeTokenDialog")->property("opened").toBool());
        QTRY_VERIFY(m_session.item("storeTokenField")->hasActiveFocus());
        typeInto("storeTokenField", "ABCDEF");
        QCOMPARE(m_session.item("storeTokenField")->property("text").toString(), QStringLiteral("ABCDEF"));
        m_session.click(m_session.item("verifyStoreTokenButton"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(), message, 10000);
    // The dialog may still be closing when the snack bar shows.
    QTRY_VERIFY(!dialogShown("storeTokenDialog"));
    // When the confirm reply is scripted, the store's fate is not checked; otherwise the store
    // must remain.
    if (confirmReply.isEmpty())
        QVERIFY(!m_session.store("Adunni Provisions Ikeja").isEmpty());
}

void StoreProductsTest::deleteAllProductsWithTheMailedToken()
{
    m_session.click(m_session.item("deleteAllButton"));
    QTRY_VERIFY(dialogShown("deleteAllDialog"));
    m_session.saveShot("delete-all");
    // Counted after the first dialog opens but before continuing, since continuing triggers the
    // mail.
    const qsizetype before = mailedCodes("delete_products");
    m_session.click(m_session.item("continueDeleteAllButton"));
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown("tokenInputDialog"), 10000);
    const QString code = awaitNewCode("delete_products", before);
    QCOMPARE(code.size(), 6);

    // An empty entry is sent as it is, and refused.
    m_session.click(m_session.item("verifyProductsTokenButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(), QStringLiteral("Invalid token"), 10000);
    QCOMPARE(m_session.productCount(), 10);
    QVERIFY(m_session.cloud().requestBodies("confirm_delete_products").last().contains(R"("token":"")"));
    QTRY_VERIFY(!m_session.harness().findObject("tokenInputDialog")->property("visible").toBool());

    m_session.click(m_session.item("deleteAllButton"));
    QTRY_VERIFY(dialogShown("deleteAllDialog"));
    m_session.click(m_session.item("continueDeleteAllButton"));
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown("tokenInputDialog"), 10000);
    // The second attempt mails a second code, beyond before + 1. Typed with spaces around it, it
    // is still accepted.
    typeInto("productsTokenField", " " + awaitNewCode("delete_products", before + 1) + " ");
    m_session.click(m_session.item("verifyProductsTokenButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(), QStringLiteral("All products deleted successfully"), 10000);
    QCOMPARE(m_session.productCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        ModuleHarness::visibleTexts(m_session.harness().currentScreen()).contains("No products found"), 10000);
}

// Nothing was mailed: no token is asked for, the refusal is shown.
void StoreProductsTest::refusedProductsTokenRequestSaysSo_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("sign-in not accepted")
        << 401 << R"({"success":false,"error":"Unauthorized"})" << BackendReply::signInAgainText();
    // A non-JSON body falls back to the generic message.
    QTest::newRow("refused without error") << 500 << "<html>"
                                           << "Could not send delete confirmation token.";
}

void StoreProductsTest::refusedProductsTokenRequestSaysSo()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, message);
    // A refused session is refused again after the client renews the ID token.
    for (int sent = 0; sent < (status == 401 ? 2 : 1); ++sent)
        QVERIFY(m_session.cloud().script({{"type", "request_delete_token"}, {"status", status}, {"body", body}}));
    m_session.click(m_session.item("deleteAllButton"));
    QTRY_VERIFY(dialogShown("deleteAllDialog"));
    m_session.click(m_session.item("continueDeleteAllButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.snackBarText(), message, 10000);
    // The token dialog never opens, and no product is deleted.
    QVERIFY(!dialogShown("tokenInputDialog"));
    QCOMPARE(m_session.productCount(), 10);
}

QTEST_MAIN(StoreProductsTest)
#include "store_products_test.moc"
