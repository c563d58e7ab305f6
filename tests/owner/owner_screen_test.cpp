// The owner console as an owner uses it, in the running module against the local stack: the
// demo owner signs in through the real sign-in screen and finds their business; the sheets, the
// suggestion box, log out and account deletion run through the real controls.

#include "app_services.h"
#include "emulator_admin.h"
#include "local_cloud_control.h"
#include "module_harness.h"

#include <engine/module_api.h>
#include <firebase/auth.h>
#include <plugin_names.h>
#include <url_launcher/url_launcher.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

// Wraps a string in Firestore's typed field form, so the documents written below read as {"role",
// text("owner")}.
QJsonObject text(const QString& value)
{
    return {{QStringLiteral("stringValue"), value}};
}

} // namespace

// QtTest runs these slots in the order declared, against one window and one module. Later slots
// start where earlier ones left it: the push and support slots open from the dashboard that the
// first sign-in reached, and logout expects the dashboard that the support slot returns to.
class OwnerScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void demoOwnerFindsTheirBusiness();
    void tilesAndStoreCardsOpenTheirScreens();
    void pushSheet();
    void supportSheetLeadsToChatAndSuggestions();
    void logoutLeavesOnlyTheSignIn();
    void accountDeletion();
    void hostPublishesTheUrlLauncher();

private:
    // Signs in through the harness and fails the slot unless a screen with the object name
    // MerchantDashboard becomes current.
    void signIn(const QString& email, const QString& password);
    [[nodiscard]] QObject* dashboardState() const
    {
        // Looked up by object name on each call rather than held, so a pointer from before a
        // logout or a new sign-in is never reused.
        return m_harness.findObject(QStringLiteral("dashboardState"));
    }
    [[nodiscard]] QStringList textsOf(const QString& objectName) const
    {
        // The visible texts under the named item, in order; the dashboard figures give icon name,
        // count and label, such as {"store", "3", "Stores"}.
        return ModuleHarness::visibleTexts(m_harness.findItem(objectName));
    }
    // True only once the popup exists and its opened property is set, which for a Qt Quick popup
    // comes after its opening transition.
    [[nodiscard]] bool popupOpen(const QString& objectName) const;
    // Closed, its closing transition over.
    [[nodiscard]] bool popupGone(const QString& objectName) const;
    // A missing item fails the slot with its object name as the message; since QVERIFY returns
    // only from this helper, the calling slot runs on past it.
    void clickItem(const QString& objectName);
    // Back from whatever screen a control opened over the dashboard.
    void popToDashboard();
    // Under BREVLO_SCREENSHOT_DIR, the window as it is now.
    void saveScreenshot(const QString& name);

    // The address comes from the environment; initTestCase stops the run when it is not valid.
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    // Tall enough that every tile and card is in view.
    ModuleHarness m_harness{QSize(1280, 1500)};
};

// Runs once before every slot, so the demo data is loaded and the module started only once, and
// all slots share them.
void OwnerScreenTest::initTestCase()
{
    QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    QVERIFY2(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)), "the demo data could not be loaded");
    QVERIFY(m_harness.start());
}

void OwnerScreenTest::init()
{
    // Runs before each slot: scripted responses and recorded requests start empty, so a count such
    // as send_push begins at zero in every slot.
    QVERIFY(m_cloud.clearScripts());
    QVERIFY(m_cloud.clearRequests());
}

bool OwnerScreenTest::popupOpen(const QString& objectName) const
{
    QObject* popup = m_harness.findObject(objectName);
    return popup && popup->property("opened").toBool();
}

bool OwnerScreenTest::popupGone(const QString& objectName) const
{
    QObject* popup = m_harness.findObject(objectName);
    // A popup that no longer exists counts as gone, as does one whose visible is false, which for
    // a Qt Quick popup stays true until its exit transition ends.
    return !popup || !popup->property("visible").toBool();
}

void OwnerScreenTest::clickItem(const QString& objectName)
{
    QQuickItem* item = m_harness.findItem(objectName);
    QVERIFY2(item, qPrintable(objectName));
    m_harness.click(item);
}

void OwnerScreenTest::popToDashboard()
{
    QQuickItem* navigator = m_harness.findItem(QStringLiteral("navigator"));
    // Evaluated in the navigator's own QML context, so find and pop run as its StackView methods
    // and StackView.Immediate resolves; the pop skips the transition.
    QQmlExpression(qmlContext(navigator), navigator,
                   QStringLiteral("pop(find(item => item.objectName === 'MerchantDashboard'), StackView.Immediate)"))
        .evaluate();
}

