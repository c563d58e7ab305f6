// The counter as a staff member uses it, in the running module on the demo data: sign in, type
// the shopper's token, scan every item as the scanner's key bursts into the real dialog, and
// see the sale completed. With BREVLO_CUPS_JOBS (the printing_cups fixture) the receipt goes
// through a real CUPS raw queue and its bytes are compared.

#include "app_services.h"
#include "app_settings.h"
#include "fake_printer_library.h"
#include "local_cloud_control.h"
#include "module_harness.h"
#include "pos_printer_service.h"
#include "purchase_record.h"
#include "receipt_layout.h"

#include <receipt_printer/ble_printers.h>
#include <receipt_printer/receipt_printer_library.h>
#include <receipt_printer/spooler_printers.h>

#include <firebase/auth.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

// The printing fixture's raw queue, as printer setup lists it.
PosPrinterService::Printer receiptQueue()
{
    return {QStringLiteral("Counter receipt printer"),
            QStringLiteral("Receipts"),
            receipt_printer::ConnectionType::Usb,
            {},
            {},
            false};
}

} // namespace

class CounterScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void staffVerifiesADemoPurchaseWithTheKeyboard();
    void scannedTokenFillsTheFieldAndValidatesOnce();
    void logoutReplacesOnlyTheDashboard();
    void unverifiedPurchaseCanBeLetGo_data();
    void unverifiedPurchaseCanBeLetGo();
    void scanWhileAskedToAbandonGoesOnScanning();
    void scanReachesTheItemCheckWhateverHasTheFocus_data();
    void scanReachesTheItemCheckWhateverHasTheFocus();
    void saleCompletedMakesWayForTheNextShopper_data();
    void saleCompletedMakesWayForTheNextShopper();
    void receiptNotPrintedCanBePrintedAgain_data();
    void receiptNotPrintedCanBePrintedAgain();
    void aSlowPrinterShowsTheReceiptPrinting();
    void spaceReachesTheCounterButtons_data();
    void spaceReachesTheCounterButtons();
    void printerSetupButtonsTakeTheirKeys_data();
    void printerSetupButtonsTakeTheirKeys();
    void scanWhilePrinterSetupIsOpenStaysOutOfIt();
    void windowSizeKeepsTheActionsInView_data();
    void windowSizeKeepsTheActionsInView();
    void resultDialogLeftOpenGoesQuietly();

private:
    void signIn(const QString& email, const QString& password);
    // Receipts go to the CUPS queue, connected, with nothing saved in the preferences.
    void installReceiptQueue();
    // A paid purchase at Chidi's counter of rice and milk, one each, under that token; with
    // withOilAndSugar, two more lines.
    void addPurchase(const QString& token, bool withOilAndSugar = false);
    // The item is shown whole inside the window.
    [[nodiscard]] bool inView(const QString& objectName) const;
    // Signed in as Chidi, the token field waiting for a token.
    void atTheCounter();
    // The token scanned, its verification dialog open with nothing verified yet.
    void openPurchase(const QString& token);
    // Both items scanned and "Sale Completed" shown.
    void completeSale(const QString& token);
    // A scanner: the characters at once, then Enter when asked.
    void scan(const QString& code, bool withEnter);
    // A person: 120 ms between keys.
    void typeSlowly(const QByteArray& text);
    [[nodiscard]] QString shownText(const QString& objectName) const;
    [[nodiscard]] bool shown(const QString& objectName) const;
    // The receipt queue's jobs, oldest first; empty without the queue.
    [[nodiscard]] QList<QByteArray> printedJobs() const;

    std::optional<QDir> m_cupsJobs;
    QTemporaryDir m_preferences;
    receipt_printer::SpoolerPrinters m_spooler;
    receipt_printer::BlePrinters m_ble;
    receipt_printer::ReceiptPrinterLibrary m_printers{&m_spooler, &m_ble};
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    ModuleHarness m_harness;
};

void CounterScreenTest::initTestCase()
{
    QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    QVERIFY2(m_cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)), "the demo data could not be loaded");
    QVERIFY(m_harness.start());
    if (qEnvironmentVariableIsEmpty("BREVLO_CUPS_JOBS"))
        return;
    m_cupsJobs = QDir(qEnvironmentVariable("BREVLO_CUPS_JOBS"));
    installReceiptQueue();
}

void CounterScreenTest::installReceiptQueue()
{
    const QString preferences = m_preferences.filePath(QStringLiteral("brevlo.ini"));
    PosPrinterService::install(std::make_unique<PosPrinterService>(
        &m_printers, [preferences] { return std::make_unique<QSettings>(preferences, QSettings::IniFormat); }));
    std::optional<bool> connected;
    PosPrinterService::instance().connect(receiptQueue(), [&](bool ready) { connected = ready; });
    QTRY_COMPARE_WITH_TIMEOUT(connected, std::optional(true), 10000);
}

