// The store details page in the running module against the local stack: the live store and staff,
// the admin store's locked buttons, editing, and deletion with the mailed token.

#include "owner_stage.h"

#include <QJsonArray>
#include <QTest>

// Drives the store details page through an OwnerStage that initTestCase starts once; before each
// test, init clears the scripted cloud replies and the recorded requests, so each test's request
// checks see only its own traffic. Each test adds its own store, opens it over a page for a store
// with id 'beneath' through open(), waits for the live data, and then taps items by object name
// and checks screen texts, recorded request bodies, stored documents and the snack bar. A scripted
// reply answers the next request of its type; without one the local cloud answers by itself.
// Stores persist between tests, so data-driven rows take fresh ids from the m_stores counter.
class StoreDetailsPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsTheStoreAndItsStaff();
    void aStoreWithoutStaffCountsNone();
    void adminStoreCannotBeChanged_data();
    void adminStoreCannotBeChanged();
    void editSavesAndCloses();
    void refusedEditKeepsTheDialog();
    void cancelledSheetsSendNothing();
    void tokenDialogWantsSixCharacters();
    void deletionWithTheMailedToken();
    void deletionFailures_data();
    void deletionFailures();

private:
    void open(const QString& storeId);
    QString snackBarText() const;
    // Taps "Delete" and confirms the sheet.
    void startDeletion();

    // Mutable because snackBarText is const yet reads the popup through the stage.
    mutable OwnerStage m_stage;
    // Numbers the stores of data-driven rows, such as admin-1, admin-2 and admin-3, because stored
    // documents stay between rows and each row needs a store of its own.
    int m_stores = 0;
};

void StoreDetailsPageTest::initTestCase()
{
    // If the stack fails to start, every test is skipped with the stage's error as the reason.
    QVERIFY2(m_stage.start(), qPrintable(m_stage.error()));
}

void StoreDetailsPageTest::init()
{
    // Without this, a scripted reply that an earlier test left unused could answer this test's
    // request, and requests("...")[0] could return an earlier test's body.
    QVERIFY(m_stage.cloud().clearScripts());
    QVERIFY(m_stage.cloud().clearRequests());
}

void StoreDetailsPageTest::open(const QString& storeId)
{
    // Over another store's page, which shows what this one leaves behind when it closes.
    m_stage.harness().showOnly("StoreDetailsPage", QStringLiteral("{storeId: 'beneath'}"));
    m_stage.harness().push("StoreDetailsPage", QStringLiteral("{storeId: '%1'}").arg(storeId));
    // Waits until the pushed page is on top, so later reads do not hit the page for 'beneath'.
    QTRY_COMPARE(m_stage.harness().currentScreen()->property("storeId").toString(), storeId);
}

QString StoreDetailsPageTest::snackBarText() const
{
    QObject* bar = m_stage.popup("noticeSnackBar");
    // Empty when the bar is missing or hidden, so an empty result means no notice is showing,
    // which the tests wait on.
    return bar && bar->property("visible").toBool() ? bar->property("message").toString() : QString();
}

void StoreDetailsPageTest::startDeletion()
{
    // Each deletion path passes through here, so the sheet's title and message are checked every
    // time.
    m_stage.tap("storeDeleteButton");
    QTRY_VERIFY(m_stage.isOpen("confirmSheet"));
    QCOMPARE(m_stage.text("confirmSheetTitle"), QStringLiteral("Delete Store?"));
    QCOMPARE(m_stage.text("confirmSheetMessage"),
             QStringLiteral("A 6-digit confirmation token will be sent to your email before the store is deleted."));
    m_stage.tap("confirmSheetConfirm");
}

