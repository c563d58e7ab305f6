// The owner console's state against the local stack: the owner's records read from the
// Firestore emulator, the tiles' targets, and the push request and account deletion through the
// local cloud, with the replies that go wrong.

#include "counter_stack.h"
#include "merchant_dashboard.h"
#include "module_session.h"

#include <firebase/auth.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

// One password for every owner these tests create; accountDeletion signs in with it again to show
// the account is gone.
const QString kPassword = QStringLiteral("owner-pass-1");

// Reads one column from the rows a list filter lets through, in display order.
QStringList column(const LiveListFilter* rows, const char* key)
{
    QStringList values;
    for (int row = 0; row < rows->count(); ++row)
        values.append(rows->get(row).value(QLatin1String(key)).toString());
    return values;
}

} // namespace

// Runs against one stack started in initTestCase; each test makes its own owner under a random
// prefix, so records left by earlier tests belong to other owners and stay out of its figures.
class OwnerDashboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ownRecordFiguresAndLists();
    void ownerWithoutOwnRecord();
    void searchFiltersBothModesAndStaysAcrossThem();
    void storesFollowTheDatabase();
    void staffReadFailure();
    void controlsOpenTheirTargets_data();
    void controlsOpenTheirTargets();
    void navigationOpensSheetsEveryTime();
    void pushOutcomes_data();
    void pushOutcomes();
    void chatSupportPage();
    void accountDeletion();
    void accountDeletionRefusals_data();
    void accountDeletionRefusals();
    void codeRequestWithoutReplyEndsSilently();
    void logoutSignsOut();

private:
    // A new owner with an account, signed in; the own store record only when asked.
    void newOwner(bool withOwnRecord);
    std::unique_ptr<MerchantDashboardState> startDashboard();
    bool write(const QString& path, const QVariantMap& fields)
    {
        return m_stack.writeDocument(path, fields);
    }

    CounterStack m_stack;
    // Works on the emulators directly: creates accounts and reads documents as stored, apart from
    // the signed-in app.
    std::unique_ptr<EmulatorAdmin> m_admin;
    QString m_prefix;
    QString m_email;
    QString m_uid;
    // The console's own store id, "hq-<prefix>", set by newOwner and given to every dashboard that
    // startDashboard makes.
    QString m_adminStore;
};

void OwnerDashboardTest::initTestCase()
{
    // A stack that fails to start ends the whole test case with its error text.
    QVERIFY2(m_stack.start(), qPrintable(m_stack.error()));
    m_admin = std::make_unique<EmulatorAdmin>(*EmulatorAdmin::endpointsFromEnvironment());
}

void OwnerDashboardTest::init()
{
    // Clearing scripted replies and recorded requests before each test lets requests() and
    // lastRequestBody() see only this test's calls.
    QVERIFY(m_stack.cloud().clearScripts());
    QVERIFY(m_stack.cloud().clearRequests());
}

void OwnerDashboardTest::cleanup()
{
    // Clearing again after each test keeps a scripted reply from reaching the next test even when
    // this one fails midway.
    m_stack.cloud().clearScripts();
}

void OwnerDashboardTest::newOwner(bool withOwnRecord)
{
    // Ten characters of a fresh UUID; the e-mail's + and @ later show up percent-encoded in the
    // chat-support address.
    m_prefix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_email = QStringLiteral("owner+%1@test.brevlo").arg(m_prefix);
    m_uid = m_admin->createUser(m_email, kPassword);
    QVERIFY(!m_uid.isEmpty());
    m_adminStore = "hq-" + m_prefix;
    // Only the own record has role "owner" and a storeName; ownerWithoutOwnRecord checks what the
    // console shows without it.
    if (withOwnRecord)
        QVERIFY(write("stores/" + m_adminStore, {{"ownerId", m_uid},
                                                 {"role", "owner"},
                                                 {"name", "Mama Put HQ"},
                                                 {"storeName", "Mama Put Foods"},
                                                 {"address", "1 Marina, Lagos"}}));
    bool signedIn = false;
    // Sign-in answers asynchronously; QTRY_VERIFY runs the event loop until the callback has set
    // the flag.
    m_stack.auth().signInWithEmailAndPassword(m_email, kPassword, nullptr,
                                              [&](firebase::Result<firebase::User> user) { signedIn = user.ok(); });
    QTRY_VERIFY(signedIn);
}