void CounterScreenTest::addPurchase(const QString& token, bool withOilAndSugar)
{
    QJsonArray items{
        QJsonObject{{"productId", "prod-rice"},
                    {"name", "Long Grain Rice 5kg"},
                    {"qty", 1},
                    {"price", 8500},
                    {"barcode", "6151234500010"}},
        QJsonObject{
            {"productId", "prod-milk"}, {"name", "Milk"}, {"qty", 1}, {"price", 1200}, {"barcode", "6151234500034"}}};
    if (withOilAndSugar) {
        items.append(QJsonObject{{"productId", "prod-oil"},
                                 {"name", "Vegetable Oil 1L"},
                                 {"qty", 1},
                                 {"price", 2600},
                                 {"barcode", "6151234500027"}});
        items.append(QJsonObject{{"productId", "prod-sugar"},
                                 {"name", "Sugar 1kg"},
                                 {"qty", 1},
                                 {"price", 900},
                                 {"barcode", "6151234500041"}});
    }
    QVERIFY(m_cloud.writeDocument(
        QStringLiteral("stores/store-ikeja/purchases/screen-") + token.toLower(),
        {{"token", token}, {"reference", "REF-" + token}, {"status", "paid"}, {"amount", 9700}, {"items", items}}));
}

void CounterScreenTest::atTheCounter()
{
    signIn(QStringLiteral("chidi@example.com"), QStringLiteral("demo-staff-1"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("storeNameLabel"), QStringLiteral("Adunni Provisions Ikeja"), 10000);
    QTRY_VERIFY(m_harness.findItem("tokenField")->hasActiveFocus());
}

void CounterScreenTest::openPurchase(const QString& token)
{
    scan(token, false);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
    QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 2 items verified"));
    QTRY_VERIFY(m_harness.findItem("itemCodeField")->hasActiveFocus());
}

void CounterScreenTest::completeSale(const QString& token)
{
    openPurchase(token);
    scan(QStringLiteral("6151234500010"), true);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 2 items verified"), 10000);
    scan(QStringLiteral("6151234500034"), true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("saleCompleteTitle"), 15000);
    QTRY_VERIFY(!shown("itemCodeField"));
}

QList<QByteArray> CounterScreenTest::printedJobs() const
{
    if (!m_cupsJobs)
        return {};
    QStringList names = m_cupsJobs->entryList({QStringLiteral("job-*.prn")}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.mid(4).chopped(4).toInt() < b.mid(4).chopped(4).toInt();
    });
    QList<QByteArray> contents;
    for (const QString& name : names) {
        QFile file(m_cupsJobs->filePath(name));
        if (file.open(QIODevice::ReadOnly))
            contents.append(file.readAll());
    }
    return contents;
}

void CounterScreenTest::signIn(const QString& email, const QString& password)
{
    QVERIFY(m_harness.signIn(email, password, QStringLiteral("StaffDashboard")));
}

void CounterScreenTest::scan(const QString& code, bool withEnter)
{
    for (const QChar character : code)
        QTest::keyClick(m_harness.window(), character.toLatin1());
    if (withEnter)
        QTest::keyClick(m_harness.window(), Qt::Key_Return);
}

void CounterScreenTest::typeSlowly(const QByteArray& text)
{
    for (const char key : text) {
        QTest::qWait(120);
        QTest::keyClick(m_harness.window(), key);
    }
}

QString CounterScreenTest::shownText(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    return item ? item->property("text").toString() : QString();
}

bool CounterScreenTest::inView(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    if (!item || !item->isVisible() || item->height() <= 0)
        return false;
    const QRectF window(QPointF(0, 0), m_harness.window()->size());
    return window.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
}

bool CounterScreenTest::shown(const QString& objectName) const
{
    QQuickItem* item = m_harness.findItem(objectName);
    return item && item->isVisible();
}