void StoreDetailsPageTest::showsTheStoreAndItsStaff()
{
    // addStore returns the id that forms the stored path "stores/<id>".
    const QString store =
        m_stage.addStore("surulere", {{"name", "Surulere"}, {"address", "3 Adeniran Ogunsanya St"}, {"role", "store"}});
    const QString ada = m_stage.addStaff(
        store, "ada", {{"name", "Ada"}, {"email", "ada@shop.test"}, {"role", "manager"}}, std::nullopt);
    const QString ben = m_stage.addStaff(store, "ben", {{"name", "Ben"}, {"email", "ben@shop.test"}}, std::nullopt);
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Surulere"), 10000);
    QCOMPARE(m_stage.text("storeAddress"), QStringLiteral("3 Adeniran Ogunsanya St"));
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("staffCount"), QStringLiteral("2"), 10000);
    // Roles show in capitals, and a staff member without a role shows "UNKNOWN".
    QVERIFY(ModuleHarness::visibleTexts(m_stage.item("staffRow_" + ada)).contains("MANAGER"));
    QVERIFY(ModuleHarness::visibleTexts(m_stage.item("staffRow_" + ben)).contains("UNKNOWN"));
    // A store whose role is not an owner role leaves editing open.
    QVERIFY(m_stage.harness().requireItem("storeEditButton")->isEnabled());

    // The backend's changes show without a tap.
    QVERIFY(m_stage.admin().writeFields(OwnerStage::kProject, "stores/" + store,
                                        {{"name", "Surulere Mall"}, {"ownerId", m_stage.ownerUid()}}));
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Surulere Mall"), 10000);
    QCOMPARE(m_stage.text("storeAddress"), QString());
}