std::unique_ptr<MerchantDashboardState> OwnerDashboardTest::startDashboard()
{
    // The store id is set before componentComplete, as QML sets properties before completing an
    // object, so the dashboard starts with the id in place.
    auto state = std::make_unique<MerchantDashboardState>();
    state->setStoreId(m_adminStore);
    state->componentComplete();
    return state;
}

void OwnerDashboardTest::ownRecordFiguresAndLists()
{
    newOwner(true);
    // Two stores with three and two staff; products of the console's store and of another.
    const QString ikeja = "ikeja-" + m_prefix;
    const QString yaba = "yaba-" + m_prefix;
    QVERIFY(write("stores/" + ikeja,
                  {{"ownerId", m_uid}, {"role", "store"}, {"name", "Mama Put Ikeja"}, {"address", "Allen Avenue"}}));
    QVERIFY(write("stores/" + yaba, {{"ownerId", m_uid}, {"role", "store"}, {"name", "Mama Put Yaba"}}));
    for (const QString& name : QStringList{"Ade", "Bisi", "Chuka"})
        QVERIFY(write(QStringLiteral("stores/%1/staff/%2-%3").arg(ikeja, name, m_prefix),
                      {{"name", name}, {"email", name.toLower() + "@ikeja"}}));
    for (const QString& name : QStringList{"Dayo", "Efe"})
        QVERIFY(write(QStringLiteral("stores/%1/staff/%2-%3").arg(yaba, name, m_prefix),
                      {{"name", name}, {"email", name.toLower() + "@yaba"}}));
    QVERIFY(write("products/a-" + m_prefix,
                  {{"ownerId", m_uid}, {"name", "Rice"}, {"storeIds", QVariantList{m_adminStore, ikeja}}}));
    QVERIFY(write("products/b-" + m_prefix,
                  {{"ownerId", m_uid}, {"name", "Beans"}, {"storeIds", QVariantList{m_adminStore}}}));
    QVERIFY(write("products/c-" + m_prefix, {{"ownerId", m_uid}, {"name", "Garri"}, {"storeIds", QVariantList{yaba}}}));
    QVERIFY(write("products/d-" + m_prefix, {{"ownerId", m_uid}, {"name", "Salt"}}));

    const auto dashboard = startDashboard();
    // Before any read has answered.
    QCOMPARE(dashboard->staffCountText(), "...");
    QCOMPARE(dashboard->productsText(), "0");
    QCOMPARE(dashboard->storesCount(), 0);
    QVERIFY(!dashboard->storesLoaded());

    // Title and header come from the own record's storeName, the owner name from its name, and the
    // initials from the storeName's first and last words.
    QTRY_COMPARE(dashboard->title(), "Mama Put Foods");
    QCOMPARE(dashboard->headerStoreName(), "Mama Put Foods");
    QCOMPARE(dashboard->ownerName(), "Mama Put HQ");
    QCOMPARE(dashboard->initials(), "MF");
    QTRY_COMPARE(dashboard->storesCount(), 3);
    QTRY_COMPARE(dashboard->productsText(), "2");
    QTRY_COMPARE(dashboard->staffCountText(), "5");

    // Query order: by document id.
    QCOMPARE(column(dashboard->stores(), "id"), (QStringList{m_adminStore, ikeja, yaba}));
    const QVariantMap yabaRow = dashboard->stores()->get(2);
    // The Yaba store was written without an address, and its row leaves the key out rather than
    // holding an empty value.
    QVERIFY(!yabaRow.contains("address"));
    QCOMPARE(column(dashboard->staff(), "name"), (QStringList{"Ade", "Bisi", "Chuka", "Dayo", "Efe"}));
    QCOMPARE(column(dashboard->staff(), "storeName"),
             (QStringList{"Mama Put Ikeja", "Mama Put Ikeja", "Mama Put Ikeja", "Mama Put Yaba", "Mama Put Yaba"}));
    // A staff row's uid is the staff document's id, here the first one written under Ikeja.
    QCOMPARE(dashboard->staff()->get(0).value("uid").toString(), "Ade-" + m_prefix);
}