void CounterScreenTest::staffVerifiesADemoPurchaseWithTheKeyboard()
{
    signIn(QStringLiteral("chidi@example.com"), QStringLiteral("demo-staff-1"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("storeNameLabel"), QStringLiteral("Adunni Provisions Ikeja"), 10000);
    QCOMPARE(shownText("staffNameLabel"), QStringLiteral("Chidi Okafor"));
    QCOMPARE(m_harness.findItem("onlineDot")->property("color").value<QColor>(), m_harness.themeColour("success"));
    // The demo's sales of earlier today: the live figures have arrived, not the "₦0" shown until then.
    QTRY_VERIFY_WITH_TIMEOUT(shownText("earningsCardValue").startsWith(QStringLiteral("₦")) &&
                                 shownText("earningsCardValue") != QStringLiteral("₦0"),
                             10000);
    const QString itemsSoldBefore = shownText("itemsSoldCardValue");

    // The token field has the focus: the staff member types the shopper's token.
    QQuickItem* tokenField = m_harness.findItem("tokenField");
    QTRY_VERIFY(tokenField->hasActiveFocus());
    QObject* dashboard = m_harness.findObject("dashboardState");
    QVERIFY(dashboard);
    QSignalSpy handedOver(dashboard, SIGNAL(saleCompletionStarted()));
    typeSlowly("k7m2q9x4ta");
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
    QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 6 items verified"));
    QCOMPARE(shownText("statusText"), QStringLiteral("🔍 Verify every purchased item"));
    QQuickItem* codeField = m_harness.findItem("itemCodeField");
    QTRY_VERIFY(codeField->hasActiveFocus());

    // A burst without Enter submits itself.
    scan("6151234500010", false);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 6 items verified"), 10000);
    QCOMPARE(codeField->property("text").toString(), QString());

    // Typed slowly, a code waits for the button; the clear button starts it afresh.
    typeSlowly("999");
    QVERIFY(!QTest::qWaitFor([&] { return codeField->property("text").toString() != QLatin1String("999"); }, 400));
    m_harness.click(m_harness.findItem("clearCodeButton"));
    QCOMPARE(codeField->property("text").toString(), QString());
    const qsizetype sentBefore = m_cloud.requests("items_validation").size();
    typeSlowly("42");
    QVERIFY(!QTest::qWaitFor([&] { return m_cloud.requests("items_validation").size() != sentBefore; }, 300));
    m_harness.click(m_harness.findItem("verifyItemButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemResultTitle"), 10000);
    QCOMPARE(shownText("itemResultTitle"), QStringLiteral("NOT VERIFIED"));
    QCOMPARE(shownText("itemResultMessage"), QStringLiteral("Item is not part of this purchase"));
    QCOMPARE(shownText("itemResultCode"), QStringLiteral("Code: 42"));
    // Escape closes it, as CONTINUE does.
    QTest::keyClick(m_harness.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown("itemResultTitle"));
    QTRY_VERIFY(codeField->hasActiveFocus());
    // Refused again: the next scan closes the dialog and is taken, not dropped.
    scan("42", true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemResultTitle"), 10000);

    // The rest of the purchase: oil twice, milk three times. Each scan waits for the one before
    // it: replies for one item may come back in any order, and the last one handled is shown.
    // The completion takes a while, so that the finished rows can be seen before the dialog goes.
    QVERIFY(m_cloud.script({{"type", "complete_items_validation"}, {"delayMs", 1500}}));
    const qsizetype completionsBefore = m_cloud.requests("complete_items_validation").size();
    const qsizetype jobsBefore = printedJobs().size();
    const QDateTime printedFrom = QDateTime::currentDateTime();
    const QDir exports(AppServices::instance().settings().tallyvaneDropFolder + QStringLiteral("/store-ikeja"));
    const QStringList exportsBefore = exports.entryList({QStringLiteral("*.csv")}, QDir::Files);
    const struct {
        const char* code;
        bool withEnter;
        const char* count;
    } rest[] = {{"6151234500027", true, "2 / 6 items verified"},
                {"6151234500027", false, "3 / 6 items verified"},
                {"6151234500034", true, "4 / 6 items verified"},
                {"6151234500034", false, "5 / 6 items verified"},
                {"6151234500034", true, "6 / 6 items verified"}};
    for (const auto& step : rest) {
        QCOMPARE(handedOver.size(), 0);
        scan(step.code, step.withEnter);
        QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QString::fromLatin1(step.count), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(shown("allVerifiedLine"), 10000);
    QCOMPARE(shownText("verificationCount"), QStringLiteral("6 / 6 items verified"));
    QVERIFY(!shown("itemCodeField"));
    QTRY_COMPARE(handedOver.size(), 1);
    // The rows follow at the list's next layout.
    auto rows = [this] { return ModuleHarness::visibleTexts(m_harness.findItem("verificationRows")); };
    QTRY_VERIFY2(rows().contains("1 / 1") && rows().contains("2 / 2") && rows().contains("3 / 3"),
                 qPrintable(rows().join(", ")));
    QCOMPARE(m_cloud.requests("items_validation").size(), sentBefore + 7);
    QCOMPARE(shownText("statusText"), QStringLiteral("⏳ Completing sale..."));

    // The sale completes: the verification dialog goes and the counter says so.
    QTRY_VERIFY_WITH_TIMEOUT(shown("saleCompleteTitle"), 10000);
    QTRY_VERIFY(!shown("allVerifiedLine"));
    QCOMPARE(shownText("saleCompleteTitle"), QStringLiteral("Sale Completed"));
    QCOMPARE(shownText("saleCompleteMessage"),
             QStringLiteral("All items were verified successfully.\n\nThe sale has been completed."));
    QCOMPARE(shownText("statusText"), QStringLiteral("✅ Sale completed successfully"));
    QCOMPARE(m_harness.findItem("statusText")->property("color").value<QColor>(), m_harness.themeColour("success"));
    QCOMPARE(tokenField->property("text").toString(), QString());
    QCOMPARE(m_cloud.requests("complete_items_validation").size(), completionsBefore + 1);
    // The sale's CSV lands in the store's Tallyvane folder: a header and one line an item.
    auto newExports = [&] {
        QStringList names = exports.entryList({QStringLiteral("*.csv")}, QDir::Files);
        names.removeIf([&](const QString& name) { return exportsBefore.contains(name); });
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(newExports().size(), 1, 10000);
    QFile csv(exports.filePath(newExports().first()));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> csvLines = csv.readAll().trimmed().split('\n');
    QCOMPARE(csvLines.size(), 4);
    QVERIFY2(csvLines[3].contains(",BRV-001041,K7M2Q9X4TA,6151234500034,Milk,3,"), csvLines[3].constData());
    if (m_cupsJobs) {
        // The store's copy, then the customer's, for this sale, printed within these minutes;
        // other jobs on the queue are passed over.
        QTRY_VERIFY_WITH_TIMEOUT(printedJobs().size() >= jobsBefore + 2, 10000);
        // Written out once the queue's files stop changing.
        QList<QByteArray> lastSeen;
        const auto unchanged = [&] {
            const QList<QByteArray> now = printedJobs();
            return std::exchange(lastSeen, now) == now;
        };
        QTRY_VERIFY(unchanged());
        const QList<QByteArray> copies = printedJobs().mid(jobsBefore);
        const QDateTime printedTo = QDateTime::currentDateTime();
        auto item = [](const char* name, int qty, int price) {
            return QVariantMap{{"name", name}, {"qty", qty}, {"price", price}};
        };
        SaleReceipt sale{
            QStringLiteral("Adunni Provisions Ikeja"),
            QStringLiteral("Chidi Okafor"),
            printedFrom,
            {item("Long Grain Rice 5kg", 1, 8500), item("Vegetable Oil 1L", 2, 2600), item("Milk", 3, 1200)},
            QStringLiteral("BRV-001041"),
            17300,
            QStringLiteral("K7M2Q9X4TA")};
        bool matched = false;
        for (const QDateTime& at : {printedFrom, printedTo}) {
            sale.date = at;
            const QByteArray store = receipt_layout::createReceiptBytes(sale, storeShare(17300), "STORE COPY");
            const QByteArray customer = receipt_layout::createReceiptBytes(sale, storeShare(17300), "CUSTOMER COPY");
            for (qsizetype i = 0; i + 1 < copies.size(); ++i)
                matched = matched || (copies[i] == store && copies[i + 1] == customer);
        }
        QVERIFY2(matched, copies[0].constData());
    }
    // A tap outside leaves it open; DONE closes it and the token field takes the next shopper.
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(!QTest::qWaitFor([this] { return !shown("saleCompleteTitle"); }, 200));
    m_harness.click(m_harness.findItem("saleCompleteDoneButton"));
    QTRY_VERIFY(!shown("saleCompleteTitle"));
    QTRY_VERIFY(tokenField->hasActiveFocus());
    QCOMPARE(tokenField->property("text").toString(), QString());
    // The six items sold count in today's figures.
    QTRY_COMPARE_WITH_TIMEOUT(shownText("itemsSoldCardValue"), QString::number(itemsSoldBefore.toInt() + 6), 10000);
    QVERIFY2(m_harness.qmlWarnings().isEmpty(), qPrintable(m_harness.qmlWarnings().join('\n')));
}

void CounterScreenTest::scannedTokenFillsTheFieldAndValidatesOnce()
{
    signIn(QStringLiteral("bola@example.com"), QStringLiteral("demo-staff-2"));
    QQuickItem* tokenField = m_harness.findItem("tokenField");
    QTRY_VERIFY(tokenField->hasActiveFocus());
    // With the focus elsewhere, the scanner's keys go to the dashboard, not to the field.
    tokenField->setProperty("focus", false);
    QVERIFY(!tokenField->hasActiveFocus());
    QVERIFY(m_cloud.clearRequests());
    scan("q2t7 g4y9ms", true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
    QCOMPARE(tokenField->property("text").toString(), QStringLiteral("Q2T7G4Y9MS"));
    // Put there by the program, the text starts no second validation.
    QVERIFY(!QTest::qWaitFor([this] { return m_cloud.requests("validate_token").size() > 1; }, 300));
    const QJsonArray sent = m_cloud.requests("validate_token");
    QCOMPARE(sent.size(), qsizetype(1));
    QVERIFY(sent[0].toObject().value("body").toString().contains(R"("token":"Q2T7G4Y9MS")"));
    QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 5 items verified"));
}

void CounterScreenTest::logoutReplacesOnlyTheDashboard()
{
    signIn(QStringLiteral("bola@example.com"), QStringLiteral("demo-staff-2"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText("storeNameLabel"), QStringLiteral("Adunni Provisions Lekki"), 10000);
    QCOMPARE(m_harness.stackDepth(), 2);
    QVERIFY(shown("backButton"));

    m_harness.click(m_harness.findItem("logoutButton"));
    QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));
    QTRY_VERIFY(m_harness.navigationSettled());
    QCOMPARE(m_harness.stackDepth(), 2); // the entry screen stays beneath
    QVERIFY(!AppServices::instance().auth()->currentUser());
}

// A shopper who walks away: Escape or ABANDON PURCHASE asks first; yes drops the purchase and
// the counter takes the next token, no goes back to the scanning.
void CounterScreenTest::unverifiedPurchaseCanBeLetGo_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("ask"); // a key, or a button to click
    QTest::addColumn<QString>("answer"); // a key, or a button of the confirmation to click
    QTest::addColumn<bool>("abandoned");
    QTest::newRow("Escape, then Enter") << "LETGOESCEN"
                                        << "Escape"
                                        << "Enter" << true;
    QTest::newRow("Escape, then Escape") << "LETGOESCES"
                                         << "Escape"
                                         << "Escape" << false;
    QTest::newRow("with the mouse") << "LETGOMOUSE"
                                    << "abandonPurchaseButton"
                                    << "confirmDialogAccept" << true;
    // "Enter on" a button: the keyboard has moved to it, and Enter acts on it.
    QTest::newRow("Enter on ABANDON PURCHASE, then Enter") << "LETGOENTEN"
                                                           << "Enter on abandonPurchaseButton"
                                                           << "Enter" << true;
    QTest::newRow("Enter on ABANDON PURCHASE, then Enter on Cancel") << "LETGOENCAN"
                                                                     << "Enter on abandonPurchaseButton"
                                                                     << "Enter on confirmDialogCancel" << false;
}

void CounterScreenTest::unverifiedPurchaseCanBeLetGo()
{
    QFETCH(QString, token);
    QFETCH(QString, ask);
    QFETCH(QString, answer);
    QFETCH(bool, abandoned);
    addPurchase(token);
    atTheCounter();
    openPurchase(token);
    scan(QStringLiteral("6151234500010"), true);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 2 items verified"), 10000);

    QObject* confirm = m_harness.findObject("abandonConfirmDialog");
    QVERIFY(confirm);
    auto press = [this, confirm](QString step) {
        if (step == QLatin1String("Escape") || step == QLatin1String("Enter")) {
            QTest::keyClick(m_harness.window(), step == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return);
            return;
        }
        const bool byEnter = step.startsWith(QLatin1String("Enter on "));
        if (byEnter)
            step.remove(0, 9);
        QQuickItem* button = ModuleHarness::findIn(confirm->property("footer").value<QQuickItem*>(), step);
        if (!button)
            button = m_harness.findItem(step);
        QVERIFY2(button, qPrintable(step));
        if (!byEnter)
            return m_harness.click(button);
        button->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasActiveFocus());
        QTest::keyClick(m_harness.window(), Qt::Key_Return);
    };
    press(ask);
    QTRY_VERIFY(confirm->property("opened").toBool());
    QCOMPARE(shownText("confirmDialogMessage"),
             QStringLiteral("Abandon this purchase? Its items stay unverified and the counter gets ready for "
                            "the next shopper."));
    press(answer);
    QTRY_VERIFY(!confirm->property("visible").toBool());

    QObject* dashboard = m_harness.findObject("dashboardState");
    QQuickItem* tokenField = m_harness.findItem("tokenField");
    if (abandoned) {
        QTRY_VERIFY(!shown("itemCodeField"));
        QVERIFY(!dashboard->property("hasPendingPurchase").toBool());
        QTRY_VERIFY(tokenField->hasActiveFocus());
        QCOMPARE(tokenField->property("text").toString(), QString());
        QCOMPARE(shownText("statusText"), QStringLiteral("Purchase abandoned: ready for the next token"));
    } else {
        QVERIFY(shown("itemCodeField"));
        QVERIFY(dashboard->property("hasPendingPurchase").toBool());
        QCOMPARE(shownText("verificationCount"), QStringLiteral("1 / 2 items verified"));
        QCOMPARE(shownText("statusText"), QStringLiteral("✅ Long Grain Rice 5kg verified"));
        QTRY_VERIFY(m_harness.findItem("itemCodeField")->hasActiveFocus());
    }
    QVERIFY2(m_harness.qmlWarnings().isEmpty(), qPrintable(m_harness.qmlWarnings().join('\n')));
}

// The scanner's Enter must not answer the question: a code scanned while it is open is a no, and
// the code goes on to the item field (here the last item, so the sale completes).
void CounterScreenTest::scanWhileAskedToAbandonGoesOnScanning()
{
    addPurchase(QStringLiteral("LETGOSCAN1"));
    atTheCounter();
    openPurchase(QStringLiteral("LETGOSCAN1"));
    scan(QStringLiteral("6151234500010"), true);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 2 items verified"), 10000);

    QObject* confirm = m_harness.findObject("abandonConfirmDialog");
    QVERIFY(confirm);
    QTest::keyClick(m_harness.window(), Qt::Key_Escape);
    QTRY_VERIFY(confirm->property("opened").toBool());
    scan(QStringLiteral("6151234500034"), true);

    QTRY_VERIFY(!confirm->property("visible").toBool());
    // The last item verified, the purchase is completed rather than abandoned.
    QTRY_VERIFY_WITH_TIMEOUT(shown("saleCompleteTitle"), 10000);
    QVERIFY2(m_harness.qmlWarnings().isEmpty(), qPrintable(m_harness.qmlWarnings().join('\n')));
}

// A scan reaches the item check once whatever control of the dialog has the focus, and presses
// none of its buttons.
void CounterScreenTest::scanReachesTheItemCheckWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("control");
    QTest::newRow("code field") << "FOCUSFIELD"
                                << "itemCodeField";
    QTest::newRow("clear button") << "FOCUSCLEAR"
                                  << "clearCodeButton";
    QTest::newRow("VERIFY ITEM") << "FOCUSVERIF"
                                 << "verifyItemButton";
    QTest::newRow("ABANDON PURCHASE") << "FOCUSABAND"
                                      << "abandonPurchaseButton";
}

void CounterScreenTest::scanReachesTheItemCheckWhateverHasTheFocus()
{
    QFETCH(QString, token);
    QFETCH(QString, control);
    addPurchase(token);
    atTheCounter();
    openPurchase(token);
    QQuickItem* focused = m_harness.findItem(control);
    QVERIFY(focused);
    focused->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasActiveFocus());
    const qsizetype sentBefore = m_cloud.requests("items_validation").size();

    scan(QStringLiteral("6151234500010"), true);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 2 items verified"), 10000);
    QVERIFY(!QTest::qWaitFor([&] { return m_cloud.requests("items_validation").size() > sentBefore + 1; }, 300));
    const QJsonArray sent = m_cloud.requests("items_validation");
    QCOMPARE(sent.size(), sentBefore + 1);
    QVERIFY(sent.last().toObject().value("body").toString().contains(QStringLiteral("6151234500010")));
    QVERIFY(!m_harness.findObject("abandonConfirmDialog")->property("visible").toBool());
    QVERIFY(!shown("itemResultTitle"));
    // Ready for the next item.
    QTRY_VERIFY(m_harness.findItem("itemCodeField")->hasActiveFocus());
    QCOMPARE(shownText("itemCodeField"), QString());
    QVERIFY2(m_harness.qmlWarnings().isEmpty(), qPrintable(m_harness.qmlWarnings().join('\n')));
}