void OwnerScreenTest::saveScreenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVLO_SCREENSHOT_DIR");
    // With no folder set it returns at once, so ordinary runs pay no wait.
    if (folder.isEmpty())
        return;
    QTest::qWait(600); // transitions settle
    // Saved as the name plus ".png" in that folder, e.g. owner_dashboard.png.
    QVERIFY(m_harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void OwnerScreenTest::signIn(const QString& email, const QString& password)
{
    QVERIFY(m_harness.signIn(email, password, QStringLiteral("MerchantDashboard")));
}

void OwnerScreenTest::demoOwnerFindsTheirBusiness()
{
    signIn("adunni@example.com", "demo-owner-1");
    // The sign-in handed over the store of the owner's merchant record.
    QCOMPARE(m_harness.currentScreen()->property("storeId").toString(), "store-hq");
    QTRY_COMPARE(m_harness.findItem("titleLabel")->property("text").toString(), "Adunni Provisions");
    QCOMPARE(m_harness.findItem("headerStoreName")->property("text").toString(), "Adunni Provisions");
    QCOMPARE(m_harness.findItem("headerOwnerName")->property("text").toString(), "Adunni Provisions HQ");
    QCOMPARE(m_harness.findItem("avatarInitials")->property("text").toString(), "AP");
    // QTRY because the counts fill in after loading: three stores, eight products and five staff
    // in the demo data.
    QTRY_COMPARE(textsOf("storesFigure"), (QStringList{"store", "3", "Stores"}));
    QTRY_COMPARE(textsOf("productsFigure"), (QStringList{"inventory_2", "8", "Products"}));
    QTRY_COMPARE(textsOf("staffFigure"), (QStringList{"groups", "5", "Staff"}));

    // The store list and its search field are part of the current screen, so their texts are read
    // from it.
    const QStringList stores = ModuleHarness::visibleTexts(m_harness.currentScreen());
    QVERIFY(stores.contains("Adunni Provisions Lekki"));
    QVERIFY(stores.contains("5 Admiralty Way, Lekki Phase 1, Lagos"));
    QVERIFY(stores.contains("Search stores..."));
    saveScreenshot("owner_dashboard");

    // The search stays when the list changes to the staff, and filters them at once.
    m_harness.findItem("searchField")->setProperty("text", "LEKKI");
    // "LEKKI" in upper case must still match the store names, so the search ignores case; the wait
    // ends once a store without it drops out.
    QTRY_VERIFY(!ModuleHarness::visibleTexts(m_harness.currentScreen()).contains("Adunni Provisions Ikeja"));
    clickItem("staffToggle");
    QTRY_COMPARE(m_harness.findItem("searchField")->property("placeholderText").toString(), "Search staff...");
    // "LEKKI" is still in the field and no staff entry matches it, so the empty message shows.
    QTRY_VERIFY(ModuleHarness::visibleTexts(m_harness.currentScreen()).contains("No staff found"));
    m_harness.findItem("searchField")->setProperty("text", "");
    // With the search cleared every staff entry returns, each with a line naming its store.
    QTRY_VERIFY(ModuleHarness::visibleTexts(m_harness.currentScreen()).contains("Store: Adunni Provisions Lekki"));
    m_harness.findItem("searchField")->setProperty("text", "EMEKA");
    QTRY_VERIFY(!ModuleHarness::visibleTexts(m_harness.currentScreen()).contains("Bola Ogunleye"));
    const QStringList staff = ModuleHarness::visibleTexts(m_harness.currentScreen());
    QVERIFY(staff.contains("Emeka Nwosu"));
    QVERIFY(staff.contains("emeka@example.com"));
    m_harness.findItem("searchField")->setProperty("text", "");
    saveScreenshot("owner_dashboard_staff");
    m_harness.findItem("searchField")->setProperty("text", "");
    // Leaves the dashboard on its store list for the slots that follow.
    clickItem("storesToggle");
    QTRY_COMPARE(m_harness.findItem("searchField")->property("placeholderText").toString(), "Search stores...");
    // Any QML warning gathered during the sign-in, the searches and the toggles fails the slot.
    QVERIFY(m_harness.qmlWarnings().isEmpty());
}

void OwnerScreenTest::tilesAndStoreCardsOpenTheirScreens()
{
    // Signs in again only when no earlier slot left the dashboard current, so this slot also works
    // when run alone.
    if (m_harness.currentScreen()->objectName() != "MerchantDashboard")
        signIn("adunni@example.com", "demo-owner-1");
    // Held so that each pop can be checked to land on this same dashboard instance, not a new one.
    QQuickItem* dashboard = m_harness.currentScreen();
    QCOMPARE(dashboard->objectName(), "MerchantDashboard");
    // Each control, the screen it opens and the argument that screen is given (none: "").
    struct Opening {
        QString control;
        QString screen;
        QString argument;
        QString value;
    };
    // For example, productsTile must open StoreProductsScreen with storeId "store-hq", while
    // createStoreTile names no argument, so only the screen is checked.
    const QList<Opening> openings{{"createStoreTile", "CreateStoreScreen", "", ""},
                                  {"productsTile", "StoreProductsScreen", "storeId", "store-hq"},
                                  {"addStaffTile", "AddStaffScreen", "", ""},
                                  {"addProductTile", "AddEditProductScreen", "", ""},
                                  {"analyticsTile", "StoreAnalyticsScreen", "ownerId", "demo-owner"},
                                  {"storeCard", "StoreDetailsPage", "storeId", "store-hq"}};
    for (const Opening& opening : openings) {
        clickItem(opening.control);
        // Up to ten seconds for each screen to become current.
        QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), opening.screen, 10000);
        if (!opening.argument.isEmpty())
            QCOMPARE(m_harness.currentScreen()->property(qPrintable(opening.argument)).toString(), opening.value);
        // The pop waits until the harness reports navigation settled, so the push has finished
        // first.
        QTRY_VERIFY(m_harness.navigationSettled());
        popToDashboard();
        QTRY_COMPARE(m_harness.currentScreen(), dashboard);
    }
}