void OwnerDashboardTest::ownerWithoutOwnRecord()
{
    newOwner(false);
    QVERIFY(write("stores/plain-" + m_prefix, {{"ownerId", m_uid}, {"name", "Corner Shop"}}));
    const auto dashboard = startDashboard();
    // Without an own record the console falls back to fixed texts and "?" initials.
    QTRY_COMPARE(dashboard->storesCount(), 1);
    QTRY_COMPARE(dashboard->staffCountText(), "0");
    QCOMPARE(dashboard->title(), "Store");
    QCOMPARE(dashboard->headerStoreName(), "My Store");
    QCOMPARE(dashboard->ownerName(), QString());
    QCOMPARE(dashboard->initials(), "?");
    QCOMPARE(dashboard->staff()->count(), 0);
    // An owner with no staff is not an error: the figure is "0" and no problem text is set.
    QCOMPARE(dashboard->staffProblem(), QString());
}

void OwnerDashboardTest::searchFiltersBothModesAndStaysAcrossThem()
{
    newOwner(true);
    const QString store = "lekki-" + m_prefix;
    QVERIFY(write("stores/" + store, {{"ownerId", m_uid}, {"name", "Lekki Outlet"}, {"address", "Admiralty Way"}}));
    QVERIFY(write(QStringLiteral("stores/%1/staff/u1-%2").arg(store, m_prefix),
                  {{"name", "Kemi Lekki-Bello"}, {"email", "kemi@x"}}));
    QVERIFY(write(QStringLiteral("stores/%1/staff/u2-%2").arg(store, m_prefix), {{"name", "Obi"}, {"email", "obi@x"}}));
    const auto dashboard = startDashboard();
    QTRY_COMPARE(dashboard->storesCount(), 2);
    QTRY_COMPARE(dashboard->staffCountText(), "2");

    dashboard->searchEdited("LEKKI");
    // Search text is kept lower-cased, so "LEKKI" matches the name "Lekki Outlet" and not the
    // console's own store.
    QCOMPARE(dashboard->searchText(), "lekki");
    QCOMPARE(column(dashboard->stores(), "id"), QStringList{store});
    // The same search also looks at addresses.
    dashboard->searchEdited("admiralty");
    QCOMPARE(column(dashboard->stores(), "id"), QStringList{store});
    dashboard->searchEdited("abuja");
    QCOMPARE(dashboard->stores()->count(), 0);
    // The figures count everything whatever the search.
    QCOMPARE(dashboard->storesCount(), 2);

    dashboard->searchEdited("Lekki");
    // Switching to staff keeps the search, which now matches the one staff name containing
    // "Lekki", while the staff figure still counts both members.
    dashboard->selectListMode("staff");
    QCOMPARE(dashboard->listMode(), "staff");
    QCOMPARE(dashboard->searchText(), "lekki");
    QCOMPARE(column(dashboard->staff(), "name"), QStringList{"Kemi Lekki-Bello"});
    QTRY_COMPARE(dashboard->staffCountText(), "2");
    // An unknown mode is ignored and the list stays on staff.
    dashboard->selectListMode("everything");
    QCOMPARE(dashboard->listMode(), "staff");
}

void OwnerDashboardTest::storesFollowTheDatabase()
{
    newOwner(true);
    const auto dashboard = startDashboard();
    QTRY_COMPARE(dashboard->storesCount(), 1);
    QTRY_COMPARE(dashboard->title(), "Mama Put Foods");
    // Staff of a store that is not yet the owner's count once the store is.
    QVERIFY(write(QStringLiteral("stores/new-%1/staff/s-%1").arg(m_prefix), {{"name", "Tobi"}}));
    QVERIFY(write("stores/new-" + m_prefix, {{"ownerId", m_uid}, {"name", "Surulere"}}));
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->storesCount(), 2, 10000);
    QTRY_COMPARE(dashboard->staffCountText(), "1");

    // A keystroke in the search filters what is loaded and reads nothing...
    QVERIFY(write(QStringLiteral("stores/new-%1/staff/t-%1").arg(m_prefix), {{"name", "Tayo"}}));
    dashboard->searchEdited("t");
    // qWaitFor returns false when the figure stays "1" for the whole 500 ms, showing that the
    // keystroke did not read staff again.
    QVERIFY(!QTest::qWaitFor([&] { return dashboard->staffCountText() != "1"; }, 500));
    // ...the next tap on the screen reads the figures again.
    dashboard->selectListMode("stores");
    // The mode tap reads staff again and finds the second member written above.
    QTRY_COMPARE(dashboard->staffCountText(), "2");
}

