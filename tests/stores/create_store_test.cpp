// The store creation screen in the running module against the local stack, under Xvfb with the
// embedded browser: the form's checks and messages, the store the backend creates from it, and the
// map page talking with the screen both ways.

#include "app_services.h"
#include "debug_capture.h"
#include "emulator_admin.h"
#include "geo_position.h"
#include "local_cloud_control.h"
#include "module_harness.h"
#include "module_session.h"
#include "probe_server.h"
#include "store_map.h"
#include "web_page_probe.h"

#include <firebase/auth.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>
#include <QtQuickTest/quicktest.h>

namespace {

// The one password for every owner that init creates; the same constant is used to sign in, so the
// two never drift apart.
const QString kPassword = QStringLiteral("owner-pass-1");
// The map page has set itself up (its loading box is hidden).
const QString kPageReady = QStringLiteral("!!document.getElementById('loading') && "
                                          "document.getElementById('loading').style.display === 'none'");
// Mouse events inside the map page at a position, as the browser delivers them. Input sent to the
// window does not reach Chromium's view under Xvfb here, so the page gets the DOM events itself.
QString clickOnMap(double lat, double lng)
{
    // fakeMaps.pointOf gives the spot inside the map element, and adding the element's bounding
    // box turns it into viewport coordinates for clientX and clientY. The function returns true so
    // that QVERIFY(page.run(...)) passes only when the script ran to its end.
    return QStringLiteral("(function () { var map = document.getElementById('map');"
                          " var p = fakeMaps.pointOf(%1, %2); var box = map.getBoundingClientRect();"
                          " map.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: box.left + p.x,"
                          " clientY: box.top + p.y})); return true; })()")
        .arg(lat)
        .arg(lng);
}

// The mousedown goes to the pin at the marker's current point, but the move and the release go to
// the document, where the page follows a drag. The pin is found by its title, the same "Store
// location" title that mapClickSetsLocationAndAddress checks on the marker.
QString dragMarkerTo(double lat, double lng)
{
    return QStringLiteral("(function () { var pin = document.querySelector('[title=\"Store location\"]');"
                          " var map = document.getElementById('map'); var box = map.getBoundingClientRect();"
                          " var from = fakeMaps.state().markerPoint; var to = fakeMaps.pointOf(%1, %2);"
                          " function at(p) { return {bubbles: true, clientX: box.left + p.x, clientY: box.top + p.y}; }"
                          " pin.dispatchEvent(new MouseEvent('mousedown', at(from)));"
                          " document.dispatchEvent(new MouseEvent('mousemove', at(to)));"
                          " document.dispatchEvent(new MouseEvent('mouseup', at(to))); return true; })()")
        .arg(lat)
        .arg(lng);
}

// The text expected both for the first suggestion for "ikeja" and for the saved address; it is
// also put into the expected request body through %1.
const QString kMallDescription = QStringLiteral("Ikeja City Mall, Obafemi Awolowo Way, Ikeja, Lagos, Nigeria");

// A scripted reply for LocalCloudControl::script: requests of type createStore get this HTTP
// status and this raw body text, whether or not the body is valid JSON.
QJsonObject createStoreReply(int status, const QString& body)
{
    return {{"type", "createStore"}, {"status", status}, {"body", body}};
}

} // namespace

// Each private slot is a Qt Test case, and a slot ending in _data supplies its rows. initTestCase
// runs once, and init and cleanup run around every case.
class CreateStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reviewAndSaveChecks_data();
    void reviewAndSaveChecks();
    void timePickerWritesTheShortTime_data();
    void timePickerWritesTheShortTime();
    void timePickerTurnsWithTheWheel();
    void wheelOverTheMapScrollsThePageUntilTheMapIsUsed();
    void storeIsCreatedAsEntered();
    void saveFailuresKeepTheForm_data();
    void saveFailuresKeepTheForm();
    void signedOutOwnerCannotSave();
    void ownerOfAnotherStoreChoosesProducts();
    void editsFromTheReview();
    void closingWhileSavingShowsNothing();

    void mapClickSetsLocationAndAddress();
    void markerDragReportsTheDrop();
    void chosenPlaceMovesThePageMarker();
    void reviewMapIgnoresPicks();
    void brokenMapsScriptFailsOnlyInThePage();
    void hostileKeyStaysAKey();
    void mapPageKeepsItsDocument_data();
    void mapPageKeepsItsDocument();

private:
    // The lookup is by object name on each call, so it finds the state of whichever screen is
    // current; it is null before openScreen.
    [[nodiscard]] QObject* state() const
    {
        return m_harness.findObject("createStoreState");
    }
    // The dashboard first, then the store creation screen pushed on top of it, with navigation
    // settled after each step.
    void openScreen();
    // Each character is sent as a Latin-1 key click, so only Latin-1 text can be typed; an empty
    // text sends nothing and leaves the field as it was.
    void type(const QString& field, const QString& text);
    void setLocation(double lat, double lng);
    // The form with that name and a location, at its review.
    void openReview(const QString& name);
    [[nodiscard]] QString snackText() const;
    [[nodiscard]] bool shown(const QString& name) const;
    // The popup of that name is open and its opening transition is over.
    [[nodiscard]] bool opened(const QString& name) const;
    QJsonArray ownerStores();
    [[nodiscard]] QQuickItem* screenMap() const;
    // Wheel notches over the middle of that item; positive turns away from the user (up).
    void wheel(QQuickItem* over, int notches);

    // The local stack's control endpoint, used to script replies, read the requests it recorded
    // and list stored documents.
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    // Used to create the owner accounts and to write store documents straight into the backend.
    EmulatorAdmin m_admin{*EmulatorAdmin::endpointsFromEnvironment()};
    // Tall enough for the whole form without scrolling.
    ModuleHarness m_harness{QSize(1280, 1500)};
    // The uid of the owner made by init for the current case; ownerStores filters on it and
    // ownerOfAnotherStoreChoosesProducts keys a document by it.
    QString m_uid;
};

