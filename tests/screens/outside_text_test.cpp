// Every screen and dialog of the running module over data whose every outside text carries markup
// and a picture at a local probe: the markup shows as typed, nothing reaches the probe, and no
// stored picture address loads a local file.

#include "local_cloud_control.h"
#include "module_harness.h"
#include "probe_server.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <functional>

namespace {

// One row's sign-in: the credentials, and the dashboard screen name passed to signIn with them.
struct Account {
    QString email;
    QString password;
    QString dashboard;
};

// The rows are grouped by these three accounts, so signInAs only signs in again when the account
// changes.
const Account kOwner{"adunni@example.com", "demo-owner-1", "MerchantDashboard"};
const Account kManager{"tunde@example.com", "demo-manager-1", "ManagerDashboardScreen"};
const Account kStaff{"chidi@example.com", "demo-staff-1", "StaffDashboard"};

// The stored texts that screens show: names, addresses, bank details, item lines.
const QStringList kShownFields{"name",        "storeName",   "address", "accountName", "bankName",
                               "description", "displayName", "barcode", "reference"};

// Visits the item and then each descendant, depth first, parents before children.
void forEachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit)
{
    visit(item);
    for (QQuickItem* child : item->childItems())
        forEachItem(child, visit);
}

// An item counts as shown only when it and every ancestor are visible and none has an opacity of
// exactly 0. A page faded out to 0 therefore hides its texts even while it is still marked
// visible.
bool shownOnScreen(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() == 0)
            return false;
    }
    return true;
}

// Text, TextEdit and TextInput, the three Qt Quick items that display a text property.
bool isTextItem(const QQuickItem* item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

// Class name, object name and text, for failure listings.
QString describe(const QQuickItem* item)
{
    return QStringLiteral("%1 \"%2\": %3")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
             item->property("text").toString());
}

} // namespace

// Registers Account as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(Account)

class OutsideTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenShowsOutsideTextAsTyped_data();
    void screenShowsOutsideTextAsTyped();

private:
    // Returns the demo data as compact JSON with the markup added, or an empty array when the demo
    // file cannot be opened.
    [[nodiscard]] QByteArray markedDemo() const;
    // Bold markup followed by an image tag pointing at the probe's address for that field name.
    [[nodiscard]] QString markup(const QString& field) const;
    // Signs in through the shared harness unless that account is already signed in.
    void signInAs(const Account& account);
    // Text items whose text carries the markup, by where they are: drawn as rich text, shown.
    [[nodiscard]] QStringList richTexts() const;
    // Shown on screen, in the item of that name (anywhere when none).
    [[nodiscard]] bool markupShown(const QString& part = {}) const;
    // A screen still loading shows a running busy indicator; its actions wait for it.
    [[nodiscard]] bool busyIndicatorShown() const;
    // Sources of image items that point at local files, as the marked imageUrl values do.
    [[nodiscard]] QStringList localPictures() const;

    // Receives any request made for a marked picture; the check at the end of each row counts its
    // connections.
    ProbeServer m_probe;
    // The local backend stack, located from the environment, that is loaded with the marked data
    // and scripted with replies.
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    // One window, started once, is shared by every row; its sign-in and screens carry over between
    // rows.
    ModuleHarness m_harness{QSize(1280, 1500)};
    // E-mail of the account signed in last, empty before the first sign-in.
    QString m_signedIn;
};

QString OutsideTextTest::markup(const QString& field) const
{
    return QStringLiteral("<b>%1</b><img src=\"%2\">").arg(field, m_probe.address(field).toString());
}