// "Sale Completed" goes with Enter or Escape; a scanner starting the next token closes it too,
// and the token goes on to the field.
void CounterScreenTest::saleCompletedMakesWayForTheNextShopper_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("nextToken"); // scanned instead of the key
    QTest::addColumn<bool>("withEnter"); // the scanner ends its code with Enter
    QTest::newRow("Enter") << "DONEENTER1" << int(Qt::Key_Return) << QString() << false;
    QTest::newRow("Escape") << "DONEESCAP1" << int(Qt::Key_Escape) << QString() << false;
    QTest::newRow("scanner burst") << "DONEBURST1" << 0 << "NEXTBURST1" << true;
    QTest::newRow("scanner burst without Enter") << "DONEBURST2" << 0 << "NEXTBURST2" << false;
}

void CounterScreenTest::saleCompletedMakesWayForTheNextShopper()
{
    QFETCH(QString, token);
    QFETCH(int, key);
    QFETCH(QString, nextToken);
    QFETCH(bool, withEnter);
    addPurchase(token);
    if (!nextToken.isEmpty())
        addPurchase(nextToken);
    atTheCounter();
    completeSale(token);
    QQuickItem* tokenField = m_harness.findItem("tokenField");
    QVERIFY(!tokenField->hasActiveFocus());
    QVERIFY(m_cloud.clearRequests());

    if (nextToken.isEmpty())
        QTest::keyClick(m_harness.window(), Qt::Key(key));
    else
        scan(nextToken, withEnter);
    QTRY_VERIFY(!shown("saleCompleteTitle"));
    if (nextToken.isEmpty()) {
        QTRY_VERIFY(tokenField->hasActiveFocus());
        QCOMPARE(tokenField->property("text").toString(), QString());
        QVERIFY(!QTest::qWaitFor([this] { return !m_cloud.requests("validate_token").isEmpty(); }, 300));
    } else {
        QCOMPARE(tokenField->property("text").toString(), nextToken);
        QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
        QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 2 items verified"));
        const QJsonArray sent = m_cloud.requests("validate_token");
        QCOMPARE(sent.size(), qsizetype(1));
        QVERIFY(sent[0].toObject().value("body").toString().contains(QStringLiteral(R"("token":"%1")").arg(nextToken)));
    }
    QVERIFY2(m_harness.qmlWarnings().isEmpty(), qPrintable(m_harness.qmlWarnings().join('\n')));
}