void CreateStoreTest::initTestCase()
{
    // A missing environment fails here, once, before any case touches the stack.
    QVERIFY2(m_cloud.isValid() && EmulatorAdmin::endpointsFromEnvironment(),
             "the local stack's environment is not set");
    QVERIFY(m_harness.start());
}

// Every case is a new owner, signed in, without a store.
void CreateStoreTest::init()
{
    // Scripts and recorded requests from earlier cases are dropped, so counts such as
    // requests("createStore").size() see only this case.
    QVERIFY(m_cloud.clearScripts());
    QVERIFY(m_cloud.clearRequests());
    // A fresh random address per case gives a new account that owns no store.
    const QString email = QStringLiteral("owner-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    m_uid = m_admin.createUser(email, kPassword);
    QVERIFY(!m_uid.isEmpty());
    // Stays empty until the callback runs; QTRY_COMPARE processes events while it polls, which
    // lets the callback fire, for up to 15 s.
    std::optional<bool> signedIn;
    AppServices::instance().auth()->signInWithEmailAndPassword(
        email, kPassword, nullptr, [&](firebase::Result<firebase::User> user) { signedIn = user.ok(); });
    QTRY_COMPARE_WITH_TIMEOUT(signedIn, std::optional(true), 15000);
}

void CreateStoreTest::cleanup()
{
    // Every case signs out, so the next init always signs in from a signed-out state.
    AppServices::instance().auth()->signOut();
}

void CreateStoreTest::openScreen()
{
    // Navigation has to settle before the push, so the push is not made in the middle of a
    // transition.
    m_harness.showOnly("MerchantDashboard");
    QTRY_VERIFY(m_harness.navigationSettled());
    QQuickItem* navigator = m_harness.findItem("navigator");
    // The push is evaluated in the navigator's own QML context, so Screens resolves as it does for
    // the screens themselves.
    QQmlExpression(qmlContext(navigator), navigator, "push(Screens.url('CreateStoreScreen'))").evaluate();
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("CreateStoreScreen"));
    // Waiting again keeps later clicks from landing while the new screen is still animating in.
    QTRY_VERIFY(m_harness.navigationSettled());
}

void CreateStoreTest::type(const QString& field, const QString& text)
{
    QQuickItem* item = m_harness.findItem(field);
    // A failed QVERIFY here returns only from this helper. Qt Test still records the failure, so
    // the case is reported as failed.
    QVERIFY(item);
    // The focus makes the key clicks sent to the window reach this field.
    item->forceActiveFocus();
    for (const QChar character : text)
        QTest::keyClick(m_harness.window(), character.toLatin1());
}

void CreateStoreTest::setLocation(double lat, double lng)
{
    // The state's mapLocationPicked slot is called as the map would call it, with the position
    // wrapped in a QVariant. The call also leads to one reverse-geocode request, which
    // reviewMapIgnoresPicks counts.
    QMetaObject::invokeMethod(state(), "mapLocationPicked",
                              Q_ARG(QVariant, QVariant::fromValue(GeoPosition(lat, lng))));
}

void CreateStoreTest::openReview(const QString& name)
{
    // The name has to pass the review's check (a non-blank one passes), or the dialog never opens
    // and the wait below fails.
    type("storeNameField", name);
    setLocation(6.5, 3.4);
    m_harness.click(m_harness.findItem("createStoreButton"));
    QTRY_VERIFY(opened("reviewDialog"));
}

QString CreateStoreTest::snackText() const
{
    QObject* snack = m_harness.findObject("noticeSnackBar");
    // A missing or hidden snack bar gives an empty string, so comparing with QString() asserts
    // that no notice is showing.
    return snack && snack->property("visible").toBool() ? snack->property("message").toString() : QString();
}

bool CreateStoreTest::shown(const QString& name) const
{
    // findObject comes first so that non-item objects such as popups are found, and findItem
    // second for plain items. A name that matches nothing counts as not shown.
    QObject* object = m_harness.findObject(name);
    if (!object)
        object = m_harness.findItem(name);
    return object && object->property("visible").toBool();
}

bool CreateStoreTest::opened(const QString& name) const
{
    // Tests wait on this before clicking inside a popup, so the clicks land on controls in their
    // final places. A popup that is not found counts as not opened.
    QObject* popup = m_harness.findObject(name);
    return popup && popup->property("opened").toBool();
}

QJsonArray CreateStoreTest::ownerStores()
{
    // The stack's control endpoint lists every stored store; qWaitFor runs the event loop until
    // the reply finishes, for up to 10 s.
    QNetworkAccessManager network;
    QUrl url = m_cloud.address();
    url.setPath(QStringLiteral("/_control/documents/stores"));
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    // deleteLater only takes effect in the event loop, so readAll below still reads the reply.
    reply->deleteLater();
    if (!finished)
        return {};
    QJsonArray mine;
    // Reply JSON that is not an array gives an empty loop. Only stores whose ownerId is this
    // case's uid are kept, so stores left by other cases do not count.
    for (const QJsonValue store : QJsonDocument::fromJson(reply->readAll()).array()) {
        if (store.toObject()["fields"].toObject()["ownerId"].toString() == m_uid)
            mine.append(store);
    }
    return mine;
}

