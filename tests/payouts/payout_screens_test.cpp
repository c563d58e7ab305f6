// Today's transactions and the manager console as their users meet them, in the running module
// on the demo data: the staff member reaches today's sales from the counter and asks for the
// payout, whose CSV lands in the downloads folder; the manager signs in to the console, looks at
// the cards and sheets, unlocks a device and logs out. Refusals and broken replies are scripted
// through the local cloud's control path.
//
// With BREVLO_SCREENSHOT_DIR set (and a real display) the screens are saved there as PNG files.

#include "emulator_admin.h"
#include "local_cloud_control.h"
#include "module_harness.h"
#include "payout_requests.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>

// Slots run in declaration order against one running module, and later slots build on what earlier
// ones left behind. Staff slots reuse whichever screen is open, and manager slots sign in only
// when the console is not already shown.
class PayoutScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void staffSeesTodaysSalesAndSubmitsThePayout();
    void payoutRepliesShowTheirMessages_data();
    void payoutRepliesShowTheirMessages();
    void csvThatCannotBeSavedSaysSo();
    void aPayoutOutlivesItsScreen();
    void aSecondRequestWhileOneRunsSendsNothing();
    void aFailedLoadOffersNoPayout_data();
    void aFailedLoadOffersNoPayout();
    void managerSignsInToTheConsole();
    void cardTogglesFromChevronAndHeader_data();
    void cardTogglesFromChevronAndHeader();
    void managerOpensTheSheets();
    void managerUnlocksADevice();
    void unlockFailuresShowTheirMessages_data();
    void unlockFailuresShowTheirMessages();
    void managerLogsOut();

private:
    // Signs the manager in on fresh demo data with Chidi's payout of today (what the staff case submits),
    // unless the console is already shown.
    void openManagerConsole();
    [[nodiscard]] QString shownText(const QString& objectName) const;
    [[nodiscard]] bool shown(const QString& objectName) const;
    // The dialog of that name has finished opening.
    [[nodiscard]] bool opened(const QString& dialogName) const;
    // The item of that name inside item (a card, a sheet).
    static QQuickItem* childItem(QQuickItem* item, const QString& objectName);
    static QString childText(QQuickItem* item, const QString& objectName);
    [[nodiscard]] QQuickItem* card(const QString& uid) const;
    // Presses "Submit for Payout", then "Submit", and waits for the result dialog.
    void submitPayout();
    // By OK, or by that key.
    void closeResultDialog(Qt::Key key = Qt::Key_unknown);
    // Back to the counter, and today's transactions again once it is there.
    void leaveTodaysTransactions();
    void openTodaysTransactions();
    // Chidi's today's transactions, signed in first unless the counter or the screen is shown.
    void showTodaysTransactions();
    void expand(QQuickItem* card);
    // Scrolls the console until the card's control of that name shows, then clicks it.
    void clickInCard(QQuickItem* card, const QString& objectName);
    void screenshot(const QString& name);
    // The snack bar lies over the controls at the bottom: it goes before the next click.
    void closeSnackBar();
    [[nodiscard]] QStringList downloads() const;

    // Its Downloads subfolder is handed to the module as the downloads folder. The directory is
    // removed together with the test object.
    QTemporaryDir m_downloads;
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    // Created in initTestCase, once the emulator endpoints are known.
    std::optional<EmulatorAdmin> m_admin;
    ModuleHarness m_harness;
};

void PayoutScreensTest::initTestCase()
{
    // Without the local stack the whole test fails here instead of being skipped.
    QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    QVERIFY(endpoints);
    m_admin.emplace(*endpoints);
    // Fresh demo data and no scripted replies before the module starts, so every reply is the
    // local cloud's normal one until a slot scripts another.
    QVERIFY2(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)), "the demo data could not be loaded");
    QVERIFY(m_cloud.clearScripts());
    // The module reads its settings when it starts: payout CSVs go to a folder of this test.
    qputenv("BREVLO_DOWNLOADS_FOLDER", m_downloads.filePath("Downloads").toUtf8());
    // Must come after the qputenv above, since the module reads its settings when it starts.
    QVERIFY(m_harness.start());
}