// With no printer saved the sale completes and says why there is no receipt; once the queue is
// saved as the printer, PRINT AGAIN prints both copies from the same dialog, clicked or reached
// with Tab and pressed with Enter or Space.
void CounterScreenTest::receiptNotPrintedCanBePrintedAgain_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("key"); // 0: a click
    QTest::newRow("click") << "REPRINTME1" << 0;
    QTest::newRow("Enter") << "REPRINTME2" << int(Qt::Key_Return);
    QTest::newRow("Space") << "REPRINTME3" << int(Qt::Key_Space);
}

void CounterScreenTest::receiptNotPrintedCanBePrintedAgain()
{
    QFETCH(QString, token);
    QFETCH(int, key);
    if (!m_cupsJobs)
        QSKIP("needs the printing fixture's CUPS queue (BREVLO_CUPS_JOBS)");
    QTemporaryDir noPrinter;
    const QString preferences = noPrinter.filePath(QStringLiteral("brevlo.ini"));
    PosPrinterService::install(std::make_unique<PosPrinterService>(
        &m_printers, [preferences] { return std::make_unique<QSettings>(preferences, QSettings::IniFormat); }));
    const auto restore = qScopeGuard([this] { installReceiptQueue(); });
    addPurchase(token);
    atTheCounter();
    const qsizetype jobsBefore = printedJobs().size();
    completeSale(token);
    QVERIFY(shown("receiptFailureBox"));
    QVERIFY(
        ModuleHarness::visibleTexts(m_harness.findItem("receiptFailureBox")).contains("The receipt was not printed."));
    QCOMPARE(shownText("receiptFailureText"),
             QStringLiteral("No receipt printer is set up. Choose one under Printer."));
    QCOMPARE(printedJobs().size(), jobsBefore);

    PosPrinterService::instance().savePrinter(receiptQueue());
    QQuickItem* reprint = m_harness.findItem("reprintReceiptButton");
    if (key == 0) {
        m_harness.click(reprint);
    } else {
        QTest::keyClick(m_harness.window(), Qt::Key_Tab);
        QTRY_VERIFY(reprint->hasActiveFocus());
        QTest::keyClick(m_harness.window(), Qt::Key(key));
    }
    QTRY_VERIFY_WITH_TIMEOUT(printedJobs().size() >= jobsBefore + 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!shown("receiptFailureBox"), 10000);
    const QList<QByteArray> copies = printedJobs().mid(jobsBefore);
    QCOMPARE(copies.size(), qsizetype(2));
    QVERIFY(copies[0].contains("STORE COPY") && copies[0].contains(token.toLatin1()));
    QVERIFY(copies[1].contains("CUSTOMER COPY") && copies[1].contains(token.toLatin1()));
    QVERIFY(shown("saleCompleteTitle"));
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    QTRY_VERIFY(!shown("saleCompleteTitle"));
}