QQuickItem* CreateStoreTest::screenMap() const
{
    QQuickItem* map = m_harness.findItem("screenMap");
    // The web view exists only once its loader has made it, so QTRY_VERIFY(screenMap()) waits for
    // the page to be created.
    return map ? map->findChild<QQuickItem*>("mapWebView") : nullptr;
}

void CreateStoreTest::reviewAndSaveChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("located");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("reviewOpens");
    QTest::newRow("no location") << "Shop" << false << "Please complete required fields" << false;
    QTest::newRow("no name") << "" << true << "Please complete required fields" << false;
    // Three spaces pass the review's check but not the save's, which refuses with a different
    // message; the review opens and the confirm is what gets refused.
    QTest::newRow("blank name passes the review, not the save")
        << "   " << true << "Store name and location required" << true;
}

void CreateStoreTest::reviewAndSaveChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, located);
    QFETCH(QString, refusal);
    QFETCH(bool, reviewOpens);
    openScreen();
    type("storeNameField", name);
    if (located)
        setLocation(6.5, 3.4);
    m_harness.click(m_harness.findItem("createStoreButton"));
    // Only the blank-name row reaches the confirm; the other rows are refused by Create itself.
    if (reviewOpens) {
        QTRY_VERIFY(opened("reviewDialog"));
        m_harness.click(m_harness.findItem("confirmButton"));
    }
    QTRY_COMPARE(snackText(), refusal);
    QVERIFY(!state()->property("saving").toBool());
    // Every refusal happens before any request, and saving is false again afterwards.
    QCOMPARE(m_cloud.requests("createStore").size(), qsizetype(0));
}

void CreateStoreTest::timePickerWritesTheShortTime_data()
{
    QTest::addColumn<QString>("field");
    // The hour column's index is the hour minus one, so 12 is index 11. The half column is 0 for
    // AM and 1 for PM, as the check after the click shows.
    QTest::addColumn<int>("hour"); // the dial's 1 to 12
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("pm");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << "openingTime" << 9 << 5 << false << "9:05 AM";
    QTest::newRow("noon") << "closingTime" << 12 << 30 << true << "12:30 PM";
    // Twelve with AM is midnight and gives "12:00 AM", while twelve with PM gives "12:30 PM".
    QTest::newRow("midnight") << "openingTime" << 12 << 0 << false << "12:00 AM";
}

void CreateStoreTest::timePickerWritesTheShortTime()
{
    QFETCH(QString, field);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, pm);
    QFETCH(QString, text);
    openScreen();
    m_harness.click(m_harness.findItem(field + "Field"));
    QTRY_VERIFY(opened("timePickerDialog"));
    m_harness.findItem("hourTumbler")->setProperty("currentIndex", hour - 1);
    // The minute column's index is the minute itself.
    m_harness.findItem("minuteTumbler")->setProperty("currentIndex", minute);
    // AM/PM is picked by a click on it, from the other half.
    QQuickItem* half = m_harness.findItem("halfTumbler");
    // The opposite half is set first, so the click has to change the value.
    half->setProperty("currentIndex", pm ? 0 : 1);
    wheel(half, pm ? 1 : -1); // past its end: no turn, but the column settles there at once
    // findIn searches inside the half column for the delegate of the wanted option.
    m_harness.click(ModuleHarness::findIn(half, pm ? "halfOptionPM" : "halfOptionAM"));
    QTRY_COMPARE(half->property("currentIndex").toInt(), pm ? 1 : 0);
    // A click that only turned the view would turn it back.
    QVERIFY(!QTest::qWaitFor([&] { return half->property("currentIndex").toInt() != (pm ? 1 : 0); }, 400));
    m_harness.click(m_harness.findItem("timeOkButton"));
    // field names the state property directly, so the row decides whether openingTime or
    // closingTime gets the text.
    QTRY_COMPARE(state()->property(qPrintable(field)).toString(), text);
    QTRY_VERIFY(!shown("timePickerDialog"));

    // Cancelling leaves the field as it was.
    m_harness.click(m_harness.findItem(field + "Field"));
    QTRY_VERIFY(opened("timePickerDialog"));
    m_harness.click(m_harness.findItem("timeCancelButton"));
    QTRY_VERIFY(!shown("timePickerDialog"));
    QCOMPARE(state()->property(qPrintable(field)).toString(), text);
}

void CreateStoreTest::wheel(QQuickItem* over, int notches)
{
    // The event carries the item's centre in scene coordinates and is sent to the window, so the
    // scene hands it to whatever item is under that point, as a real wheel would.
    const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    // 120 units of angle delta is one notch. A positive y turns away from the user; the pixel
    // delta is empty and the direction is not inverted.
    QWheelEvent event(at, m_harness.window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_harness.window(), &event);
}