void PayoutScreensTest::openManagerConsole()
{
    // Already on the console: reuse it, so data rows and later slots do not reload the data or
    // sign in again.
    if (m_harness.currentScreen() && m_harness.currentScreenName() == "ManagerDashboardScreen")
        return;
    QVERIFY(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)));
    // createdAt is the current time, so the payout falls within today whenever the test runs. The
    // item lines add up to the total: 8500 + 1500 + 2×1200 + 1000 = 13400. netAmount is 13000.
    const QJsonObject todaysPayout{
        {"staffId", "demo-staff-ikeja"},
        {"storeId", "store-ikeja"},
        {"createdAt", QJsonObject{{"$timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}}},
        {"status", "pending"},
        {"total", 13400},
        {"netAmount", 13000},
        {"bankDetails", QJsonObject{{"accountName", "Adunni Provisions Ikeja"},
                                    {"accountNumber", "0123456789"},
                                    {"bankName", "Lagos Merchant Bank"}}},
        {"items", QJsonArray{QJsonObject{{"name", "Long Grain Rice 5kg"}, {"qty", 1}, {"unitPrice", 8500}},
                             QJsonObject{{"name", "Sugar 1kg"}, {"qty", 1}, {"unitPrice", 1500}},
                             QJsonObject{{"name", "Milk"}, {"qty", 2}, {"unitPrice", 1200}},
                             QJsonObject{{"name", "Bread"}, {"qty", 1}, {"unitPrice", 1000}}}},
        {"name", "Chidi Okafor"},
        {"email", "chidi@example.com"}};
    // Written before sign-in, so the console finds the payout when it first reads the data.
    QVERIFY(m_cloud.writeDocument("payouts/payout-ikeja-today", todaysPayout));
    QVERIFY(m_harness.signIn("tunde@example.com", "demo-manager-1", "ManagerDashboardScreen"));
}

QString PayoutScreensTest::shownText(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    // A missing item gives an empty string, so QTRY checks keep waiting instead of dereferencing
    // null.
    return item ? item->property("text").toString() : QString();
}

bool PayoutScreensTest::shown(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    return item && item->isVisible();
}

bool PayoutScreensTest::opened(const QString& dialogName) const
{
    QObject* dialog = m_harness.findObject(dialogName);
    // opened becomes true only once the dialog has fully opened, not as soon as opening is asked
    // for.
    return dialog && dialog->property("opened").toBool();
}

QQuickItem* PayoutScreensTest::childItem(QQuickItem* item, const QString& objectName)
{
    // Searches depth first and returns the first match in child order. A null item gives null.
    if (!item)
        return nullptr;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem* found = childItem(child, objectName))
            return found;
    }
    return nullptr;
}

QString PayoutScreensTest::childText(QQuickItem* item, const QString& objectName)
{
    QQuickItem* child = childItem(item, objectName);
    return child ? child->property("text").toString() : QString();
}

QQuickItem* PayoutScreensTest::card(const QString& uid) const
{
    // Staff cards carry the object name "staffCard_" followed by the staff uid.
    return m_harness.findItem("staffCard_" + uid);
}

void PayoutScreensTest::submitPayout()
{
    // Waits until the button is enabled, since a result from an earlier step may still be closing.
    QTRY_VERIFY(m_harness.requireItem("submitPayoutButton")->isEnabled());
    m_harness.click(m_harness.findItem("submitPayoutButton"));
    QTRY_VERIFY(opened("confirmPayout"));
    m_harness.click(m_harness.findItem("confirmDialogAccept"));
    // The reply comes from the local cloud and may be scripted with a delay, so this wait is
    // longer than the default.
    QTRY_VERIFY_WITH_TIMEOUT(shown("payoutResultTitle"), 15000);
    // The button stays disabled until the result has been read.
    QVERIFY(!m_harness.requireItem("submitPayoutButton")->isEnabled());
}

void PayoutScreensTest::closeResultDialog(Qt::Key key)
{
    QTRY_VERIFY(opened("payoutResultDialog"));
    // Key_unknown selects the OK button; any other key is sent to the window.
    if (key == Qt::Key_unknown)
        m_harness.click(m_harness.requireItem("payoutResultOkButton"));
    else
        QTest::keyClick(m_harness.window(), key);
    QTRY_VERIFY(!shown("payoutResultTitle"));
    // The button is enabled again only after the result is closed. Waiting for it means the next
    // submit starts from a clean state.
    QTRY_VERIFY(m_harness.requireItem("submitPayoutButton")->isEnabled());
}

void PayoutScreensTest::expand(QQuickItem* staffCard)
{
    QVERIFY(staffCard);
    // Every rebuild hides the cards while the figures are read.
    QTRY_VERIFY_WITH_TIMEOUT(staffCard->isVisible(), 10000);
    // Toggles only when collapsed, so calling expand on an open card leaves it open.
    if (!staffCard->property("expanded").toBool())
        clickInCard(staffCard, "staffCardHeader");
    QTRY_VERIFY(staffCard->property("expanded").toBool());
    // The payout box shows only in an expanded card. Waiting for it means the contents are in
    // place before anything inside is clicked.
    QTRY_VERIFY(childItem(staffCard, "todaysPayoutBox") && childItem(staffCard, "todaysPayoutBox")->isVisible());
}

void PayoutScreensTest::clickInCard(QQuickItem* staffCard, const QString& objectName)
{
    QQuickItem* control = childItem(staffCard, objectName);
    QVERIFY(control);
    QQuickItem* scroller = m_harness.findItem("dashboardScroller");
    QVERIFY(scroller);
    // An opened card places its rows with the window's next polish.
    QVERIFY(QQuickTest::qWaitForPolish(m_harness.window()));
    auto* content = scroller->property("contentItem").value<QQuickItem*>();
    // The control's top edge in the scroller's content coordinates.
    const qreal top = control->mapToItem(content, QPointF(0, 0)).y();
    // The largest valid contentY, and zero when the content fits.
    const qreal bottom = std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height());
    // Puts the control near the middle of the view, within 0..bottom. Example: a control at 1200
    // in a 600-high scroller with 2000 of content gives contentY 900, inside 0..1400.
    scroller->setProperty("contentY", std::clamp(top - scroller->height() / 2, 0.0, bottom));
    QVERIFY(QQuickTest::qWaitForPolish(m_harness.window()));
    // The click lands on the control's centre, so that centre must lie inside the window before
    // clicking.
    const auto centreInWindow = [&] {
        const qreal centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).y();
        return centre > 0 && centre < m_harness.window()->height();
    };
    QTRY_VERIFY2(centreInWindow(), qPrintable(objectName));
    m_harness.click(control);
}