// Every object and array is rebuilt bottom up. Only the documents and the accounts' display names
// change; every other key keeps its value.
QByteArray OutsideTextTest::markedDemo() const
{
    QFile file(QStringLiteral(BREVLO_DEMO_DATA));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Elements of an array are passed their array's key, so a list stored under a shown field such
    // as "name" gets each of its strings marked.
    const std::function<QJsonValue(const QString&, const QJsonValue&)> mark = [&](const QString& key,
                                                                                  const QJsonValue& value) {
        if (value.isObject()) {
            QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                it.value() = mark(it.key(), it.value());
            return QJsonValue(object);
        }
        if (value.isArray()) {
            QJsonArray array = value.toArray();
            for (auto it = array.begin(); it != array.end(); ++it)
                *it = mark(key, *it);
            return QJsonValue(array);
        }
        // Each imageUrl becomes a file URL in the temp folder, whatever it held before, so any
        // image that loads it shows up in localPictures.
        if (key == QLatin1String("imageUrl"))
            return QJsonValue(QUrl::fromLocalFile(QDir::temp().filePath("brevlo-probe.png")).toString());
        // Only strings under the listed keys are marked. For example, "Rice" stored under "name"
        // becomes "Rice" followed by the bold "name" and the probe image; numbers and other keys
        // are left alone.
        if (value.isString() && kShownFields.contains(key))
            return QJsonValue(value.toString() + markup(key));
        return value;
    };
    QJsonObject demo = QJsonDocument::fromJson(file.readAll()).object();
    // Accounts keep their e-mail addresses and passwords, so that they still sign in.
    demo["documents"] = mark({}, demo["documents"]);
    // Each account is rebuilt with only its display name marked. An account with no display name
    // gets the markup alone.
    QJsonArray accounts;
    for (const QJsonValue account : demo["accounts"].toArray()) {
        QJsonObject marked = account.toObject();
        marked["displayName"] = marked["displayName"].toString() + markup("displayName");
        accounts.append(marked);
    }
    demo["accounts"] = accounts;
    return QJsonDocument(demo).toJson(QJsonDocument::Compact);
}

// Loads the marked data into the stack before the window starts, so the first screen already reads
// the marked records.
void OutsideTextTest::initTestCase()
{
    QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    QVERIFY(m_probe.isListening());
    const QByteArray demo = markedDemo();
    QVERIFY(!demo.isEmpty());
    QVERIFY2(m_cloud.loadDemo(demo), "the marked demo data could not be loaded");
    QVERIFY(m_harness.start());
}

// Puts the unmarked demo back, so later tests against the same stack read the ordinary data.
void OutsideTextTest::cleanupTestCase()
{
    QFile demo(QStringLiteral(BREVLO_DEMO_DATA));
    QVERIFY(demo.open(QIODevice::ReadOnly) && m_cloud.loadDemo(demo.readAll()));
}

// QVERIFY2 returns only from this helper on failure, leaving m_signedIn unchanged; the caller
// checks currentTestFailed for that reason.
void OutsideTextTest::signInAs(const Account& account)
{
    if (m_signedIn == account.email)
        return;
    QVERIFY2(m_harness.signIn(account.email, account.password, account.dashboard), qPrintable(account.email));
    m_signedIn = account.email;
}

// Matches on the probe's address for an empty field name, and reports every Text or TextEdit
// holding it whose format is anything but plain.
QStringList OutsideTextTest::richTexts() const
{
    const QString probe = m_probe.address({}).toString();
    QStringList found;
    forEachItem(m_harness.window()->contentItem(), [&](QQuickItem* item) {
        // TextInput has no textFormat property and is left out here.
        const bool formatted = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
        // Text.PlainText and TextEdit.PlainText are both 0.
        if (formatted && item->property("text").toString().contains(probe) && item->property("textFormat").toInt() != 0)
            found.append(describe(item));
    });
    return found;
}

// Reports whether any running BusyIndicator is shown on screen, checked through every ancestor.
bool OutsideTextTest::busyIndicatorShown() const
{
    bool busy = false;
    forEachItem(m_harness.window()->contentItem(), [&](QQuickItem* item) {
        busy = busy ||
               (item->inherits("QQuickBusyIndicator") && item->property("running").toBool() && shownOnScreen(item));
    });
    return busy;
}

// An empty part searches from the window's content item; a part that cannot be found yields false,
// so the wait at the end of the row keeps retrying until the part appears.
bool OutsideTextTest::markupShown(const QString& part) const
{
    // findItem looks the part up by object name, as the data rows give it.
    QQuickItem* within = part.isEmpty() ? m_harness.window()->contentItem() : m_harness.findItem(part);
    if (!within)
        return false;
    const QString probe = m_probe.address({}).toString();
    bool shown = false;
    forEachItem(within, [&](QQuickItem* item) {
        shown = shown || (isTextItem(item) && shownOnScreen(item) && item->property("text").toString().contains(probe));
    });
    return shown;
}