void CreateStoreTest::timePickerTurnsWithTheWheel()
{
    openScreen();
    m_harness.click(m_harness.findItem("openingTimeField"));
    QTRY_VERIFY(opened("timePickerDialog"));
    QQuickItem* hours = m_harness.findItem("hourTumbler");
    QQuickItem* minutes = m_harness.findItem("minuteTumbler");
    QQuickItem* half = m_harness.findItem("halfTumbler");
    // Starting values: hour index 8 (9 o'clock), minute 59, AM.
    hours->setProperty("currentIndex", 8);
    minutes->setProperty("currentIndex", 59);
    half->setProperty("currentIndex", 0);

    // Down a notch is the next value; the hours and minutes wrap round, AM/PM stops at its ends.
    wheel(hours, -1);
    QCOMPARE(hours->property("currentIndex").toInt(), 9);
    wheel(hours, 2);
    QCOMPARE(hours->property("currentIndex").toInt(), 7);
    wheel(minutes, -1);
    QCOMPARE(minutes->property("currentIndex").toInt(), 0);
    wheel(half, 1);
    QCOMPARE(half->property("currentIndex").toInt(), 0);

    wheel(half, -1);
    QCOMPARE(half->property("currentIndex").toInt(), 1);
    wheel(half, -1);
    QCOMPARE(half->property("currentIndex").toInt(), 1);
    // The half column must stop moving before OK, so the value read is final.
    QTRY_VERIFY(!half->property("moving").toBool());
    m_harness.click(m_harness.findItem("timeOkButton"));
    QTRY_COMPARE(state()->property("openingTime").toString(), QStringLiteral("8:00 PM"));
}

void CreateStoreTest::wheelOverTheMapScrollsThePageUntilTheMapIsUsed()
{
    openScreen();
    // Short enough that the form scrolls.
    m_harness.window()->resize(1280, 720);
    // The guard puts the tall window back even when a QTRY macro leaves the case early, so later
    // cases keep a form that needs no scrolling.
    const auto restoreSize = qScopeGuard([this] { m_harness.window()->resize(1280, 1500); });
    QQuickItem* map = m_harness.findItem("screenMap");
    // Up to 20 s for the map's web view to be created and its loader to be visible.
    QTRY_VERIFY_WITH_TIMEOUT(screenMap() && map->findChild<QQuickItem*>("mapWebViewLoader")->isVisible(), 20000);
    // The page's flickable, whose contentY is the form's scroll offset.
    auto* page = qobject_cast<QQuickItem*>(map->property("page").value<QObject*>());
    QVERIFY(page);
    // The resize lands when the display server answers: a page scrolled before it still has the tall
    // window's bounds, and the scroll is clamped away under the pointer.
    QTRY_VERIFY(page->height() < 720);
    // Both lambdas recompute on each call, since scrolling moves the map within the window.
    const auto mapCentre = [&] { return map->mapToScene(QPointF(map->width() / 2, map->height() / 2)).toPoint(); };
    const auto mapInView = [&] { return QRect(QPoint(), m_harness.window()->size()).contains(mapCentre()); };
    // Bring the map into view, with room to scroll both ways.
    page->setProperty("contentY",
                      map->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 100);
    // The layout has to be polished before the check, or the map's scene position would be the old
    // one.
    QVERIFY(QQuickTest::qWaitForPolish(m_harness.window()));
    QVERIFY(mapInView());
    // Moving the pointer onto the map matters here: later, leaving the map is what ends its use.
    QTest::mouseMove(m_harness.window(), mapCentre());

    // Up a notch: the map sits low on the form, so there is room above.
    qreal before = page->property("contentY").toReal();
    QVERIFY(before > 0);
    wheel(map, 1);
    QTRY_VERIFY(page->property("contentY").toReal() < before);
    QVERIFY(mapInView());

    // Clicked, the map is in use: the wheel is the map's, until the pointer leaves it.
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, mapCentre());
    QTRY_VERIFY(map->property("inUse").toBool());
    before = page->property("contentY").toReal();
    wheel(map, 1);
    // qWaitFor stays false only if contentY never changes within 300 ms, so this asserts the page
    // did not scroll.
    QVERIFY(!QTest::qWaitFor([&] { return page->property("contentY").toReal() != before; }, 300));
    // The pointer goes to the window's corner, outside the map.
    QTest::mouseMove(m_harness.window(), QPoint(5, 5));
    QTRY_VERIFY(!map->property("inUse").toBool());
}