void PayoutScreensTest::closeSnackBar()
{
    // invokeMethod fails the check if the snack bar object or its close method is missing.
    QVERIFY(QMetaObject::invokeMethod(m_harness.findObject("noticeSnackBar"), "close"));
    QTRY_VERIFY(!shown("snackBarText"));
    // The message is emptied as well, so the next notice starts from no text.
    m_harness.findObject("noticeSnackBar")->setProperty("message", QString());
}

void PayoutScreensTest::screenshot(const QString& name)
{
    // With no folder set, nothing is saved and no time is spent.
    const QString folder = qEnvironmentVariable("BREVLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(600);
    QDir().mkpath(folder);
    m_harness.window()->grabWindow().save(QDir(folder).filePath(name + ".png"));
}

QStringList PayoutScreensTest::downloads() const
{
    // Files only, hidden ones included, sorted by name. A folder that does not exist gives an
    // empty list.
    return QDir(m_downloads.filePath("Downloads")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void PayoutScreensTest::staffSeesTodaysSalesAndSubmitsThePayout()
{
    // Signs in as the demo staff member and waits until the staff dashboard is the current screen.
    QVERIFY(m_harness.signIn("chidi@example.com", "demo-staff-1", "StaffDashboard"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("todaysTransactionsButton"), 10000);
    m_harness.click(m_harness.findItem("todaysTransactionsButton"));
    QTRY_COMPARE(m_harness.currentScreenName(), QStringLiteral("TodayTransactionsScreen"));
    QTRY_VERIFY(m_harness.navigationSettled());
    QTRY_VERIFY_WITH_TIMEOUT(shown("summaryCard"), 10000);
    // The store name arrives with the loaded data, hence the wait.
    QTRY_COMPARE(shownText("storeNameLabel"), QStringLiteral("Adunni Provisions Ikeja"));
    QCOMPARE(shownText("summaryStaff"), QStringLiteral("By Chidi Okafor"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("summaryTotal"), QStringLiteral("₦13,400.00"), 10000);
    QCOMPARE(shownText("grandTotal"), QStringLiteral("₦13,400.00"));
    // Newest purchase first: its items lead. Each barcode has its copy icon.
    auto rows = [this] { return ModuleHarness::visibleTexts(m_harness.findItem("payoutRows")); };
    QTRY_COMPARE(rows(), (QStringList{"1",
                                      "Long Grain Rice 5kg",
                                      "1",
                                      "6151234500010",
                                      "content_copy",
                                      "₦8,500.00",
                                      "₦8,500.00",
                                      "2",
                                      "Sugar 1kg",
                                      "1",
                                      "6151234500041",
                                      "content_copy",
                                      "₦1,500.00",
                                      "₦1,500.00",
                                      "3",
                                      "Milk",
                                      "2",
                                      "6151234500034",
                                      "content_copy",
                                      "₦1,200.00",
                                      "₦2,400.00",
                                      "4",
                                      "Bread",
                                      "1",
                                      "6151234500089",
                                      "content_copy",
                                      "₦1,000.00",
                                      "₦1,000.00"}));
    screenshot("today_transactions");

    // The first copy button found depth first belongs to the first row, so its barcode is the one
    // copied.
    m_harness.click(childItem(m_harness.findItem("payoutRows"), "copyBarcodeButton"));
    QTRY_COMPARE(shownText("snackBarText"), QStringLiteral("Barcode copied"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("6151234500010"));
    closeSnackBar();

    // The confirmation can be cancelled: nothing is sent.
    const qsizetype sentBefore = m_cloud.requests("submitPayout").size();
    m_harness.click(m_harness.findItem("submitPayoutButton"));
    QTRY_VERIFY(opened("confirmPayout"));
    QCOMPARE(shownText("confirmDialogMessage"),
             QStringLiteral("You are about to submit a payout request for ₦13,400.00.\n\nDo you want to continue?"));
    screenshot("today_transactions_confirm");
    m_harness.click(m_harness.findItem("confirmDialogCancel"));
    QTRY_VERIFY(!shown("confirmDialogAccept"));
    QCOMPARE(m_cloud.requests("submitPayout").size(), sentBefore);

    // Submitted to the local cloud, which records the payout and answers with its CSV.
    submitPayout();
    QCOMPARE(shownText("payoutResultTitle"), QStringLiteral("Payout Submitted"));
    const QStringList saved = downloads();
    // Exactly one file, since this is the first submission into the fresh downloads folder.
    QCOMPARE(saved.size(), 1);
    // The result message ends with the name of the file that was saved.
    QVERIFY2(shownText("payoutResultMessage").endsWith(saved.first()), qPrintable(shownText("payoutResultMessage")));
    screenshot("today_transactions_saved");
    QFile csv(QDir(m_downloads.filePath("Downloads")).filePath(saved.first()));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The CSV holds plain numbers with two decimals and no currency sign, followed by the grand
    // total and net amount rows.
    QCOMPARE(csv.readAll(), QByteArray("S/N,Product,Qty,Barcode,Unit Price,Total\n"
                                       "1,Long Grain Rice 5kg,1,6151234500010,8500.00,8500.00\n"
                                       "2,Sugar 1kg,1,6151234500041,1500.00,1500.00\n"
                                       "3,Milk,2,6151234500034,1200.00,2400.00\n"
                                       "4,Bread,1,6151234500089,1000.00,1000.00\n"
                                       ",GRAND TOTAL,,,,13400.00\n"
                                       ",NET AMOUNT,,,,13000.00\n"));
    const QJsonArray sent = m_cloud.requests("submitPayout");
    QCOMPARE(sent.size(), sentBefore + 1);
    const QString raw = sent.last().toObject().value("body").toString();
    // The raw text is checked, not the parsed object, because key order and number form matter
    // here: qty is written as 1 and unitPrice as 8500.0.
    QVERIFY2(raw.startsWith(
                 R"({"type":"submitPayout","storeId":"store-ikeja","storeName":"Adunni Provisions Ikeja",)"
                 R"("staffId":"demo-staff-ikeja","staffName":"Chidi Okafor","staffEmail":"chidi@example.com",)"
                 R"("items":[{"name":"Long Grain Rice 5kg","qty":1,"unitPrice":8500.0,"barcode":"6151234500010"},)"),
             qPrintable(raw));
    const QJsonObject body = QJsonDocument::fromJson(raw.toUtf8()).object();
    QCOMPARE(body.value("items").toArray().size(), 4);
    QCOMPARE(body.value("total").toDouble(), 13400.0);
    QCOMPARE(body.value("netAmount").toDouble(), 13000.0);
    // Closing the result enables the button again for the slots that follow.
    closeResultDialog();
}

void PayoutScreensTest::payoutRepliesShowTheirMessages_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message"); // the start of it
    QTest::addColumn<QString>("savedAs"); // a new file in the downloads folder, with "a,b\n"
    QTest::addColumn<Qt::Key>("closedBy"); // Key_unknown: OK

    QTest::newRow("refused") << QJsonObject{{"status", 400},
                                            {"json",
                                             QJsonObject{{"success", false}, {"error", "Payouts are closed today"}}}}
                             << "Failed"
                             << "Payouts are closed today"
                             << "" << Qt::Key_Escape;
    QTest::newRow("refused without a reason")
        << QJsonObject{{"status", 500}, {"json", QJsonObject{{"success", false}}}} << "Failed"
        << "Something went wrong"
        << "" << Qt::Key_Return;
    QTest::newRow("not json") << QJsonObject{{"status", 200}, {"body", "<html>gateway</html>"}} << "Error"
                              << "FormatException"
                              << "" << Qt::Key_Enter;
    // No message prefix is fixed here, since the empty prefix matches anything. The check that the
    // message is not empty still applies.
    QTest::newRow("connection dropped") << QJsonObject{{"drop", true}} << "Error"
                                        << ""
                                        << "" << Qt::Key_unknown;
    QTest::newRow("no csv") << QJsonObject{{"json", QJsonObject{{"success", true}}}} << "Payout Submitted"
                            << "Payout sent successfully, but no CSV available."
                            << "" << Qt::Key_Escape;
    QTest::newRow("named csv")
        << QJsonObject{{"json", QJsonObject{{"success", true}, {"csvContent", "a,b\n"}, {"csvFileName", "day.csv"}}}}
        << "Payout Submitted"
        << "Payout CSV saved to"
        << "day.csv" << Qt::Key_Return;
    // The row before already saved day.csv, so this row relies on row order to get the numbered
    // name.
    QTest::newRow("same name again")
        << QJsonObject{{"json", QJsonObject{{"success", true}, {"csvContent", "a,b\n"}, {"csvFileName", "day.csv"}}}}
        << "Payout Submitted"
        << "Payout CSV saved to"
        << "day (2).csv" << Qt::Key_unknown;
    // A name that cannot be used is the missing name's, so that the CSV is always saved.
    const QList<std::pair<const char*, QString>> unusable{
        {"name that leaves the folder", "../escape.csv"},  {"name too long", QString(296, u'p') + ".csv"},
        {"name with a control character", "day\tone.csv"}, {"name Windows refuses", "day<1>.csv"},
        {"name with a trailing dot", "day.csv."},          {"device name", "aux.csv"}};
    // Each of these names must fall back to a generated name that starts with "payout_".
    for (const auto& [tag, name] : unusable)
        QTest::newRow(tag)
            << QJsonObject{{"json", QJsonObject{{"success", true}, {"csvContent", "a,b\n"}, {"csvFileName", name}}}}
            << "Payout Submitted"
            << "Payout CSV saved to"
            << "payout_" << Qt::Key_unknown;
}

void PayoutScreensTest::payoutRepliesShowTheirMessages()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, savedAs);
    QFETCH(Qt::Key, closedBy);
    showTodaysTransactions();
    // The type ties the scripted reply to submitPayout requests.
    reply.insert("type", "submitPayout");
    QVERIFY(m_cloud.script(reply));
    // Listed before submitting, so only files this submit adds are counted.
    const QStringList before = downloads();
    submitPayout();
    QCOMPARE(shownText("payoutResultTitle"), title);
    QVERIFY2(shownText("payoutResultMessage").startsWith(message), qPrintable(shownText("payoutResultMessage")));
    QVERIFY(!shownText("payoutResultMessage").isEmpty());
    QStringList added = downloads();
    added.removeIf([&](const QString& name) { return before.contains(name); });
    if (savedAs.isEmpty()) {
        QVERIFY(added.isEmpty());
    } else {
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().startsWith(savedAs), qPrintable(added.first()));
        QFile csv(QDir(m_downloads.filePath("Downloads")).filePath(added.first()));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll(), QByteArray("a,b\n"));
    }
    // A name that leads out of the folder must never create a file beside Downloads.
    QVERIFY(!QFileInfo::exists(m_downloads.filePath("escape.csv")));
    // Screenshot only for the first refusal row.
    if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("refused"))
        screenshot("today_transactions_failed");
    closeResultDialog(closedBy);
}