void OwnerDashboardTest::staffReadFailure()
{
    newOwner(true);
    const auto dashboard = startDashboard();
    // The console's store has no staff, so the first read gives "0" and no problem.
    QTRY_COMPARE(dashboard->staffCountText(), "0");
    QVERIFY(dashboard->staffProblem().isEmpty());
    // After sign-out, the staff read that the mode switch starts fails; the problem text fills,
    // the figure keeps "0" and loading ends.
    m_stack.auth().signOut();
    dashboard->selectListMode("staff");
    QTRY_VERIFY(!dashboard->staffProblem().isEmpty());
    QCOMPARE(dashboard->staffCountText(), "0");
    QVERIFY(!dashboard->staffLoading());
}

void OwnerDashboardTest::controlsOpenTheirTargets_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("argument");
    // Each row gives the tile label, the screen it opens, and the one argument key it carries or
    // none. Products carries the console's store id and Analytics the owner's uid.
    QTest::newRow("Create Store") << "Create Store"
                                  << "CreateStoreScreen"
                                  << "";
    QTest::newRow("Products") << "Products"
                              << "StoreProductsScreen"
                              << "storeId";
    QTest::newRow("Add Staff") << "Add Staff"
                               << "AddStaffScreen"
                               << "";
    QTest::newRow("Add Product") << "Add Product"
                                 << "AddEditProductScreen"
                                 << "";
    QTest::newRow("Analytics") << "Analytics"
                               << "StoreAnalyticsScreen"
                               << "ownerId";
}

void OwnerDashboardTest::controlsOpenTheirTargets()
{
    QFETCH(QString, tile);
    QFETCH(QString, screen);
    QFETCH(QString, argument);
    newOwner(true);
    const QString startUid = m_uid;
    const auto dashboard = startDashboard();
    // The analytics take the owner who opened the console, whoever is signed in later.
    m_stack.auth().signOut();
    QSignalSpy opened(dashboard.get(), &MerchantDashboardState::screenRequested);
    dashboard->openTile(tile);
    // Each tap emits screenRequested exactly once.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toString(), screen);
    const QVariantMap arguments = opened.first().at(1).toMap();
    if (argument.isEmpty()) {
        QVERIFY(arguments.isEmpty());
    } else {
        QCOMPARE(arguments.keys(), QStringList{argument});
        QCOMPARE(arguments.value(argument).toString(), argument == "storeId" ? m_adminStore : startUid);
    }

    opened.clear();
    dashboard->openStore("store-x");
    // openStore carries only the store id it was given.
    QCOMPARE(opened.first().at(0).toString(), "StoreDetailsPage");
    QCOMPARE(opened.first().at(1).toMap(), (QVariantMap{{"storeId", "store-x"}}));
    dashboard->openSuggestionBox();
    QCOMPARE(opened.last().at(0).toString(), "SuggestionBoxScreen");
}

void OwnerDashboardTest::navigationOpensSheetsEveryTime()
{
    newOwner(true);
    const auto dashboard = startDashboard();
    QSignalSpy push(dashboard.get(), &MerchantDashboardState::pushSheetRequested);
    QSignalSpy support(dashboard.get(), &MerchantDashboardState::customerCareRequested);
    dashboard->selectNavigation(1);
    // Choosing the push tab twice emits the push sheet twice: the request is made on every
    // selection, not only on a change of index.
    dashboard->selectNavigation(1);
    QCOMPARE(push.size(), 2);
    QCOMPARE(dashboard->selectedNavigationIndex(), 1);
    dashboard->selectNavigation(2);
    QCOMPARE(support.size(), 1);
    QCOMPARE(dashboard->selectedNavigationIndex(), 2);
    // Index 0 only changes the selection and emits neither sheet.
    dashboard->selectNavigation(0);
    QCOMPARE(push.size(), 2);
    QCOMPARE(support.size(), 1);
    QCOMPARE(dashboard->selectedNavigationIndex(), 0);
}