void CreateStoreTest::storeIsCreatedAsEntered()
{
    openScreen();
    QObject* form = state();
    // The name has spaces at both ends: the review and the success text show it as typed, and the
    // request body sends it trimmed.
    type("storeNameField", " Mama Nkechi Corner ");

    // Hours: "Add Hours" needs both times; equal entries are kept; a chip's icon removes its entry.
    form->setProperty("openingTime", "9:05 AM");
    m_harness.click(m_harness.findItem("addHoursButton"));
    QCOMPARE(form->property("businessHours").toList().size(), 0);
    form->setProperty("closingTime", "6:30 PM");
    // The same pair is added twice, and the check at the end shows both entries kept.
    for (int i = 0; i < 2; ++i) {
        form->setProperty("openingTime", "9:05 AM");
        form->setProperty("closingTime", "6:30 PM");
        m_harness.click(m_harness.findItem("addHoursButton"));
    }
    form->setProperty("openingTime", "1:00 AM");
    form->setProperty("closingTime", "2:00 AM");
    m_harness.click(m_harness.findItem("addHoursButton"));
    // A successful add clears the time fields.
    QCOMPARE(form->property("openingTime").toString(), QString());
    // The click on the chip's remove icon has to wait until the chip is laid out, or it could hit
    // the wrong place.
    QTRY_VERIFY(m_harness.findItem("hoursChip2") && m_harness.findItem("hoursChip2")->x() > 0); // laid out
    QVERIFY(m_harness.visibleTexts(m_harness.findItem("hoursChips")).contains("1:00 AM - 2:00 AM"));
    // Removing the third entry leaves the two equal ones.
    m_harness.click(m_harness.findItem("removeHours2"));
    QTRY_COMPARE(form->property("businessHours").toList().size(), 2);
    // A pair picked but not added is sent last, without a chip.
    form->setProperty("openingTime", "7:00 AM");
    form->setProperty("closingTime", "8:00 PM");

    type("accountNameField", " Ngozi Eze ");
    type("accountNumberField", "0123456789");
    m_harness.click(m_harness.findItem("bankPicker"));
    QTRY_VERIFY(opened("bankPickerSheet"));
    // The unfiltered list is expected to hold 48 banks; typing "ZEN" below narrows it to one row.
    QTRY_COMPARE(m_harness.findItem("bankList")->property("count").toInt(), 48);
    // Typing goes straight into the search.
    QTRY_VERIFY(m_harness.findItem("bankSearchField")->hasActiveFocus());
    for (const char key : {'Z', 'E', 'N'})
        QTest::keyClick(m_harness.window(), key);
    QTRY_COMPARE(m_harness.findItem("bankList")->property("count").toInt(), 1);
    // bank0 is the first row of the filtered list.
    m_harness.click(m_harness.findItem("bank0"));
    QTRY_VERIFY(!shown("bankPickerSheet"));
    QCOMPARE(m_harness.findItem("bankPickerText")->property("text").toString(), QStringLiteral("Zenith Bank"));

    // Every change of the address asks for suggestions; a chosen one sets address and location.
    type("addressField", "ikeja");
    QTRY_COMPARE(m_cloud.requestsTo("/maps/api/place/autocomplete/json").size(), qsizetype(5));
    QTRY_VERIFY(shown("predictionsCard"));
    m_harness.click(m_harness.findItem("prediction0"));
    QTRY_COMPARE(form->property("address").toString(), kMallDescription);
    QTRY_VERIFY(!shown("predictionsCard"));
    // The coordinates come with the chosen suggestion; the zero count of geocode requests below
    // shows that no separate lookup was made.
    QCOMPARE(form->property("location").value<GeoPosition>(), GeoPosition(6.6142, 3.3581));
    QVERIFY(shown("locationSelectedBadge"));
    QCOMPARE(m_cloud.requestsTo("/maps/api/geocode/json").size(), qsizetype(0));

    m_harness.click(m_harness.findItem("createStoreButton"));
    QTRY_VERIFY(opened("reviewDialog"));
    const QStringList review =
        m_harness.visibleTexts(m_harness.findObject("reviewDialog")->property("contentItem").value<QQuickItem*>());
    QVERIFY(review.contains(" Mama Nkechi Corner "));
    QVERIFY(review.contains(kMallDescription));
    QVERIFY(!shown("existingProductsBox"));
    m_harness.click(m_harness.findItem("confirmButton"));

    QTRY_VERIFY_WITH_TIMEOUT(opened("storeCreatedDialog"), 15000);
    const QJsonArray sent = m_cloud.requests("createStore");
    QCOMPARE(sent.size(), qsizetype(1));
    // The body is compared as an exact string, so field order, trimming and number formatting all
    // count. The hours picked but never added come last.
    QCOMPARE(
        sent[0].toObject()["body"].toString(),
        QStringLiteral(
            R"j({"type":"createStore","name":"Mama Nkechi Corner","address":"%1","lat":6.6142,"lng":3.3581,)j"
            R"j("businessHours":[{"open":"9:05 AM","close":"6:30 PM"},{"open":"9:05 AM","close":"6:30 PM"},)j"
            R"j({"open":"7:00 AM","close":"8:00 PM"}],"useExistingProducts":false,)j"
            R"j("bankDetails":{"accountName":"Ngozi Eze","accountNumber":"0123456789","bankName":"Zenith Bank"}})j")
            .arg(kMallDescription));
    bool bearer = false;
    // Headers are recorded as [name, value] pairs. Any Authorization header matches
    // case-insensitively, as long as its value starts with "Bearer " and runs past 20 characters;
    // the token itself is not checked.
    for (const QJsonValue header : sent[0].toObject()["headers"].toArray())
        bearer |= header[0].toString().compare("Authorization", Qt::CaseInsensitive) == 0 &&
                  header[1].toString().startsWith("Bearer ") && header[1].toString().size() > 20;
    QVERIFY(bearer);
    // Saving does not fold the unadded pair into the list, and it leaves the time fields as they
    // were.
    QCOMPARE(form->property("businessHours").toList().size(), 2);
    QCOMPARE(form->property("openingTime").toString(), QStringLiteral("7:00 AM"));

    // A backend read independent of the request body: the document really exists, with trimmed
    // fields.
    const QJsonArray stores = ownerStores();
    QCOMPARE(stores.size(), qsizetype(1));
    const QJsonObject fields = stores[0].toObject()["fields"].toObject();
    QCOMPARE(fields["name"].toString(), QStringLiteral("Mama Nkechi Corner"));
    QCOMPARE(fields["address"].toString(), kMallDescription);
    QCOMPARE(fields["lat"].toDouble(), 6.6142);
    QCOMPARE(fields["lng"].toDouble(), 3.3581);
    QCOMPARE(fields["businessHours"].toArray().size(), qsizetype(3));
    QCOMPARE(fields["bankDetails"].toObject()["bankName"].toString(), QStringLiteral("Zenith Bank"));

    // The untrimmed name, which gives two spaces on each side inside the sentence.
    QCOMPARE(m_harness.findItem("storeCreatedText")->property("text").toString(),
             QStringLiteral(" Mama Nkechi Corner  is now live and ready for customers."));
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, QPoint(5, 5)); // a tap outside does not close it
    QVERIFY(shown("storeCreatedDialog"));
    m_harness.click(m_harness.findItem("awesomeButton"));
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantDashboard"));
}