void OwnerScreenTest::pushSheet()
{
    clickItem("navigationPush");
    // Opening the sheet also moves the navigation bar to index 1, which stays after the notice
    // dialog closes.
    QTRY_VERIFY(popupOpen("pushSheet"));
    QCOMPARE(m_harness.findItem("navigationBar")->property("currentIndex").toInt(), 1);

    QQuickItem* title = m_harness.findItem("pushTitleField");
    QQuickItem* message = m_harness.findItem("pushMessageField");
    // A title of spaces only counts as missing: the snackbar warns, the sheet stays open and no
    // send_push request goes out.
    title->setProperty("text", "   ");
    message->setProperty("text", "Fresh bread at 7am");
    clickItem("sendPushButton");
    QTRY_COMPARE(m_harness.findItem("snackBarText")->property("text").toString(), "Please enter a title and message.");
    QVERIFY(popupOpen("pushSheet"));
    QVERIFY(m_cloud.requests("send_push").isEmpty());

    // The fields take no more than their limits.
    title->setProperty("text", QString(31, 'T'));
    // The limits are 30 characters for the title and 85 for the message: 31 T's are kept as 30 and
    // 90 m's as 85.
    QCOMPARE(title->property("text").toString(), QString(30, 'T'));
    message->setProperty("text", QString(90, 'm'));
    QCOMPARE(message->property("text").toString(), QString(85, 'm'));
    saveScreenshot("owner_push_sheet");
    clickItem("sendPushButton");
    QTRY_VERIFY(popupGone("pushSheet"));
    // The dialog's text item is awaited first, so the comparison below never reads a property
    // through a null item.
    QTRY_VERIFY(m_harness.findItem("noticeDialogText"));
    QTRY_COMPARE(m_harness.findItem("noticeDialogText")->property("text").toString(),
                 "Your notification has been submitted successfully.\n\nIf approved, it will be sent within the next 5 "
                 "minutes.");
    const QJsonArray sent = m_cloud.requests("send_push");
    QCOMPARE(sent.size(), 1);
    // The recorded body is a JSON string; once parsed, its title is the cut 30-character one.
    const QJsonObject body = QJsonDocument::fromJson(sent.first()["body"].toString().toUtf8()).object();
    QCOMPARE(body["title"].toString(), QString(30, 'T'));
    clickItem("noticeDialogOk");
    QTRY_VERIFY(!m_harness.findItem("noticeDialogText"));
    QCOMPARE(m_harness.findItem("navigationBar")->property("currentIndex").toInt(), 1);

    // Push again: fields start empty; a sheet closed by a tap outside sends nothing.
    clickItem("navigationPush");
    QTRY_VERIFY(popupOpen("pushSheet"));
    QCOMPARE(m_harness.findItem("pushTitleField")->property("text").toString(), QString());
    // A click near the top centre of the 1280-pixel-wide window, taken as outside the sheet.
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, QPoint(640, 40));
    QTRY_VERIFY(popupGone("pushSheet"));
    // The single request from earlier in this slot is still recorded, so a second one within 300
    // ms would mean the dismissed sheet sent.
    QVERIFY(!QTest::qWaitFor([this] { return m_cloud.requests("send_push").size() > 1; }, 300));
}