void OwnerDashboardTest::pushOutcomes_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString submitted = "Your notification has been submitted successfully.\n\n"
                              "If approved, it will be sent within the next 5 minutes.";
    // An empty script leaves the reply to the local cloud itself, which accepts the request.
    QTest::newRow("the local cloud accepts") << QJsonObject() << "Request Submitted" << submitted;
    QTest::newRow("refused with error") << QJsonObject{{"status", 400},
                                                       {"json",
                                                        QJsonObject{{"success", false}, {"error", "Quota reached"}}}}
                                        << "Failed"
                                        << "Quota reached";
    // Success needs a boolean true with status 200: the text "true", or status 201, ends as the
    // generic failure.
    QTest::newRow("success as text") << QJsonObject{{"status", 200}, {"json", QJsonObject{{"success", "true"}}}}
                                     << "Failed"
                                     << "Unknown error occurred.";
    QTest::newRow("success with another status")
        << QJsonObject{{"status", 201}, {"json", QJsonObject{{"success", true}}}} << "Failed"
        << "Unknown error occurred.";
    // A numeric error is shown as its text, while a list error cannot be shown and gets the
    // could-not-be-understood text.
    QTest::newRow("error that is a number")
        << QJsonObject{{"status", 200}, {"json", QJsonObject{{"success", false}, {"error", 42}}}} << "Failed"
        << "42";
    QTest::newRow("error that is a list")
        << QJsonObject{{"status", 400}, {"json", QJsonObject{{"success", false}, {"error", QJsonArray{"a"}}}}}
        << "Failed"
        << "The server's reply could not be understood.";
    // A reply that is not JSON, or JSON that is not an object, is a server error rather than a
    // refusal, and the non-JSON case names the status.
    QTest::newRow("HTML error page") << QJsonObject{{"status", 502}, {"body", "<html>Bad Gateway</html>"}}
                                     << "Server Error"
                                     << "FormatException: the server's reply is not JSON (status 502)";
    QTest::newRow("JSON that is not an object")
        << QJsonObject{{"status", 200}, {"json", QJsonArray{true}}} << "Server Error"
        << "FormatException: the server's reply is not a JSON object";
}

void OwnerDashboardTest::pushOutcomes()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, title);
    QFETCH(QString, text);
    newOwner(true);
    if (!script.isEmpty()) {
        // The script's type ties it to the send_push action's requests.
        script.insert("type", "send_push");
        QVERIFY(m_stack.cloud().script(script));
    }
    const auto dashboard = startDashboard();
    QSignalSpy dialogs(dashboard.get(), &MerchantDashboardState::noticeRequested);
    // Title and message carry blanks and a newline that must be trimmed before sending.
    dashboard->sendPushNotification("  Weekend sale  ", "\n20% off rice this weekend. ");
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.size(), 1, 10000);
    // Only the accepted request is a success notice with an OK button; each failing row expects an
    // error with Close.
    QCOMPARE(dialogs.first().at(0).value<Notice::Kind>(),
             title == "Request Submitted" ? Notice::Success : Notice::Error);
    QCOMPARE(dialogs.first().at(1).value<Notice::Presentation>(), Notice::Dialog);
    QCOMPARE(dialogs.first().at(2).toString(), title);
    QCOMPARE(dialogs.first().at(3).toString(), text);
    QCOMPARE(dialogs.first().at(4).toString(), title == "Request Submitted" ? "OK" : "Close");

    const QJsonObject body = m_stack.cloud().lastRequestBody("send_push");
    QCOMPARE(body.keys().size(), 3);
    // The raw text is checked as well as the parsed body, since only the text shows key order:
    // type first, then the trimmed title and body.
    const QByteArray raw = m_stack.cloud().requests("send_push").last().toObject().value("body").toString().toUtf8();
    QVERIFY2(raw.startsWith(R"({"type":"send_push","title":"Weekend sale","body":"20% off rice this weekend."})"), raw);
}