void CreateStoreTest::saveFailuresKeepTheForm_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("201 empty body") << createStoreReply(201, "")
                                    << "Error creating store: Exception: Server returned invalid response: ";
    QTest::newRow("201 not JSON") << createStoreReply(201, "Created")
                                  << "Error creating store: Exception: Server returned invalid response: Created";
    QTest::newRow("400 with error") << createStoreReply(400, R"({"success":false,"error":"Store limit reached"})")
                                    << "Error creating store: Exception: Store limit reached";
    // A missing or null error, or JSON that is not an object, gives the generic message with the
    // status code.
    QTest::newRow("500 without error") << createStoreReply(500, R"({"success":false})")
                                       << "Error creating store: Exception: Failed to create store (500)";
    QTest::newRow("500 null error") << createStoreReply(500, R"({"error":null})")
                                    << "Error creating store: Exception: Failed to create store (500)";
    QTest::newRow("JSON that is not an object")
        << createStoreReply(503, "[1]") << "Error creating store: Exception: Failed to create store (503)";
}

void CreateStoreTest::saveFailuresKeepTheForm()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, message);
    QVERIFY(m_cloud.script(reply));
    openScreen();
    openReview("Corner Shop");
    // Fails the test unless the line is written.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("CREATE STORE ERROR: " + message.mid(22)));
    m_harness.click(m_harness.findItem("confirmButton"));
    QTRY_COMPARE_WITH_TIMEOUT(snackText(), message, 15000);
    QCOMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("CreateStoreScreen"));
    QVERIFY(!state()->property("saving").toBool());
    // The typed name is still in the state, so the failure kept the form.
    QCOMPARE(state()->property("storeName").toString(), QStringLiteral("Corner Shop"));
    QVERIFY(!shown("storeCreatedDialog"));
}

void CreateStoreTest::signedOutOwnerCannotSave()
{
    openScreen();
    // The screen loads while signed in and the sign-out comes after, so the refusal has to come
    // from the check made at save time.
    AppServices::instance().auth()->signOut();
    openReview("Corner Shop");
    m_harness.click(m_harness.findItem("confirmButton"));
    QTRY_COMPARE(snackText(), QStringLiteral("Error creating store: Exception: Not logged in"));
    QCOMPARE(m_cloud.requests("createStore").size(), qsizetype(0));
}

void CreateStoreTest::ownerOfAnotherStoreChoosesProducts()
{
    // The project ID comes from the environment, with a default for the local stack.
    const QString project = qEnvironmentVariable("BREVLO_FIREBASE_PROJECT_ID", "demo-brevlo");
    // The document is written in the Firestore REST value format: ownerId is this case's uid, so
    // the new owner now owns one store.
    QVERIFY(m_admin.writeDocument(
        project, "stores/first-" + m_uid,
        {{"ownerId", QJsonObject{{"stringValue", m_uid}}}, {"name", QJsonObject{{"stringValue", "First"}}}}));
    openScreen();
    // The screen finds out about the other store asynchronously, hence the polling.
    QTRY_VERIFY(state()->property("ownsAnotherStore").toBool());
    type("storeNameField", "Second");
    setLocation(6.5, 3.4);
    m_harness.click(m_harness.findItem("createStoreButton"));
    // The box appears only for an owner of another store; storeIsCreatedAsEntered checks that it
    // stays hidden otherwise.
    QTRY_VERIFY(shown("existingProductsBox"));
    m_harness.click(m_harness.findItem("useExistingProductsBox"));
    QTRY_VERIFY(state()->property("useExistingProducts").toBool());
    m_harness.click(m_harness.findItem("confirmButton"));
    QTRY_VERIFY_WITH_TIMEOUT(opened("storeCreatedDialog"), 15000);
    QVERIFY(m_cloud.requests("createStore")[0].toObject()["body"].toString().contains(R"("useExistingProducts":true)"));
}

void CreateStoreTest::editsFromTheReview()
{
    openScreen();
    openReview("Shop");

    // The address edit saves without a search and reopens the review.
    m_harness.click(m_harness.findItem("editAddressButton"));
    QTRY_VERIFY(opened("editTextDialog"));
    QTRY_VERIFY(!shown("reviewDialog"));
    // The text is set directly, not typed, and no address had been typed before, so the zero
    // autocomplete count shows that the edit's save made no search.
    m_harness.findItem("editTextField")->setProperty("text", "1 Broad Street");
    m_harness.click(m_harness.findItem("editSaveButton"));
    QTRY_VERIFY(opened("reviewDialog"));
    QCOMPARE(state()->property("address").toString(), QStringLiteral("1 Broad Street"));
    QCOMPARE(m_cloud.requestsTo("/maps/api/place/autocomplete/json").size(), qsizetype(0));

    // An emptied name is refused instead of the review.
    m_harness.click(m_harness.findItem("editNameButton"));
    QTRY_VERIFY(opened("editTextDialog"));
    QCOMPARE(m_harness.findItem("editTextField")->property("text").toString(), QStringLiteral("Shop"));
    // An emptied name is refused, and the edit has already been written through, since the name
    // field on the form is empty too.
    m_harness.findItem("editTextField")->setProperty("text", "");
    m_harness.click(m_harness.findItem("editSaveButton"));
    QTRY_COMPARE(snackText(), QStringLiteral("Please complete required fields"));
    QVERIFY(!shown("reviewDialog"));
    QCOMPARE(m_harness.findItem("storeNameField")->property("text").toString(), QString());
    QTRY_VERIFY(!shown("editTextDialog"));

    // Back to the map, with a hint.
    type("storeNameField", "Shop");
    m_harness.click(m_harness.findItem("createStoreButton"));
    QTRY_VERIFY(opened("reviewDialog"));
    m_harness.click(m_harness.findItem("editLocationButton"));
    QTRY_VERIFY(!shown("reviewDialog"));
    QTRY_COMPARE(snackText(), QStringLiteral("Tap the map or drag the marker to adjust the location."));
    QCOMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("CreateStoreScreen"));
}