void StoreDetailsPageTest::aStoreWithoutStaffCountsNone()
{
    const QString store = m_stage.addStore("empty", {{"name", "Empty Shop"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Empty Shop"), 10000);
    // The count shows 0 before the first result too: no other count may follow.
    QVERIFY(!QTest::qWaitFor([this] { return m_stage.text("staffCount") != QLatin1String("0"); }, 1500));
    // The staff heading is the last visible text, so no rows and no empty-list text follow it; if
    // "Staff" were missing, lastIndexOf gives -1, mid(0) returns every text and the check fails.
    const QStringList texts = ModuleHarness::visibleTexts(m_stage.harness().currentScreen());
    QCOMPARE(texts.mid(texts.lastIndexOf("Staff") + 1), QStringList());
}

void StoreDetailsPageTest::adminStoreCannotBeChanged_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("owner") << "owner";
    QTest::newRow("Owner") << "Owner";
    QTest::newRow("OWNER") << "OWNER";
}

void StoreDetailsPageTest::adminStoreCannotBeChanged()
{
    QFETCH(QString, role);
    // The ++ runs once per row, so the three capitalisations each get a new store.
    const QString store =
        m_stage.addStore(QStringLiteral("admin-%1").arg(++m_stores), {{"name", "Head Office"}, {"role", role}});
    open(store);
    // The buttons may start enabled until the store's role loads, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!m_stage.harness().requireItem("storeEditButton")->isEnabled(), 10000);
    QVERIFY(!m_stage.harness().requireItem("storeDeleteButton")->isEnabled());
}

void StoreDetailsPageTest::editSavesAndCloses()
{
    const QString store = m_stage.addStore("edit", {{"name", "Old Name"}, {"address", "Old Road"}, {"role", "store"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Old Name"), 10000);
    m_stage.tap("storeEditButton");
    QTRY_VERIFY(m_stage.isOpen("confirmSheet"));
    QCOMPARE(m_stage.text("confirmSheetTitle"), QStringLiteral("Edit Store?"));
    QCOMPARE(m_stage.text("confirmSheetMessage"), QStringLiteral("Update store details"));
    m_stage.tap("confirmSheetConfirm");
    QTRY_VERIFY(m_stage.isOpen("storeEditDialog"));
    QCOMPARE(m_stage.text("storeNameField"), QStringLiteral("Old Name"));
    QCOMPARE(m_stage.text("storeAddressField"), QStringLiteral("Old Road"));
    // The values are padded; the recorded body below holds them trimmed.
    m_stage.harness().requireItem("storeNameField")->setProperty("text", " New Name ");
    m_stage.harness().requireItem("storeAddressField")->setProperty("text", "7 New Road  ");
    m_stage.tap("storeEditSave");
    // The dialog closes only after a successful save, which needs a cloud round trip, hence the
    // long wait.
    QTRY_VERIFY_WITH_TIMEOUT(!m_stage.isShown("storeEditDialog"), 20000);
    // A successful edit shows no notice.
    QCOMPARE(snackBarText(), QString());
    // The body is recorded as text and compared whole, so key order and any extra field would fail
    // it.
    QCOMPARE(m_stage.cloud().requests("edit_store")[0].toObject()["body"].toString(),
             QString(R"({"type":"edit_store","uid":"%1","storeId":"%2","name":"New Name","address":"7 New Road"})")
                 .arg(m_stage.ownerUid(), store));
    QCOMPARE(storedText(m_stage.stored("stores/" + store), "name"), QStringLiteral("New Name"));
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("New Name"), 10000);
    QCOMPARE(m_stage.text("storeAddress"), QStringLiteral("7 New Road"));
}

void StoreDetailsPageTest::refusedEditKeepsTheDialog()
{
    const QString store = m_stage.addStore("refused-edit", {{"name", "Kept"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Kept"), 10000);
    // A 200 reply without success and without an error, which the page shows as "Exception: Update
    // failed".
    QVERIFY(m_stage.cloud().script({{"type", "edit_store"}, {"status", 200}, {"body", R"({"success":false})"}}));
    m_stage.tap("storeEditButton");
    QTRY_VERIFY(m_stage.isOpen("confirmSheet"));
    m_stage.tap("confirmSheetConfirm");
    QTRY_VERIFY(m_stage.isOpen("storeEditDialog"));
    m_stage.harness().requireItem("storeNameField")->setProperty("text", "Typed");
    m_stage.tap("storeEditSave");
    QTRY_COMPARE_WITH_TIMEOUT(snackBarText(), QStringLiteral("Exception: Update failed"), 20000);
    // A refused save keeps the dialog and what was typed in it.
    QVERIFY(m_stage.isShown("storeEditDialog"));
    QCOMPARE(m_stage.text("storeNameField"), QStringLiteral("Typed"));

    // The local cloud's own refusal reads as its error: a store name is required.
    m_stage.harness().requireItem("storeNameField")->setProperty("text", "   ");
    m_stage.tap("storeEditSave");
    QTRY_COMPARE_WITH_TIMEOUT(snackBarText(), QStringLiteral("Exception: Store name is required"), 20000);
    QVERIFY(m_stage.isShown("storeEditDialog"));
    m_stage.tap("storeEditCancel");
    QTRY_VERIFY(!m_stage.isShown("storeEditDialog"));
    // Neither refused save changed the stored name.
    QCOMPARE(storedText(m_stage.stored("stores/" + store), "name"), QStringLiteral("Kept"));
}

void StoreDetailsPageTest::cancelledSheetsSendNothing()
{
    const QString store = m_stage.addStore("cancel", {{"name", "Stays"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Stays"), 10000);
    m_stage.tap("storeDeleteButton");
    QTRY_VERIFY(m_stage.isOpen("confirmSheet"));
    m_stage.tap("confirmSheetCancel");
    QTRY_VERIFY(!m_stage.isShown("confirmSheet"));
    m_stage.tap("storeEditButton");
    QTRY_VERIFY(m_stage.isOpen("confirmSheet"));
    // A tap outside the sheet is no.
    QTest::mouseClick(m_stage.harness().window(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!m_stage.isShown("confirmSheet"));
    // qWaitFor returns false when the second passes without its condition, so this proves no edit
    // dialog opened and no request at all was sent.
    QVERIFY(!QTest::qWaitFor(
        [this] { return m_stage.isShown("storeEditDialog") || !m_stage.cloud().requests().isEmpty(); }, 1000));
}

void StoreDetailsPageTest::tokenDialogWantsSixCharacters()
{
    const QString store = m_stage.addStore("token", {{"name", "Token Shop"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Token Shop"), 10000);
    startDeletion();
    // The token dialog opens only after the token request has been answered.
    QTRY_VERIFY_WITH_TIMEOUT(m_stage.isOpen("tokenDialog"), 20000);
    QCOMPARE(
        m_stage.cloud().requests("request_delete_store_token")[0].toObject()["body"].toString(),
        QString(R"({"type":"request_delete_store_token","uid":"%1","storeId":"%2"})").arg(m_stage.ownerUid(), store));
    QVERIFY(m_stage.harness().requireItem("tokenField")->hasActiveFocus());
    // The hint shows in the empty, focused field.
    QVERIFY(ModuleHarness::visibleTexts(m_stage.item("tokenField")).contains("000000"));

    // Each of these is five characters once trimmed; each gets the same notice and leaves the
    // dialog open.
    for (const char* typed : {"12345", " 12345", "12345 "}) {
        m_stage.harness().requireItem("tokenField")->setProperty("text", typed);
        m_stage.tap("tokenVerify");
        QTRY_COMPARE(snackBarText(), QStringLiteral("Enter the 6-digit token."));
        QVERIFY(m_stage.isShown("tokenDialog"));
    }
    // No more than six characters go in.
    m_stage.harness().requireItem("tokenField")->setProperty("text", QString());
    m_stage.harness().requireItem("tokenField")->forceActiveFocus();
    // Eight typed characters leave the first six, so the field itself limits the length.
    m_stage.type("12345678");
    QCOMPARE(m_stage.text("tokenField"), QStringLiteral("123456"));

    m_stage.tap("tokenCancel");
    QTRY_VERIFY(!m_stage.isShown("tokenDialog"));
    // Cancelling the token dialog sends no confirm request, and the store remains.
    QVERIFY(!QTest::qWaitFor([this] { return !m_stage.cloud().requests("confirm_delete_store").isEmpty(); }, 1000));
    QVERIFY(m_stage.exists("stores/" + store));
}

void StoreDetailsPageTest::deletionWithTheMailedToken()
{
    const QString store = m_stage.addStore("closing", {{"name", "Closing Shop"}, {"role", "store"}});
    // The staff member also gets a merchant_users record, which the checks at the end expect
    // deletion to remove.
    const QString staff = m_stage.addStaff(store, "closing-staff", {{"name", "Uche"}}, QVariantMap{{"role", "staff"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Closing Shop"), 10000);
    // Successful deletion leaves this page, so the push has to be finished first.
    QTRY_VERIFY(m_stage.harness().navigationSettled());
    startDeletion();
    QTRY_VERIFY_WITH_TIMEOUT(m_stage.isOpen("tokenDialog"), 20000);
    QString code;
    // The local cloud keeps each sent mail with a subject and a code; the mail for this store has
    // a subject ending in "/<storeId>", and the last such mail wins.
    for (const QJsonValue mail : m_stage.cloud().outbox()) {
        if (mail["subject"].toString().endsWith("/" + store))
            code = mail["code"].toString();
    }
    // A six-character code proves that a mail for this store was found.
    QCOMPARE(code.size(), 6);
    m_stage.harness().requireItem("tokenField")->setProperty("text", code);
    m_stage.tap("tokenVerify");
    // The page for 'beneath' on top again shows this page has closed.
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.harness().currentScreen()->property("storeId").toString(),
                              QStringLiteral("beneath"), 20000);
    // The local cloud's own reply gives this text without the final period that the "deleted
    // without a message" row expects.
    QTRY_COMPARE(snackBarText(), QStringLiteral("Store deleted successfully"));
    QCOMPARE(m_stage.cloud().requests("confirm_delete_store")[0].toObject()["body"].toString(),
             QString(R"({"type":"confirm_delete_store","uid":"%1","storeId":"%2","token":"%3"})")
                 .arg(m_stage.ownerUid(), store, code));
    // Deletion removes the store, its staff document and the staff member's merchant_users record.
    QVERIFY(!m_stage.exists("stores/" + store));
    QVERIFY(!m_stage.exists(QStringLiteral("stores/%1/staff/%2").arg(store, staff)));
    QVERIFY(!m_stage.exists("merchant_users/" + staff));
}

void StoreDetailsPageTest::deletionFailures_data()
{
    QTest::addColumn<QJsonArray>("scripted"); // replies in order; none: the local cloud's own
    QTest::addColumn<QString>("token"); // typed in the token dialog; empty when it is not reached
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    // Builds a scripted reply: the request type it answers, its status and body text.
    auto reply = [](const char* type, int status, const char* body) {
        return QJsonObject{{"type", type}, {"status", status}, {"body", body}};
    };
    QTest::newRow("token refused without error")
        << QJsonArray{reply("request_delete_store_token", 200, R"({"success":false})")} << ""
        << "Could not send delete token" << false;
    QTest::newRow("token refused with error")
        << QJsonArray{reply("request_delete_store_token", 429, R"({"success":false,"error":"Too many requests"})")}
        << ""
        << "Too many requests" << false;
    // A dropped request gets no reply; its empty message only requires a notice that does not
    // start with "Exception".
    QTest::newRow("token request dropped")
        << QJsonArray{QJsonObject{{"type", "request_delete_store_token"}, {"drop", true}}} << ""
        << "" << false;
    // No script, so the local cloud checks the typed token and refuses it.
    QTest::newRow("wrong token") << QJsonArray{} << "000000"
                                 << "Invalid or expired token" << false;
    QTest::newRow("deletion refused without error")
        << QJsonArray{reply("confirm_delete_store", 200, R"({"success":false})")} << "123456"
        << "Store deletion failed" << false;
    // A non-JSON reply shows the format error with no "Exception:" or "Error:" prefix.
    QTest::newRow("deletion not JSON") << QJsonArray{reply("confirm_delete_store", 500, "Internal error")} << "123456"
                                       << "FormatException: the server's reply is not JSON (status 500)" << false;
    QTest::newRow("deleted without a message")
        << QJsonArray{reply("confirm_delete_store", 200, R"({"success":true})")} << "123456"
        << "Store deleted successfully." << true;
}

void StoreDetailsPageTest::deletionFailures()
{
    QFETCH(QJsonArray, scripted);
    QFETCH(QString, token);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    const QString store = m_stage.addStore(QStringLiteral("failing-%1").arg(++m_stores), {{"name", "Failing Shop"}});
    open(store);
    QTRY_COMPARE_WITH_TIMEOUT(m_stage.text("storeName"), QStringLiteral("Failing Shop"), 10000);
    QTRY_VERIFY(m_stage.harness().navigationSettled());
    // Scripts are queued before deletion starts so they are in place for the first request of
    // their type.
    for (const QJsonValue next : scripted)
        QVERIFY(m_stage.cloud().script(next.toObject()));
    startDeletion();
    // An empty token marks the rows whose token request fails, so the token dialog never opens.
    if (!token.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(m_stage.isOpen("tokenDialog"), 20000);
        m_stage.harness().requireItem("tokenField")->setProperty("text", token);
        m_stage.tap("tokenVerify");
    }
    // Waits for any notice before comparing, because the text appears only after the cloud
    // answers.
    QTRY_VERIFY_WITH_TIMEOUT(!snackBarText().isEmpty(), 20000);
    if (message.isEmpty())
        QVERIFY2(!snackBarText().startsWith("Exception"), qPrintable(snackBarText()));
    else
        QCOMPARE(snackBarText(), message);
    // The token dialog is closed at the end of every row, after a refused confirmation too.
    QTRY_VERIFY(!m_stage.isShown("tokenDialog"));
    // Only a successful deletion leaves the page and shows the page for 'beneath'.
    QCOMPARE(m_stage.harness().currentScreen()->property("storeId").toString(),
             closes ? QStringLiteral("beneath") : store);
}

// Creates a full GUI application, which the page's window needs.
QTEST_MAIN(StoreDetailsPageTest)
#include "store_details_page_test.moc"