// A printer that takes its time over the receipt: between the sale's completion and the dialog
// the counter says that the receipt is printing.
void CounterScreenTest::aSlowPrinterShowsTheReceiptPrinting()
{
    FakePrinterLibrary slowPrinter;
    slowPrinter.sendMs = 1500;
    QTemporaryDir folder;
    const QString preferences = folder.filePath(QStringLiteral("brevlo.ini"));
    PosPrinterService::install(std::make_unique<PosPrinterService>(
        &slowPrinter, [preferences] { return std::make_unique<QSettings>(preferences, QSettings::IniFormat); }));
    const auto restore = qScopeGuard([this] { installReceiptQueue(); });
    PosPrinterService::instance().savePrinter(receiptQueue());
    const QString token = QStringLiteral("SLOWPRINT1");
    addPurchase(token);
    atTheCounter();
    QVERIFY(!shown("receiptPrinting"));

    openPurchase(token);
    scan(QStringLiteral("6151234500010"), true);
    QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), QStringLiteral("1 / 2 items verified"), 10000);
    scan(QStringLiteral("6151234500034"), true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("receiptPrinting"), 15000);
    QCOMPARE(shownText("receiptPrintingText"), QStringLiteral("⏳ Printing the receipt..."));
    QCOMPARE(shownText("statusText"), QStringLiteral("✅ Sale completed successfully"));
    QVERIFY(!shown("saleCompleteTitle"));

    QTRY_VERIFY_WITH_TIMEOUT(shown("saleCompleteTitle"), 15000);
    QVERIFY(!shown("receiptPrinting"));
    QCOMPARE(slowPrinter.sends.size(), qsizetype(2));
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    QTRY_VERIFY(!shown("saleCompleteTitle"));
}