void OwnerDashboardTest::chatSupportPage()
{
    newOwner(true);
    const auto dashboard = startDashboard();
    QSignalSpy opened(dashboard.get(), &MerchantDashboardState::screenRequested);
    dashboard->openChatSupport();
    // Each opening carries the time it was made.
    const qint64 firstDone = QDateTime::currentMSecsSinceEpoch();
    // Waiting until the millisecond clock passes firstDone keeps the two openings' times apart, so
    // v1 <= firstDone and v2 >= secondFrom can both be checked.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > firstDone);
    const qint64 secondFrom = QDateTime::currentMSecsSinceEpoch();
    dashboard->openChatSupport();
    QCOMPARE(opened.size(), 2);
    const QVariantMap first = opened.at(0).at(1).toMap();
    QCOMPARE(opened.at(0).at(0).toString(), "WebViewScreen");
    QCOMPARE(first.value("title").toString(), "Chat Support");
    const QUrl page(first.value("pageAddress").toString());
    QCOMPARE(page.path(), "/chat-support");
    const QString query = page.query(QUrl::FullyEncoded);
    // The owner's e-mail appears with + as %2B and @ as %40.
    QVERIFY2(query.startsWith("userType=merchant&email=owner%2B" + m_prefix + "%40test.brevlo&v="), qPrintable(query));
    // section takes everything after "&v=", the time in milliseconds.
    const qint64 v1 = query.section("&v=", 1).toLongLong();
    const qint64 v2 =
        QUrl(opened.at(1).at(1).toMap().value("pageAddress").toString()).query().section("&v=", 1).toLongLong();
    QVERIFY(v1 <= firstDone);
    QVERIFY(v2 >= secondFrom);

    m_stack.auth().signOut();
    dashboard->openChatSupport();
    // Signed out, openChatSupport emits nothing, so the count stays at the two earlier openings.
    QCOMPARE(opened.size(), 2);
}

void OwnerDashboardTest::accountDeletion()
{
    newOwner(true);
    QVERIFY(write("stores/branch-" + m_prefix, {{"ownerId", m_uid}, {"name", "Branch"}}));
    const auto dashboard = startDashboard();
    QSignalSpy confirm(dashboard.get(), &MerchantDashboardState::deleteConfirmationRequested);
    QSignalSpy codeAsked(dashboard.get(), &MerchantDashboardState::otpRequested);
    QSignalSpy deleted(dashboard.get(), &MerchantDashboardState::accountDeletedDialogRequested);
    QSignalSpy refusals(dashboard.get(), &MerchantDashboardState::codeRefusalRequested);

    dashboard->deleteAccountChosen();
    QCOMPARE(confirm.size(), 1);
    // The confirmation carries the signed-in owner's uid.
    QCOMPARE(confirm.first().first().toString(), m_uid);

    // A wrong code first: refused with the backend's words, still signed in.
    dashboard->requestDeleteOtp(m_uid);
    // requestDeleteOtp asks the local cloud to mail a code, and the code dialog is requested once
    // that call has gone out.
    QTRY_COMPARE(codeAsked.size(), 1);
    dashboard->confirmDeleteAccount(m_uid, "000000x");
    QTRY_COMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().first().toString(), "Invalid or expired code");
    QVERIFY(m_stack.auth().currentUser());

    // From the start again, with the mailed code.
    dashboard->requestDeleteOtp(m_uid);
    QTRY_COMPARE(codeAsked.size(), 2);
    QString code;
    // Mails to this uid are scanned in order and a later match overwrites an earlier one, so with
    // two requests made the code kept is the one from the last mail listed.
    for (const QJsonValue mail : m_stack.cloud().outbox())
        if (mail["subject"].toString() == m_uid)
            code = mail["code"].toString();
    QCOMPARE(code.size(), 6);
    // Blanks around the code are trimmed before sending: the token recorded below equals the bare
    // code.
    dashboard->confirmDeleteAccount(m_uid, "  " + code + " ");
    // Waiting for either outcome lets a refusal end the wait at once and show its words in the
    // next check.
    QTRY_VERIFY_WITH_TIMEOUT(deleted.size() == 1 || refusals.size() == 2, 10000);
    QVERIFY2(deleted.size() == 1, qPrintable(refusals.last().first().toString()));
    QVERIFY(!m_stack.auth().currentUser());
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(m_stack.cloud().lastRequestBody("delete_account").value("token").toString(), code);
    // The code request sends only the action type and the uid.
    QCOMPARE(m_stack.cloud().lastRequestBody("request_delete_account").keys(), (QStringList{"type", "uid"}));
    // The account and the owner's stores are gone.
    QVERIFY(!m_admin->documentAsStored(CounterStack::kProject, "stores/branch-" + m_prefix).contains("name"));
    bool signInFailed = false;
    m_stack.auth().signInWithEmailAndPassword(
        m_email, kPassword, nullptr, [&](firebase::Result<firebase::User> user) { signInFailed = !user.ok(); });
    // Signing in with the same password now fails, so the account itself was removed.
    QTRY_VERIFY(signInFailed);
}