// The image test covers QQuickImageBase, whose subclasses include Image, AnimatedImage and
// BorderImage.
QStringList OutsideTextTest::localPictures() const
{
    QStringList found;
    forEachItem(m_harness.window()->contentItem(), [&](QQuickItem* item) {
        if (item->inherits("QQuickImageBase") && item->property("source").toUrl().isLocalFile())
            found.append(item->property("source").toString());
    });
    return found;
}

void OutsideTextTest::screenShowsOutsideTextAsTyped_data()
{
    QTest::addColumn<Account>("account");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("properties");
    // Evaluated in the screen's own scope once it shows (opens a dialog, a tab, a sheet), and the
    // item in which its outside texts then show.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("part");
    // The backend's next reply, when the action asks it something.
    QTest::addColumn<QJsonObject>("reply");

    // The Ikeja store's properties, shared by the manager and staff rows.
    const QString ikeja = QStringLiteral("{storeId: 'store-ikeja'}");
    QTest::newRow("owner's dashboard, stores") << kOwner << "MerchantDashboard"
                                               << "{storeId: 'store-hq'}"
                                               << ""
                                               << "" << QJsonObject();
    // The staff list is switched on through dashboardState, and its texts are looked for inside
    // staffCard.
    QTest::newRow("owner's dashboard, staff") << kOwner << "MerchantDashboard"
                                              << "{storeId: 'store-hq'}"
                                              << "dashboardState.selectListMode('staff')"
                                              << "staffCard" << QJsonObject();
    QTest::newRow("catalogue") << kOwner << "StoreProductsScreen"
                               << "{storeId: 'store-hq'}"
                               << ""
                               << "" << QJsonObject();
    QTest::newRow("catalogue, stores") << kOwner << "StoreProductsScreen"
                                       << "{storeId: 'store-hq'}"
                                       << "tabs.currentIndex = 1"
                                       << "storeList" << QJsonObject();
    QTest::newRow("product form") << kOwner << "StoreProductsScreen"
                                  << "{storeId: 'store-hq'}"
                                  << "listState.openProductForm('prod-rice')"
                                  << "AddEditProductScreen" << QJsonObject();
    QTest::newRow("new staff account, stores") << kOwner << "AddStaffScreen"
                                               << "{}"
                                               << "storeSheet.open()"
                                               << "storeList" << QJsonObject();
    QTest::newRow("store page") << kOwner << "StoreDetailsPage" << ikeja << ""
                                << "" << QJsonObject();
    QTest::newRow("staff page") << kOwner << "StaffDetailsPage"
                                << "{storeId: 'store-ikeja', staffId: 'demo-staff-ikeja-2', ownerUid: 'demo-owner'}"
                                << ""
                                << "" << QJsonObject();
    QTest::newRow("analytics") << kOwner << "StoreAnalyticsScreen"
                               << "{ownerId: 'demo-owner'}"
                               << ""
                               << "" << QJsonObject();
    QTest::newRow("analytics of a store") << kOwner << "StoreAnalyticsScreen"
                                          << "{ownerId: 'demo-owner'}"
                                          << "storeAnalytics.selectStore('store-ikeja')"
                                          << "storeView" << QJsonObject();
    QTest::newRow("payout breakdown")
        << kOwner << "StoreAnalyticsScreen"
        << "{ownerId: 'demo-owner'}"
        << "storeAnalytics.selectStore('store-ikeja'); storeAnalytics.showPaymentBreakdownSheet()"
        << "" << QJsonObject();
    QTest::newRow("manager's console") << kManager << "ManagerDashboardScreen" << ikeja << ""
                                       << "" << QJsonObject();
    QTest::newRow("checked tokens") << kManager << "ManagerDashboardScreen" << ikeja
                                    << "checkedTokens.uid = 'demo-staff-ikeja'; checkedTokens.open()"
                                    << "checkedTokensList" << QJsonObject();
    QTest::newRow("staff payouts") << kManager << "ManagerDashboardScreen" << ikeja
                                   << "staffPayouts.uid = 'demo-staff-ikeja'; staffPayouts.open()"
                                   << "staffPayoutsList" << QJsonObject();
    QTest::newRow("counter") << kStaff << "StaffDashboard" << ikeja << ""
                             << "" << QJsonObject();
    // The backend is scripted to refuse this token with a marked message, which must appear as
    // typed in statusText.
    QTest::newRow("counter, token refused")
        << kStaff << "StaffDashboard" << ikeja << "dashboardState.tokenEdited('K7M2Q9X4TA')"
        << "statusText"
        << QJsonObject{{"type", "validate_token"},
                       {"json", QJsonObject{{"success", false}, {"message", markup("message")}}}};
    QTest::newRow("item verification") << kStaff << "StaffDashboard" << ikeja
                                       << "dashboardState.tokenEdited('H4D6P2V8LE')"
                                       << "verificationRows" << QJsonObject();
    QTest::newRow("today's transactions") << kStaff << "TodayTransactionsScreen" << ikeja << ""
                                          << "" << QJsonObject();
    // A 403 reply carrying a marked error, which must show as typed in payoutResultMessage.
    QTest::newRow("payout refused") << kStaff << "TodayTransactionsScreen" << ikeja << "transactions.submitPayout()"
                                    << "payoutResultMessage"
                                    << QJsonObject{
                                           {"type", "submitPayout"},
                                           {"status", 403},
                                           {"json", QJsonObject{{"success", false}, {"error", markup("error")}}}};
}