void CounterScreenTest::spaceReachesTheCounterButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("typedBefore"); // a stray letter the cashier typed on the button first
    QTest::addColumn<QString>("screen"); // the screen it opens
    QTest::addColumn<bool>("pushed"); // that screen's Back leads to the counter

    for (const auto& [name, key] : {std::pair{"Space", Qt::Key_Space}, std::pair{"Enter", Qt::Key_Return}}) {
        for (const char* typed : {"", "x"}) {
            const char* after = *typed ? ", after a letter" : "";
            QTest::addRow("Printer, %s%s", name, after)
                << "printerButton" << key << typed << "PrinterSetupScreen" << true;
            QTest::addRow("Today's Transactions, %s%s", name, after)
                << "todaysTransactionsButton" << key << typed << "TodayTransactionsScreen" << true;
            QTest::addRow("Logout, %s%s", name, after)
                << "logoutButton" << key << typed << "MerchantLoginScreen" << false;
        }
    }
}

void CounterScreenTest::spaceReachesTheCounterButtons()
{
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(QString, typedBefore);
    QFETCH(QString, screen);
    QFETCH(bool, pushed);
    atTheCounter();
    QVERIFY(m_cloud.clearRequests());
    // The scanner listens while the token field does not have the focus: the key is still the
    // focused button's, and so is a letter typed by hand just before it.
    auto press = [this](const QString& name, Qt::Key key, const QString& typed) {
        QQuickItem* item = m_harness.findItem(name);
        QVERIFY(item);
        item->forceActiveFocus();
        QTRY_VERIFY(item->hasActiveFocus());
        for (const QChar character : typed)
            QTest::keyClick(m_harness.window(), character.toLatin1());
        QTest::keyClick(m_harness.window(), key);
    };
    press(button, key, typedBefore);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), screen, 10000);
    QTRY_VERIFY(m_harness.navigationSettled());
    QVERIFY(m_cloud.requests("validate_token").isEmpty());
    if (!pushed)
        return;
    press(QStringLiteral("backButton"), key, typedBefore);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("StaffDashboard"), 10000);
    // Back at the counter, the token field waits for the next token.
    QTRY_VERIFY(m_harness.findItem("tokenField")->hasActiveFocus());
    QCOMPARE(shownText("tokenField"), QString());
}

// Scan Printers starts and stops the search from the keyboard.
void CounterScreenTest::printerSetupButtonsTakeTheirKeys_data()
{
    QTest::addColumn<Qt::Key>("start");
    QTest::addColumn<Qt::Key>("stop");
    QTest::newRow("Enter, then Space") << Qt::Key_Return << Qt::Key_Space;
    QTest::newRow("Space, then numpad Enter") << Qt::Key_Space << Qt::Key_Enter;
}