void OwnerDashboardTest::accountDeletionRefusals_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("message");
    // With no script, a blank code is refused by the local cloud itself with its own words.
    QTest::newRow("no code typed") << QJsonObject() << "Invalid or expired code";
    QTest::newRow("refused without error")
        << QJsonObject{{"status", 400}, {"json", QJsonObject{{"success", false}}}} << "Failed";
    // success alone is not enough: a 500 status with success true is still "Failed".
    QTest::newRow("success with status 500")
        << QJsonObject{{"status", 500}, {"json", QJsonObject{{"success", true}}}} << "Failed";
    // An error field that is an object is reported as an exception, not shown as the backend's
    // words.
    QTest::newRow("error that is not text")
        << QJsonObject{{"status", 400}, {"json", QJsonObject{{"error", QJsonObject{}}}}}
        << "Exception: the reply's error is not a text";
    QTest::newRow("not JSON") << QJsonObject{{"status", 503}, {"body", "busy"}}
                              << "FormatException: the server's reply is not JSON (status 503)";
}

void OwnerDashboardTest::accountDeletionRefusals()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, message);
    newOwner(true);
    if (!script.isEmpty()) {
        script.insert("type", "delete_account");
        QVERIFY(m_stack.cloud().script(script));
    }
    const auto dashboard = startDashboard();
    QSignalSpy deleted(dashboard.get(), &MerchantDashboardState::accountDeletedDialogRequested);
    QSignalSpy refusals(dashboard.get(), &MerchantDashboardState::codeRefusalRequested);
    // Three blanks trim to an empty code, and it is still sent: the recorded token below is empty.
    dashboard->confirmDeleteAccount(m_uid, "   ");
    QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 1, 10000);
    QCOMPARE(refusals.first().first().toString(), message);
    QCOMPARE(deleted.size(), 0);
    QVERIFY(m_stack.auth().currentUser());
    QCOMPARE(m_stack.cloud().lastRequestBody("delete_account").value("token").toString(), QString());
}

void OwnerDashboardTest::codeRequestWithoutReplyEndsSilently()
{
    newOwner(true);
    // drop makes the local cloud give no reply at all to the code request.
    QVERIFY(m_stack.cloud().script({{"type", "request_delete_account"}, {"drop", true}}));
    const auto dashboard = startDashboard();
    QSignalSpy codeAsked(dashboard.get(), &MerchantDashboardState::otpRequested);
    QSignalSpy snacks(dashboard.get(), &MerchantDashboardState::noticeRequested);
    dashboard->requestDeleteOtp(m_uid);
    QTRY_COMPARE(m_stack.cloud().requests("request_delete_account").size(), 1);
    // Waiting until the network is idle lets the dropped request finish before checking that no
    // dialog or notice appeared.
    QTRY_VERIFY_WITH_TIMEOUT(moduleNetworkIdle(), 10000);
    QCOMPARE(codeAsked.size(), 0);
    QCOMPARE(snacks.size(), 0);

    // A refusal still opens the code dialog: the reply is not read.
    QVERIFY(m_stack.cloud().script({{"type", "request_delete_account"}, {"status", 500}, {"body", "oops"}}));
    dashboard->requestDeleteOtp(m_uid);
    QTRY_COMPARE(codeAsked.size(), 1);
}

void OwnerDashboardTest::logoutSignsOut()
{
    newOwner(true);
    const auto dashboard = startDashboard();
    QSignalSpy loggedOut(dashboard.get(), &MerchantDashboardState::signInRequested);
    dashboard->logout();
    QCOMPARE(loggedOut.size(), 1);
    QVERIFY(!m_stack.auth().currentUser());
}

QTEST_MAIN(OwnerDashboardTest)
#include "owner_dashboard_test.moc"