void OwnerScreenTest::supportSheetLeadsToChatAndSuggestions()
{
    // Set up before the click, so the screen request the chat entry raises is caught.
    QSignalSpy opened(dashboardState(), SIGNAL(screenRequested(QString, QVariantMap)));
    clickItem("navigationSupport");
    QTRY_VERIFY(popupOpen("supportSheet"));
    QCOMPARE(m_harness.findItem("supportEmailLabel")->property("text").toString(),
             AppServices::instance().settings().supportEmail);
    QTRY_VERIFY(m_harness.findItem("chatSupportEntry")->isVisible());
    saveScreenshot("owner_support_sheet");
    clickItem("chatSupportEntry");
    QTRY_COMPARE(opened.size(), 1);
    QTRY_VERIFY(popupGone("supportSheet"));
    QCOMPARE(opened.first().at(0).toString(), "WebViewScreen");
    const QVariantMap arguments = opened.first().at(1).toMap();
    QCOMPARE(arguments.value("title").toString(), "Chat Support");
    // The address carries the user type, the percent-encoded email (@ as %40) and a v= parameter.
    QVERIFY(arguments.value("pageAddress")
                .toString()
                .contains("/chat-support?userType=merchant&email=adunni%40example.com&v="));
    QTRY_VERIFY(m_harness.navigationSettled());
    // Pops only when a screen sits above the dashboard; otherwise the dashboard is already
    // current.
    if (m_harness.stackDepth() > 1)
        popToDashboard();
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), "MerchantDashboard");

    // The suggestion box, and back to the dashboard by itself after the thanks.
    clickItem("navigationSupport");
    QTRY_VERIFY(popupOpen("supportSheet"));
    // Taken with the sheet open and before the suggestion screen is pushed; once that screen
    // leaves by itself the stack must be back to this depth.
    const int depth = m_harness.stackDepth();
    clickItem("suggestionBoxCard");
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), "SuggestionBoxScreen");
    QTRY_VERIFY(m_harness.navigationSettled());
    // A UUID makes the message unique in the shared emulator, across slots and runs.
    const QString suggestion = "Let me print a day's summary " + QUuid::createUuid().toString(QUuid::Id128);
    m_harness.findItem("suggestionField")->setProperty("text", suggestion);
    QTRY_VERIFY(popupGone("supportSheet"));
    clickItem("categoryDesign");
    // categoryDesign sets selectedCategory to 2, the value the suggestion box writes as "Design".
    QTRY_COMPARE(m_harness.findObject("suggestionState")->property("selectedCategory").toInt(), 2);
    saveScreenshot("suggestion_box");
    clickItem("submitSuggestionButton");
    // The label changes during the pause before the write, then the thanks card shows and the
    // screen closes by itself.
    QTRY_COMPARE(m_harness.findItem("submitLabel")->property("text").toString(), "Submitting...");
    QTRY_VERIFY_WITH_TIMEOUT(m_harness.findItem("thankYouCard")->isVisible(), 10000);
    saveScreenshot("suggestion_box_thanks");
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantDashboard"), 10000);
    // Back on the dashboard, the bar marks "Dashboard", not the "Support" that led away.
    QTRY_COMPARE(m_harness.findItem("navigationBar")->property("currentIndex").toInt(), 0);
    QCOMPARE(dashboardState()->property("selectedNavigationIndex").toInt(), 0);
    QTRY_VERIFY(m_harness.navigationSettled());
    QCOMPARE(m_harness.stackDepth(), depth);
}

void OwnerScreenTest::logoutLeavesOnlyTheSignIn()
{
    // Relies on the support slot having returned to the dashboard.
    QCOMPARE(m_harness.currentScreen()->objectName(), "MerchantDashboard");
    clickItem("logoutButton");
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), "MerchantLoginScreen");
    QTRY_VERIFY(m_harness.navigationSettled());
    // After logout the sign-in screen is the only stack entry and the auth service has no current
    // user.
    QCOMPARE(m_harness.stackDepth(), 1);
    QVERIFY(!AppServices::instance().auth()->currentUser());
}