void PayoutScreensTest::csvThatCannotBeSavedSaysSo()
{
    showTodaysTransactions();
    // A file where the downloads folder should be: the folder cannot be made.
    const QString folder = m_downloads.filePath("Downloads");
    // The real folder is moved aside and a plain file takes its name, so creating the folder
    // fails.
    QVERIFY(QDir().rename(folder, m_downloads.filePath("Downloads-aside")));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(m_cloud.script({{"type", "submitPayout"},
                            {"json", QJsonObject{{"success", true}, {"csvContent", "a"}, {"csvFileName", "x.csv"}}}}));
    submitPayout();
    // A failed save has its own title, even though the payout itself was accepted.
    QCOMPARE(shownText("payoutResultTitle"), QStringLiteral("Error Saving CSV"));
    QVERIFY(!shownText("payoutResultMessage").isEmpty());
    closeResultDialog();
    // Restores the real folder for later slots.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(m_downloads.filePath("Downloads-aside"), folder));
}

void PayoutScreensTest::leaveTodaysTransactions()
{
    m_harness.click(m_harness.findItem("backButton"));
    QTRY_COMPARE(m_harness.currentScreenName(), QStringLiteral("StaffDashboard"));
    QTRY_VERIFY(m_harness.navigationSettled());
}

void PayoutScreensTest::openTodaysTransactions()
{
    QTRY_VERIFY_WITH_TIMEOUT(shown("todaysTransactionsButton"), 10000);
    m_harness.click(m_harness.findItem("todaysTransactionsButton"));
    QTRY_COMPARE(m_harness.currentScreenName(), QStringLiteral("TodayTransactionsScreen"));
    QTRY_VERIFY(m_harness.navigationSettled());
    // The summary card appears once the day's data has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(shown("summaryCard"), 10000);
}