void CounterScreenTest::printerSetupButtonsTakeTheirKeys()
{
    QFETCH(Qt::Key, start);
    QFETCH(Qt::Key, stop);
    atTheCounter();
    m_harness.click(m_harness.findItem("printerButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("PrinterSetupScreen"), 10000);
    QTRY_VERIFY(m_harness.navigationSettled());
    QObject* setup = m_harness.findObject("printerSetupState");
    QQuickItem* scanButton = m_harness.findItem("scanButton");
    QVERIFY(setup && scanButton);
    scanButton->forceActiveFocus();
    QTRY_VERIFY(scanButton->hasActiveFocus());

    QTest::keyClick(m_harness.window(), start);
    QTRY_VERIFY(setup->property("scanning").toBool());
    QTest::keyClick(m_harness.window(), stop);
    QTRY_VERIFY_WITH_TIMEOUT(!setup->property("scanning").toBool(), 10000);

    QQuickItem* back = m_harness.findItem("backButton");
    back->forceActiveFocus();
    QTRY_VERIFY(back->hasActiveFocus());
    QTest::keyClick(m_harness.window(), Qt::Key_Enter);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("StaffDashboard"), 10000);
}

void CounterScreenTest::scanWhilePrinterSetupIsOpenStaysOutOfIt()
{
    atTheCounter();
    m_harness.click(m_harness.findItem("printerButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("PrinterSetupScreen"), 10000);
    QTRY_VERIFY(m_harness.navigationSettled());
    QObject* dashboard = m_harness.findObject("dashboardState");
    QVERIFY(dashboard);

    scan(QStringLiteral("K7M2Q9X4TA"), true);
    // A scan the counter took would be checking at once.
    QVERIFY(!dashboard->property("validating").toBool());
    QCOMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("PrinterSetupScreen"));

    m_harness.click(m_harness.findItem("backButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.currentScreen()->objectName(), QStringLiteral("StaffDashboard"), 10000);
    QCOMPARE(shownText("tokenField"), QString());
}

// What the cashier needs stays inside the window at the smallest and a large size; where the
// window is short, only the item list gives way and scrolls.
void CounterScreenTest::windowSizeKeepsTheActionsInView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("rowsScroll");
    QTest::newRow("1024x700") << QSize(1024, 700) << "SMWN4T0K3N" << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << "LGWN4T0K3N" << false;
}

void CounterScreenTest::windowSizeKeepsTheActionsInView()
{
    QFETCH(QSize, size);
    QFETCH(QString, token);
    QFETCH(bool, rowsScroll);
    const QSize before = m_harness.window()->size();
    const auto restore = qScopeGuard([&] { m_harness.window()->resize(before); });
    m_harness.window()->resize(size);
    QVERIFY(m_cloud.script({{"type", "complete_items_validation"}, {"status", 500}, {"body", "{}"}}));
    atTheCounter();
    for (const char* name :
         {"tokenField", "printerButton", "todaysTransactionsButton", "logoutButton", "earningsCard", "itemsSoldCard"})
        QTRY_VERIFY2(inView(QString::fromLatin1(name)), name);
    addPurchase(token, true);
    scan(token, false);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemCodeField"), 15000);
    QCOMPARE(shownText("verificationCount"), QStringLiteral("0 / 4 items verified"));
    QTRY_VERIFY(inView("abandonPurchaseButton"));
    QTRY_VERIFY(inView("itemCodeField"));
    QTRY_VERIFY(inView("verifyItemButton"));
    QQuickItem* rows = m_harness.findItem("verificationRows");
    QVERIFY2((rows->property("contentHeight").toReal() > rows->height()) == rowsScroll,
             qPrintable(QStringLiteral("%1 in %2").arg(rows->property("contentHeight").toReal()).arg(rows->height())));

    // A wrong scan: the result is shown without the spinner behind it, and the actions stay.
    scan(QStringLiteral("42"), true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemResultTitle"), 10000);
    QVERIFY(!shown("checkingItemIndicator"));
    QTest::keyClick(m_harness.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown("itemResultTitle"));
    QTRY_VERIFY(inView("abandonPurchaseButton"));
    QTRY_VERIFY(inView("itemCodeField"));

    // Every item, then a completion that fails: COMPLETE SALE and ABANDON PURCHASE both in view.
    const char* codes[] = {"6151234500010", "6151234500034", "6151234500027", "6151234500041"};
    int verified = 0;
    for (const char* code : codes) {
        scan(QString::fromLatin1(code), true);
        const QString count = QStringLiteral("%1 / 4 items verified").arg(++verified);
        QTRY_COMPARE_WITH_TIMEOUT(shownText("verificationCount"), count, 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemResultTitle"), 10000);
    QCOMPARE(shownText("itemResultTitle"), QStringLiteral("SALE NOT COMPLETED"));
    QTest::keyClick(m_harness.window(), Qt::Key_Return);
    QTRY_VERIFY(!shown("itemResultTitle"));
    QTRY_VERIFY(inView("retryCompletionButton"));
    QVERIFY(inView("abandonPurchaseButton"));

    m_harness.click(m_harness.findItem("retryCompletionButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("saleCompleteTitle"), 15000);
    QTRY_VERIFY(inView("saleCompleteDoneButton"));
    QTest::keyClick(m_harness.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown("saleCompleteTitle"));
}

void CounterScreenTest::resultDialogLeftOpenGoesQuietly()
{
    atTheCounter();
    const QString token = QStringLiteral("QT1TW1THDL");
    addPurchase(token);
    openPurchase(token);
    scan(QStringLiteral("42"), true);
    QTRY_VERIFY_WITH_TIMEOUT(shown("itemResultTitle"), 10000);

    // The counter goes while the dialog is open, as at quitting.
    const qsizetype warningsBefore = m_harness.qmlWarnings().size();
    m_harness.showOnly(QStringLiteral("MerchantEntryScreen"));
    QTRY_VERIFY(m_harness.currentScreen()->objectName() == QStringLiteral("MerchantEntryScreen") &&
                m_harness.navigationSettled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!m_harness.findObject(QStringLiteral("dashboardState")));
    QCOMPARE(m_harness.qmlWarnings().mid(warningsBefore), QStringList());
}

QTEST_MAIN(CounterScreenTest)
#include "counter_screen_test.moc"