void CreateStoreTest::closingWhileSavingShowsNothing()
{
    // The reply comes after 1.5 s, which leaves time to leave the screen while the save is still
    // running.
    QVERIFY(m_cloud.script(
        QJsonObject{{"type", "createStore"}, {"delayMs", 1500}, {"status", 400}, {"body", R"({"error":"late"})"}}));
    openScreen();
    openReview("Shop");
    m_harness.click(m_harness.findItem("confirmButton"));
    QTRY_VERIFY(state()->property("saving").toBool());
    QVERIFY(shown("savingSpinner"));
    // The request has reached the stack before the screen is left, so the late reply is really on
    // its way.
    QTRY_COMPARE(m_cloud.requests("createStore").size(), qsizetype(1));
    QTRY_VERIFY(!shown("reviewDialog"));
    // The capture starts before the back click, so it covers everything logged after the screen
    // closes.
    DebugCapture debug;
    m_harness.click(m_harness.findItem("backButton"));
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantDashboard"));
    // The checks below run only once moduleNetworkIdle() holds, waiting for up to 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(moduleNetworkIdle(), 15000);
    QCOMPARE(snackText(), QString());
    // The late error reaches neither the snack bar nor the debug log.
    QCOMPARE(debug.linesStartingWith(QStringLiteral("CREATE STORE")), QStringList());
}

void CreateStoreTest::mapClickSetsLocationAndAddress()
{
    openScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screenMap(), 10000);
    // The probe runs scripts in the screen map's web view.
    WebPageProbe page(screenMap());
    QVERIFY(page.waitFor(kPageReady));
    // Without a location the page shows the default position.
    const QVariantMap shown = page.run("fakeMaps.state()")->toMap();
    QCOMPARE(shown["center"].toMap()["lat"].toDouble(), 6.5244);
    QCOMPARE(shown["marker"].toMap()["title"].toString(), QStringLiteral("Store location"));
    QVERIFY(shown["marker"].toMap()["draggable"].toBool());

    QVERIFY(page.run(clickOnMap(6.6018, 3.3515)));
    QTRY_VERIFY_WITH_TIMEOUT(state()->property("location").isValid(), 10000);
    const GeoPosition picked = state()->property("location").value<GeoPosition>();
    // A tolerance of 0.002 degrees allows for the click landing on a whole pixel.
    QVERIFY(qAbs(picked.latitude() - 6.6018) < 0.002 && qAbs(picked.longitude() - 3.3515) < 0.002);
    // The address comes from the stack's reverse geocoding of the clicked position.
    QTRY_COMPARE(state()->property("address").toString(), QStringLiteral("Allen Avenue, Ikeja, Lagos, Nigeria"));
    // The picked position comes back to the page, which centres on it at zoom 16.
    QVERIFY(page.waitFor(QStringLiteral("fakeMaps.state().zoom === 16 && fakeMaps.state().center.lat === %1")
                             .arg(coordinateText(picked.latitude()))));
}

void CreateStoreTest::markerDragReportsTheDrop()
{
    openScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screenMap(), 10000);
    WebPageProbe page(screenMap());
    QVERIFY(page.waitFor(kPageReady));
    // A drop near Yaba Market takes its address.
    QVERIFY(page.run(dragMarkerTo(6.515, 3.370)));
    QTRY_VERIFY_WITH_TIMEOUT(state()->property("location").isValid(), 10000);
    const GeoPosition dropped = state()->property("location").value<GeoPosition>();
    // The drop point is checked within 0.001 degrees, and on failure the message prints the
    // coordinates that arrived.
    QVERIFY2(qAbs(dropped.latitude() - 6.515) < 0.001 && qAbs(dropped.longitude() - 3.370) < 0.001,
             qPrintable(QStringLiteral("%1,%2").arg(dropped.latitude()).arg(dropped.longitude())));
    QTRY_COMPARE(state()->property("address").toString(), QStringLiteral("Yaba Market, Yaba, Lagos, Nigeria"));
}

void CreateStoreTest::chosenPlaceMovesThePageMarker()
{
    openScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screenMap(), 10000);
    WebPageProbe page(screenMap());
    QVERIFY(page.waitFor(kPageReady));
    // selectPlace gets a place ID and its description. The page marker moves to that place's
    // coordinates at zoom 16, and the address becomes the description passed in.
    QMetaObject::invokeMethod(state(), "selectPlace", Q_ARG(QString, "local-lekki-phase-1"), Q_ARG(QString, "Lekki"));
    QVERIFY(page.waitFor("var s = fakeMaps.state(); s.zoom === 16 && s.center.lat === 6.4474 && "
                         "s.center.lng === 3.4723 && s.marker.position.lng === 3.4723"));
    QCOMPARE(state()->property("address").toString(), QStringLiteral("Lekki"));
}