void PayoutScreensTest::showTodaysTransactions()
{
    // Reuses the open screen. Otherwise it signs in only when the staff dashboard is not already
    // shown.
    if (m_harness.currentScreenName() == QLatin1String("TodayTransactionsScreen"))
        return;
    if (m_harness.currentScreenName() != QLatin1String("StaffDashboard"))
        QVERIFY(m_harness.signIn("chidi@example.com", "demo-staff-1", "StaffDashboard"));
    openTodaysTransactions();
}

// The staff member leaves while the backend creates the payout: its CSV is still saved, the
// result waits for the next visit, and no second payout can be asked for meanwhile.
void PayoutScreensTest::aPayoutOutlivesItsScreen()
{
    // A 2.5 s delay leaves time to leave the screen and come back before the answer arrives.
    auto slowReply = [](const char* name) {
        return QJsonObject{{"type", "submitPayout"},
                           {"delayMs", 2500},
                           {"json", QJsonObject{{"success", true}, {"csvContent", "late\n"}, {"csvFileName", name}}}};
    };
    auto startPayout = [this] {
        QTRY_VERIFY(m_harness.requireItem("submitPayoutButton")->isEnabled());
        m_harness.click(m_harness.findItem("submitPayoutButton"));
        QTRY_VERIFY(opened("confirmPayout"));
        m_harness.click(m_harness.findItem("confirmDialogAccept"));
        // The button turns disabled once confirmed, which shows the request has started.
        QTRY_VERIFY(!m_harness.requireItem("submitPayoutButton")->isEnabled());
    };
    showTodaysTransactions();
    const qsizetype sentBefore = m_cloud.requests("submitPayout").size();

    // Back while it runs: the screen opened again offers nothing until the result is read.
    QVERIFY(m_cloud.script(slowReply("while-back.csv")));
    startPayout();
    leaveTodaysTransactions();
    openTodaysTransactions();
    // The screen opened again is disabled at once, because the request started by the earlier
    // screen is still running.
    QVERIFY(!m_harness.requireItem("submitPayoutButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(shown("payoutResultTitle"), 15000);
    QCOMPARE(shownText("payoutResultTitle"), QStringLiteral("Payout Submitted"));
    // Saved, although the screen that started the request was closed in between.
    QVERIFY(downloads().contains("while-back.csv"));
    QVERIFY(!m_harness.requireItem("submitPayoutButton")->isEnabled());
    closeResultDialog();

    // Away until it has finished: saved meanwhile, shown on the next visit.
    QVERIFY(m_cloud.script(slowReply("while-away.csv")));
    startPayout();
    leaveTodaysTransactions();
    // Waits on the file rather than the screen, which is not open while the reply arrives.
    QTRY_VERIFY_WITH_TIMEOUT(downloads().contains("while-away.csv"), 15000);
    openTodaysTransactions();
    QTRY_VERIFY(shown("payoutResultTitle"));
    QVERIFY2(shownText("payoutResultMessage").endsWith("while-away.csv"), qPrintable(shownText("payoutResultMessage")));
    QVERIFY(!m_harness.requireItem("submitPayoutButton")->isEnabled());
    closeResultDialog();
    // Exactly the two requests started in this slot were sent.
    QCOMPARE(m_cloud.requests("submitPayout").size(), sentBefore + 2);
}

// The requests guard themselves, whatever screen asks: a second submit of the same staff member
// sends nothing while the first runs, nor until its result is closed.
void PayoutScreensTest::aSecondRequestWhileOneRunsSendsNothing()
{
    // A requester that no screen uses, so only this slot's calls affect its guard.
    const PayoutRequester requester{"store-guarded", "Guarded Store", "staff-guarded", "Guarded Staff",
                                    "guarded@example.com"};
    // The shared instance that the screens use.
    PayoutRequests& requests = PayoutRequests::instance();
    QSignalSpy finished(&requests, &PayoutRequests::resultReady);
    const qsizetype sentBefore = m_cloud.requests("submitPayout").size();
    QVERIFY(m_cloud.script({{"type", "submitPayout"},
                            {"delayMs", 1500},
                            {"json", QJsonObject{{"success", false}, {"error", "Payouts are closed today"}}}}));

    QVERIFY(requests.submit(requester, {}));
    QVERIFY(!requests.submit(requester, {}));
    QVERIFY(finished.wait(15000));
    // The second argument of resultReady is the staff id.
    QCOMPARE(finished.first().at(1).toString(), requester.staffId);
    QVERIFY(!requests.submit(requester, {}));
    QCOMPARE(m_cloud.requests("submitPayout").size(), sentBefore + 1);
    // Closing the result leaves this pair free for anything that follows.
    requests.resultClosed(requester.storeId, requester.staffId);
    QVERIFY(!requests.busy(requester.storeId, requester.staffId));
}

// Today's sales that could not be read are not a zero to be paid out.
void PayoutScreensTest::aFailedLoadOffersNoPayout_data()
{
    QTest::addColumn<QString>("storeId");
    QTest::addColumn<QString>("shownText"); // a pattern
    // Expected error text, matched as a whole against the shown message.
    QTest::newRow("not a store id")
        << "no/such/store"
        << R"(^Today's sales could not be loaded: Exception: "no/such/store" is not a store id$)";
    // Firestore refuses ids of this form: its failure is tried again.
    QTest::newRow("read refused") << "__refused__"
                                  << "^Today's sales could not be loaded: .+\nTrying again shortly\\.$";
}

void PayoutScreensTest::aFailedLoadOffersNoPayout()
{
    QFETCH(QString, storeId);
    QFETCH(QString, shownText);
    const qsizetype sentBefore = m_cloud.requests("submitPayout").size();
    if (m_harness.currentScreenName() == QLatin1String("TodayTransactionsScreen"))
        leaveTodaysTransactions();
    // Pushes the screen straight onto the stack with the given store id, without going through the
    // dashboard button.
    m_harness.push("TodayTransactionsScreen", QStringLiteral("{ storeId: '%1' }").arg(storeId));
    QTRY_VERIFY_WITH_TIMEOUT(shown("loadErrorText"), 10000);
    // The expected text is a regular expression.
    QVERIFY2(QRegularExpression(shownText).match(this->shownText("loadErrorText")).hasMatch(),
             qPrintable(this->shownText("loadErrorText")));
    QVERIFY(!shown("summaryCard"));
    QVERIFY(!m_harness.requireItem("submitPayoutButton")->isEnabled());
    screenshot("today_transactions_load_error");
    // Not even asked for directly.
    QObject* state = m_harness.findObject("transactionsState");
    // Calls the screen state's methods directly, as if the disabled button had been bypassed.
    QVERIFY(QMetaObject::invokeMethod(state, "confirmPayout"));
    QVERIFY(QMetaObject::invokeMethod(state, "submitPayout"));
    // Both act at once: a dialog would be open and a request under way by now.
    QVERIFY(!shown("confirmDialogAccept"));
    // No request was started for that store and the demo staff member.
    QVERIFY(!PayoutRequests::instance().busy(storeId, "demo-staff-ikeja"));
    QCOMPARE(m_cloud.requests("submitPayout").size(), sentBefore);
    leaveTodaysTransactions();
}

void PayoutScreensTest::managerSignsInToTheConsole()
{
    openManagerConsole();
    // A failed QVERIFY inside openManagerConsole returns only from that helper, so this check ends
    // the slot too.
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(shownText("managerName"), QStringLiteral("Tunde Adeyemi"), 10000);
    QCOMPARE(shownText("managerInitial"), QStringLiteral("T"));
    // Today at Ikeja: 3,400, 10,000 and 4,400 less 200 each; Tunde and Chidi signed in just now,
    // Ngozi's device is locked.
    QTRY_VERIFY_WITH_TIMEOUT(shown("salesValue"), 15000);
    // (3400 − 200) + (10000 − 200) + (4400 − 200) = 17,200.
    QCOMPARE(shownText("salesValue"), QStringLiteral("₦17,200"));
    QCOMPARE(shownText("tokensValue"), QStringLiteral("3"));
    QCOMPARE(shownText("staffValue"), QStringLiteral("3"));
    QCOMPARE(shownText("activeValue"), QStringLiteral("2"));

    // Both cards must exist before either is read.
    QTRY_VERIFY_WITH_TIMEOUT(card("demo-staff-ikeja") && card("demo-staff-ikeja-2"), 10000);
    QQuickItem* chidi = card("demo-staff-ikeja");
    QTRY_COMPARE_WITH_TIMEOUT(childText(chidi, "payoutSubmittedLine"), QStringLiteral("PAYOUT SUBMITTED"), 10000);
    QCOMPARE(childText(chidi, "staffCardTitle"), QStringLiteral("Chidi Okafor"));
    QCOMPARE(childText(chidi, "payoutAmountLine"), QStringLiteral("Amount: ₦13,400"));
    QTRY_COMPARE(childText(chidi, "deviceState"), QStringLiteral("ONLINE"));

    QQuickItem* ngozi = card("demo-staff-ikeja-2");
    QTRY_COMPARE_WITH_TIMEOUT(childText(ngozi, "deviceState"), QStringLiteral("LOCKED"), 10000);
    // Locked has its own colour, apart from ONLINE's green and OFFLINE's grey.
    QCOMPARE(childItem(ngozi, "deviceState")->property("color").value<QColor>(), m_harness.themeColour("danger"));
    // The online device shows the success colour, unlike the locked one.
    QCOMPARE(childItem(chidi, "deviceState")->property("color").value<QColor>(), m_harness.themeColour("success"));
    QCOMPARE(childText(ngozi, "deviceName"), QStringLiteral("Device: IKEJA-TILL-2 (Windows)"));
    QTRY_COMPARE(childText(ngozi, "payoutAmountLine"), QStringLiteral("Amount: ₦4,400"));
    screenshot("manager_dashboard");

    expand(chidi);
    // The figures of the expanded card.
    QTRY_COMPARE(childText(chidi, "checkedToday"), QStringLiteral("2"));
    QCOMPARE(childText(chidi, "staffSales"), QStringLiteral("₦13,000"));
    QCOMPARE(childText(chidi, "payoutStatusLine"), QStringLiteral("Status: PENDING"));
    screenshot("manager_dashboard_expanded");
}

void PayoutScreensTest::cardTogglesFromChevronAndHeader_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("chevron") << "staffCardChevron";
    QTest::newRow("header row") << "staffCardHeader";
}

void PayoutScreensTest::cardTogglesFromChevronAndHeader()
{
    QFETCH(QString, control);
    openManagerConsole();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(card("demo-staff-ikeja"), 10000);
    QQuickItem* chidi = card("demo-staff-ikeja");
    QTRY_VERIFY_WITH_TIMEOUT(chidi->isVisible(), 10000);
    // Compared with the state found, so the toggle check holds however earlier rows left the card.
    const bool wasExpanded = chidi->property("expanded").toBool();
    clickInCard(chidi, control);
    QTRY_COMPARE(chidi->property("expanded").toBool(), !wasExpanded);
    clickInCard(chidi, control);
    QTRY_COMPARE(chidi->property("expanded").toBool(), wasExpanded);
}

void PayoutScreensTest::managerOpensTheSheets()
{
    openManagerConsole();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(card("demo-staff-ikeja"), 10000);
    QQuickItem* chidi = card("demo-staff-ikeja");
    expand(chidi);
    clickInCard(chidi, "viewCheckedTokensButton");
    QTRY_VERIFY(shown("checkedTokensTitle"));
    QCOMPARE(shownText("checkedTokensTitle"), QStringLiteral("Chidi Okafor Activity"));
    auto listed = [this] { return ModuleHarness::visibleTexts(m_harness.findItem("checkedTokensList")).join("|"); };
    // Joined with "|", so a single contains check can look for a text in any entry.
    QTRY_VERIFY_WITH_TIMEOUT(listed().contains("Token: T8JV4N1QWB") && listed().contains("Token: R6CX2M9PKA"), 10000);
    QVERIFY2(listed().contains("₦9,800") && listed().contains("• Milk x2"), qPrintable(listed()));
    screenshot("manager_checked_tokens");
    // The search ignores case and matches inside the token.
    m_harness.requireItem("tokenSearchField")->setProperty("text", "j v4");
    QTRY_VERIFY(shown("noMatchingRecords"));
    // The lower-case query still finds the upper-case token, matching inside it.
    m_harness.requireItem("tokenSearchField")->setProperty("text", "jv4");
    QTRY_VERIFY(!listed().contains("R6CX2M9PKA"));
    QVERIFY(listed().contains("T8JV4N1QWB"));
    QVERIFY(QMetaObject::invokeMethod(m_harness.findObject("checkedTokensSheet"), "close"));
    QTRY_VERIFY(!shown("checkedTokensTitle"));

    clickInCard(chidi, "last7DaysButton");
    QTRY_VERIFY_WITH_TIMEOUT(shown("staffPayoutsTitle"), 10000);
    QCOMPARE(shownText("staffPayoutsTitle"), QStringLiteral("Chidi Okafor - Last 7 Days Payouts"));
    auto payouts = [this] { return ModuleHarness::visibleTexts(m_harness.findItem("staffPayoutsList")); };
    // Today's, yesterday's pending one and the paid one of three days ago.
    QTRY_COMPARE(payouts().count("Items Sold"), 3);
    QVERIFY(payouts().contains("Amount: ₦13,400"));
    QVERIFY(payouts().contains("PAID"));
    QVERIFY(payouts().contains("• Eggs (crate of 30) x1 (₦4800)"));
    QVERIFY(payouts().contains("Bank: Lagos Merchant Bank"));
    screenshot("manager_payouts");
    QVERIFY(QMetaObject::invokeMethod(m_harness.findObject("staffPayoutsSheet"), "close"));
    QTRY_VERIFY(!shown("staffPayoutsTitle"));
}

void PayoutScreensTest::managerUnlocksADevice()
{
    openManagerConsole();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(card("demo-staff-ikeja-2"), 10000);
    QQuickItem* ngozi = card("demo-staff-ikeja-2");
    expand(ngozi);
    clickInCard(ngozi, "unlockDeviceButton");
    QTRY_VERIFY(shown("confirmDialogAccept"));
    QCOMPARE(shownText("confirmDialogMessage"),
             QStringLiteral("Are you sure you want to unlock this staff device?\n\nngozi@example.com"));
    screenshot("manager_unlock");
    // The accept button is clicked only after the dialog has fully opened.
    QTRY_VERIFY(opened("unlockDialog"));
    m_harness.click(m_harness.findItem("confirmDialogAccept"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("snackBarText"), QStringLiteral("Device unlocked successfully"), 10000);
    // The newest unlock request body. Its raw prefix fixes the first two keys in order.
    const QString raw = m_cloud.requestBodies("unlock_device").last();
    QVERIFY2(raw.startsWith(R"({"type":"unlock_device","requesterUid":)"), qPrintable(raw));
    const QJsonObject body = QJsonDocument::fromJson(raw.toUtf8()).object();
    // The body holds exactly five keys, so no extra field is sent.
    QCOMPARE(body.keys().size(), 5);
    QCOMPARE(body.value("requesterUid").toString(), QStringLiteral("demo-manager"));
    QCOMPARE(body.value("uid").toString(), QStringLiteral("demo-staff-ikeja-2"));
    QCOMPARE(body.value("storeId").toString(), QStringLiteral("store-ikeja"));
    QCOMPARE(body.value("email").toString(), QStringLiteral("ngozi@example.com"));
    // The backend freed the account; the card, read again, shows it.
    const QJsonObject stored = m_admin->documentAsStored("demo-brevlo", "merchant_users/demo-staff-ikeja-2");
    // The default of true makes a missing field fail the comparison as well.
    QCOMPARE(stored["fields"]["deviceLocked"]["booleanValue"].toBool(true), false);
    QTRY_VERIFY_WITH_TIMEOUT(childText(card("demo-staff-ikeja-2"), "deviceState") != "LOCKED", 10000);
    QTRY_COMPARE(childText(card("demo-staff-ikeja-2"), "deviceName"), QStringLiteral("Device: Ngozi Eze"));
    closeSnackBar();
}

void PayoutScreensTest::unlockFailuresShowTheirMessages_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("message"); // the start of it
    QTest::newRow("refused") << QJsonObject{{"status", 403},
                                            {"json", QJsonObject{{"success", false}, {"error", "Not your store"}}}}
                             << "Not your store";
    QTest::newRow("refused without a reason")
        << QJsonObject{{"json", QJsonObject{{"success", false}}}} << "Failed to unlock device";
    // success true wins even with status 500.
    QTest::newRow("done whatever the status")
        << QJsonObject{{"status", 500}, {"json", QJsonObject{{"success", true}}}} << "Device unlocked successfully";
    QTest::newRow("not json") << QJsonObject{{"body", "oops"}} << "Error: FormatException";
    QTest::newRow("connection dropped") << QJsonObject{{"drop", true}} << "Error: ";
}

void PayoutScreensTest::unlockFailuresShowTheirMessages()
{
    openManagerConsole();
    if (QTest::currentTestFailed())
        return;
    QFETCH(QJsonObject, reply);
    QFETCH(QString, message);
    // The type ties the scripted reply to unlock_device requests.
    reply.insert("type", "unlock_device");
    QVERIFY(m_cloud.script(reply));
    QQuickItem* chidi = card("demo-staff-ikeja");
    QTRY_VERIFY_WITH_TIMEOUT(chidi && chidi->isVisible(), 10000);
    expand(chidi);
    clickInCard(chidi, "unlockDeviceButton");
    QTRY_VERIFY(opened("unlockDialog"));
    m_harness.click(m_harness.findItem("confirmDialogAccept"));
    // Checks both the text and that the snack bar is visible, since the text alone could be set
    // while hidden.
    QTRY_VERIFY_WITH_TIMEOUT(shownText("snackBarText").startsWith(message) && shown("snackBarText"), 10000);
    closeSnackBar();
}

void PayoutScreensTest::managerLogsOut()
{
    openManagerConsole();
    if (QTest::currentTestFailed())
        return;
    m_harness.click(m_harness.findItem("logoutButton"));
    QTRY_COMPARE(m_harness.currentScreenName(), QStringLiteral("MerchantLoginScreen"));
    QTRY_VERIFY(m_harness.navigationSettled());
    // Logging out leaves only the login screen on the stack.
    QCOMPARE(m_harness.stackDepth(), 1);
}

// A GUI main, since the module shows a window and uses the clipboard.
QTEST_MAIN(PayoutScreensTest)
#include "payout_screens_test.moc"