void OwnerScreenTest::accountDeletion()
{
    // An owner of their own, so that the demo owner stays.
    EmulatorAdmin admin(*EmulatorAdmin::endpointsFromEnvironment());
    // Ten characters of a UUID keep the email and the store id unique for each run.
    const QString prefix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString email = "leaving-" + prefix + "@test.brevlo";
    const QString uid = admin.createUser(email, "leaving-pass-1");
    QVERIFY(!uid.isEmpty());
    const QString store = "leaving-hq-" + prefix;
    // The merchant record links the new uid to its store as owner; the store's name "Closing Down
    // Ltd" gives the initials "CL".
    QVERIFY(admin.writeDocument("demo-brevlo", "merchant_users/" + uid,
                                {{"role", text("owner")}, {"storeId", text(store)}, {"email", text(email)}}));
    QVERIFY(admin.writeDocument(
        "demo-brevlo", "stores/" + store,
        {{"role", text("owner")}, {"ownerId", text(uid)}, {"storeName", text("Closing Down Ltd")}}));
    signIn(email, "leaving-pass-1");
    QTRY_COMPARE(m_harness.findItem("avatarInitials")->property("text").toString(), "CL");

    // "Cancel" sends nothing.
    clickItem("avatarButton");
    QTRY_VERIFY(popupOpen("accountMenu"));
    clickItem("deleteAccountEntry");
    QTRY_VERIFY(popupOpen("deleteConfirmDialog"));
    clickItem("deleteCancelButton");
    QTRY_VERIFY(popupGone("deleteConfirmDialog"));
    // Waits 300 ms for a delete request that must not come.
    QVERIFY(!QTest::qWaitFor([this] { return !m_cloud.requests("request_delete_account").isEmpty(); }, 300));

    clickItem("avatarButton");
    QTRY_VERIFY(popupOpen("accountMenu"));
    clickItem("deleteAccountEntry");
    QTRY_VERIFY(popupOpen("deleteConfirmDialog"));
    clickItem("sendOtpButton");
    QTRY_VERIFY(popupOpen("otpDialog"));
    saveScreenshot("owner_delete_code");
    QString code;
    // The code is taken from the outbox mail whose subject is the new uid; if several match, the
    // last one wins.
    for (const QJsonValue mail : m_cloud.outbox())
        if (mail["subject"].toString() == uid)
            code = mail["code"].toString();
    QCOMPARE(code.size(), 6);
    // A wrong code keeps the dialog and says why; the mailed code still works after it.
    QTRY_COMPARE(m_harness.window()->activeFocusItem(), m_harness.findItem("otpField"));
    // Five digits; the QByteArray's size leaves out the literal's closing null, so only these five
    // keys are typed.
    for (const char key : QByteArrayLiteral("12345"))
        QTest::keyClick(m_harness.window(), key);
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_harness.findItem("otpError")->isVisible(), 10000);
    QVERIFY(popupOpen("otpDialog"));
    QVERIFY(!m_harness.findItem("otpError")->property("text").toString().isEmpty());
    // The mailed code padded with spaces is accepted, so the dialog trims what it is given.
    m_harness.findItem("otpField")->setProperty("text", " " + code + " ");
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(popupOpen("accountDeletedDialog"), 10000);
    // Signed out already, still on the dashboard until the dialog goes.
    QVERIFY(!AppServices::instance().auth()->currentUser());
    QCOMPARE(m_harness.currentScreen()->objectName(), "MerchantDashboard");
    // A click near the top-left corner of the window, which dismisses the deleted dialog.
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), "MerchantLoginScreen");
    QTRY_VERIFY(m_harness.navigationSettled());
    QCOMPARE(m_harness.stackDepth(), 1);
    // The stored merchant record must hold no "name" field.
    QVERIFY(!admin.documentAsStored("demo-brevlo", "merchant_users/" + uid).contains("name"));
}

void OwnerScreenTest::hostPublishesTheUrlLauncher()
{
    // Fails unless the host registered a url launcher service under the plugin's name.
    QVERIFY(engine::pluginService<url_launcher::UrlLauncher>(plugin_names::kUrlLauncher));
}

QTEST_MAIN(OwnerScreenTest)
#include "owner_screen_test.moc"