void OutsideTextTest::screenShowsOutsideTextAsTyped()
{
    QFETCH(Account, account);
    QFETCH(QString, screen);
    QFETCH(QString, properties);
    QFETCH(QString, action);
    QFETCH(QString, part);
    QFETCH(QJsonObject, reply);

    // Removes replies scripted for an earlier row, so they cannot answer this row's requests.
    QVERIFY(m_cloud.clearScripts());
    signInAs(account);
    // Stops the row when signInAs failed, since QVERIFY2 inside the helper returned only from the
    // helper.
    if (QTest::currentTestFailed())
        return;
    // Replaces the screens with the row's screen, built with the row's properties.
    m_harness.showOnly(screen, properties);
    QTRY_VERIFY(m_harness.currentScreen() && m_harness.currentScreen()->objectName() == screen &&
                m_harness.navigationSettled());
    // The screens replaced go, with any dialog they left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Scripted before the action runs, so the reply is already waiting when the action's request
    // is made.
    if (!reply.isEmpty())
        QVERIFY(m_cloud.script(reply));
    // The wait, at most 10 s, lets records and busy indicators settle before the action; its
    // result is ignored, so the action runs even when nothing has shown.
    if (!action.isEmpty()) {
        // Most screens show their records first; the staff form shows them only in its sheet.
        static_cast<void>(QTest::qWaitFor([this] { return markupShown() && !busyIndicatorShown(); }, 10000));
        // Evaluated in the screen's own QML context, so the ids the action names resolve there.
        QQmlExpression expression(qmlContext(m_harness.currentScreen()), m_harness.currentScreen(), action);
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }

    // The marked text must appear, within the row's part when one is given, inside 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(markupShown(part), 15000);
    // Marked text must be drawn as plain text, which leaves its tags visible as typed.
    QVERIFY2(richTexts().isEmpty(), qPrintable(richTexts().join('\n')));
    // The check runs after the texts show, so images bound to the marked records have been created
    // by then.
    QVERIFY2(localPictures().isEmpty(), qPrintable(localPictures().join('\n')));
    // A picture asked for in rich text arrives here soon after the text shows.
    QVERIFY2(!QTest::qWaitFor([this] { return m_probe.connections() > 0; }, 1000),
             qPrintable(m_probe.requests().join('\n')));
}

QTEST_MAIN(OutsideTextTest)
#include "outside_text_test.moc"