void CreateStoreTest::reviewMapIgnoresPicks()
{
    openScreen();
    type("storeNameField", "Shop");
    setLocation(6.6142, 3.3581);
    m_harness.click(m_harness.findItem("createStoreButton"));
    QTRY_VERIFY(opened("reviewDialog"));
    StoreMapState* reviewMap = nullptr;
    // The review's map state is created with the dialog, so the lookup is retried until it exists;
    // the assignment inside QTRY_VERIFY keeps the pointer that was found.
    QTRY_VERIFY((reviewMap = m_harness.findItem("reviewMap")
                                 ? m_harness.findItem("reviewMap")->findChild<StoreMapState*>()
                                 : nullptr));
    QVERIFY(GeoPosition::fromVariant(reviewMap->initialLocation()) == GeoPosition(6.6142, 3.3581));
    // A position the review's page reports goes nowhere.
    QMetaObject::invokeMethod(reviewMap->bridge(), "postMessage",
                              Q_ARG(QString, "{\"type\":\"location\",\"lat\":6.62,\"lng\":3.37}"));
    // The state's location is still the one set above for the full 300 ms.
    QVERIFY(!QTest::qWaitFor(
        [&] { return state()->property("location").value<GeoPosition>() != GeoPosition(6.6142, 3.3581); }, 300));
    QCOMPARE(m_cloud.requestsTo("/maps/api/geocode/json").size(), qsizetype(1)); // the one of setLocation above
}

void CreateStoreTest::brokenMapsScriptFailsOnlyInThePage()
{
    // Every load fails: a page of the case before, still loading on a busy machine, takes one too.
    QVERIFY(m_cloud.script(QJsonObject{{"type", "@maps-js"}, {"status", 500}, {"body", "no"}, {"times", 100}}));
    openScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screenMap(), 10000);
    WebPageProbe page(screenMap());
    // The page shows its own failure text in the loading box.
    QVERIFY(page.waitFor("!!document.getElementById('loading') && "
                         "document.getElementById('loading').textContent === 'Unable to load Google Maps.'"));
    // The web view stays up and the QML error item stays hidden, so the failure shows only inside
    // the page.
    QVERIFY(m_harness.findItem("screenMap")->findChild<QQuickItem*>("mapWebViewLoader")->isVisible());
    QVERIFY(!shown("mapError"));
}

// The test's maps key is hostile: it reaches the service intact and changes nothing in the page.
void CreateStoreTest::hostileKeyStaysAKey()
{
    openScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screenMap(), 10000);
    WebPageProbe page(screenMap());
    QVERIFY(page.waitFor(kPageReady));
    // Nothing from the key ran as script in the page.
    QCOMPARE(page.run("typeof window.injected")->toString(), QStringLiteral("undefined"));
    const QString key = qEnvironmentVariable("BREVLO_MAPS_KEY");
    // The key has to contain a closing script tag, or this case would test nothing.
    QVERIFY(key.contains("</script>"));
    // The recorded query shows the key percent-encoded, with nothing added or lost, followed by
    // the fixed parameters.
    QCOMPARE(m_cloud.requestsTo("/maps/api/js")[0].toObject()["query"].toString(),
             "key=" + QUrl::toPercentEncoding(key) + "&v=weekly&libraries=marker");
}

void CreateStoreTest::mapPageKeepsItsDocument_data()
{
    // Each script sends the page's frame to %1, another document.
    QTest::addColumn<QString>("script");
    // A direct assignment; a clicked link; a POST form; and a meta refresh of zero seconds.
    QTest::newRow("script") << "location.href = '%1'";
    QTest::newRow("link")
        << "var a = document.createElement('a'); a.href = '%1'; document.body.appendChild(a); a.click()";
    QTest::newRow("form") << "var f = document.createElement('form'); f.action = '%1'; f.method = 'post'; "
                             "document.body.appendChild(f); f.submit()";
    QTest::newRow("refresh") << "var m = document.createElement('meta'); m.httpEquiv = 'refresh'; "
                                "m.content = '0;url=%1'; document.head.appendChild(m)";
}

void CreateStoreTest::mapPageKeepsItsDocument()
{
    QFETCH(QString, script);
    // A local listener that counts connections, used as the foreign address.
    ProbeServer foreign;
    QVERIFY(foreign.isListening());
    openScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screenMap(), 10000);
    WebPageProbe page(screenMap());
    QVERIFY(page.waitFor(kPageReady));
    // window.stayed marks this document; a page that had been replaced would no longer have it.
    QVERIFY(page.run("window.stayed = 'yes'; " + script.arg(foreign.address("foreign").toString()) + "; true"));

    // A navigation let through asks the foreign address at once: give it the time to.
    QVERIFY(!QTest::qWaitFor([&] { return foreign.connections() > 0; }, 3000));
    QCOMPARE(page.run("window.stayed")->toString(), QStringLiteral("yes"));
    // The page still speaks to the module over its bridge.
    QVERIFY(page.run(clickOnMap(6.6018, 3.3515)));
    // After the attempt, a click on the map still sets the location on the module's state.
    QTRY_VERIFY_WITH_TIMEOUT(state()->property("location").isValid(), 10000);
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CreateStoreTest)
#include "create_store_test.moc"
