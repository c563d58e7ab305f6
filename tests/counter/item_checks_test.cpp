// The pending purchase's item checks on their own, over a backend the test answers by hand: the
// queue's order and limit, the requests in flight, the result dialogs that hold the completion
// back, and replies that come after their purchase is gone. No stack, no window.

#include "item_checks.h"

#include <QSignalSpy>
#include <QTest>

using nlohmann::ordered_json;
using Event = CounterSale::Event;

namespace {

// Pairs a posted code with its completion callback, so a later step can answer that particular
// request.
struct SentCheck {
    QString code;
    BackendClient::Done done;
};

// Milk twice and Rice once; session empty: the purchase has none.
PendingPurchase purchase(const QString& session)
{
    // Milk comes first, so progress row 0 is Milk, which is the row the final state description
    // reads.
    ordered_json view = ordered_json::parse(
        R"({"items":[{"name":"Milk","barcode":"MILK-1","qty":2},{"name":"Rice","barcode":"RICE-1","qty":1}]})");
    if (!session.isEmpty())
        view["verificationSessionId"] = session.toStdString();
    return *PendingPurchase::fromView(view, QStringLiteral("TOKEN00001")).value();
}

// Drives the sale through its events in counter order: token submitted, pending purchase set,
// purchase opened, dialog shown. The "next" step calls this again for a second purchase.
void openPurchase(CounterSale& sale, const QString& session)
{
    sale.apply(Event::TokenSubmitted);
    sale.setPending(purchase(session));
    sale.apply(Event::PurchaseOpened);
    sale.apply(Event::DialogShown);
}

// "ok CODE n/m", "all CODE n/m" (the backend reports every item verified), "refused CODE",
// "500 CODE", "401 CODE": the reply to the oldest check of CODE still out.
BackendReply replyFor(const QString& kind, const QString& code, const QString& counts)
{
    if (kind == "500")
        return BackendReply::fromHttp(500, "{}");
    if (kind == "401")
        return BackendReply::fromHttp(401, R"({"error":"unauthenticated"})");
    // Always names Milk with 2 of 2, whatever code is answered.
    if (kind == "refused")
        return BackendReply::fromHttp(
            200,
            R"({"success":false,"verified":false,"message":"Item already fully verified","data":{"itemName":"Milk","scannedQty":2,"requiredQty":2}})");
    // A missing part of "n/m" reads as 0, because value() gives an empty string and toInt() turns
    // that into 0. The item name comes from the code: RICE… gives Rice, anything else gives Milk.
    const QStringList n = counts.split(u'/');
    const ordered_json body{{"success", true},
                            {"verified", true},
                            {"data",
                             {{"itemName", code.startsWith("RICE") ? "Rice" : "Milk"},
                              {"scannedQty", n.value(0).toInt()},
                              {"requiredQty", n.value(1).toInt()},
                              {"allItemsVerified", kind == "all"}}}};
    return BackendReply::fromHttp(200, QByteArray::fromStdString(body.dump()));
}

} // namespace

class ItemChecksTest : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void ItemChecksTest::steps_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("session"); // empty: the purchase has none
    // "scan CODE", a reply (see replyFor), "close" (the oldest result dialog), "abandon",
    // "complete" (the sale completes), "next" (the next purchase opens)
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent"); // codes posted, in order
    QTest::addColumn<QStringList>("dialogs"); // result dialog titles, in order
    QTest::addColumn<QString>("status"); // the last status reported
    QTest::addColumn<QString>("state");

    QStringList twelve;
    QStringList firstEleven;
    for (int i = 1; i <= 12; ++i) {
        // Zero-padded to two digits, so the codes run C01 to C12.
        const QString code = QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
        twelve.append("scan " + code);
        if (i <= 11)
            firstEleven.append(code);
    }
    // Only C01 to C10 are posted at first. The place C03 held is freed when its error dialog is
    // closed, so C11 is posted and C12 waits. Ten checks are still out, which is why the status is
    // still the progress text and the checks are not settled.
    QTest::newRow("ten at once, the rest in scan order as places free")
        << true << "S-1" << (twelve + QStringList{"500 C03", "close"}) << firstEleven << QStringList{"VALIDATION ERROR"}
        << "⏳ Verifying item..."
        << "revision 0, milk 0/2, checking, not settled, not all verified, session lost 0";
    // A refused reply shows its dialog and reports the backend's message, yet the checks stay
    // unsettled while that dialog is open.
    QTest::newRow("a refused code keeps its place until its dialog is closed")
        << true << "S-1" << QStringList{"scan milk-1", "refused MILK-1"} << QStringList{"MILK-1"}
        << QStringList{"Milk ALREADY VERIFIED"} << "Item already fully verified"
        << "revision 0, milk 0/2, idle, not settled, not all verified, session lost 0";
    QTest::newRow("closing the dialog settles the checks")
        << true << "S-1" << QStringList{"scan MILK-1", "refused MILK-1", "close"} << QStringList{"MILK-1"}
        << QStringList{"Milk ALREADY VERIFIED"} << "Item already fully verified"
        << "revision 0, milk 0/2, idle, settled, not all verified, session lost 0";
    // Each accepted reply raises the revision by one (2 here) and writes its counts into the item:
    // Milk 1/2 comes from its reply, not from the order of the scans. The status is that of the
    // last reply handled.
    QTest::newRow("accepted codes count, replies in any order")
        << true << "S-1" << QStringList{"scan MILK-1", "scan RICE-1", "ok RICE-1 1/1", "ok MILK-1 1/2"}
        << QStringList{"MILK-1", "RICE-1"} << QStringList{} << "✅ Milk verified"
        << "revision 2, milk 1/2, idle, settled, not all verified, session lost 0";
    // The third Milk scan is refused, and the 2/2 set by the second reply stays.
    QTest::newRow("an over-scan the backend refuses keeps the counts")
        << true << "S-1" << QStringList{"scan MILK-1",   "scan MILK-1",    "scan MILK-1", "ok MILK-1 1/2",
                                        "ok MILK-1 2/2", "refused MILK-1", "close"}
        << QStringList{"MILK-1", "MILK-1", "MILK-1"} << QStringList{"Milk ALREADY VERIFIED"}
        << "Item already fully verified"
        << "revision 2, milk 2/2, idle, settled, not all verified, session lost 0";
    // Every count is full, yet no reply says allItemsVerified, so the sale is not all verified.
    QTest::newRow("full counts are not the backend's word that all are verified")
        << true << "S-1" << QStringList{"scan MILK-1", "scan RICE-1", "ok MILK-1 2/2", "ok RICE-1 1/1"}
        << QStringList{"MILK-1", "RICE-1"} << QStringList{} << "✅ Rice verified"
        << "revision 2, milk 2/2, idle, settled, not all verified, session lost 0";
    // A single reply that carries allItemsVerified is enough.
    QTest::newRow("the backend's report that all are verified")
        << true << "S-1" << QStringList{"scan MILK-1", "all MILK-1 2/2"} << QStringList{"MILK-1"} << QStringList{}
        << "✅ All items verified"
        << "revision 1, milk 2/2, idle, settled, all verified, session lost 0";
    QTest::newRow("a failed request shows its dialog and counts nothing")
        << true << "S-1" << QStringList{"scan MILK-1", "500 MILK-1"} << QStringList{"MILK-1"}
        << QStringList{"VALIDATION ERROR"} << "❌ Unable to verify item"
        << "revision 0, milk 0/2, idle, not settled, not all verified, session lost 0";
    // A 401 reply raises sessionLost once, shows no dialog and reports no result status, so the
    // last status stays the progress text.
    QTest::newRow("a refused session counts nothing and shows no dialog")
        << true << "S-1" << QStringList{"scan MILK-1", "401 MILK-1"} << QStringList{"MILK-1"} << QStringList{}
        << "⏳ Verifying item..."
        << "revision 0, milk 0/2, idle, settled, not all verified, session lost 1";
    // With no staff id nothing is posted and no status is reported, but sessionLost is still
    // raised.
    QTest::newRow("signed out: nothing is sent")
        << false << "S-1" << QStringList{"scan MILK-1"} << QStringList{} << QStringList{} << ""
        << "revision 0, milk 0/2, idle, settled, not all verified, session lost 1";
    // Without a verification session id the code is not posted. Its error dialog stays open, so
    // the checks are not settled.
    QTest::newRow("no verification session: its dialog, nothing sent")
        << true << "" << QStringList{"scan MILK-1"} << QStringList{} << QStringList{"VERIFICATION ERROR"} << ""
        << "revision 0, milk 0/2, idle, not settled, not all verified, session lost 0";
    // After the reset, both replies are ignored: no counts change, no dialog opens for the 500,
    // and the status stays the progress text.
    QTest::newRow("a reply after the purchase was abandoned is dropped")
        << true << "S-1" << QStringList{"scan MILK-1", "scan RICE-1", "abandon", "ok MILK-1 1/2", "500 RICE-1"}
        << QStringList{"MILK-1", "RICE-1"} << QStringList{} << "⏳ Verifying item..."
        << "revision 0, no purchase, idle, settled, not all verified, session lost 0";
    QTest::newRow("a reply after the sale completed is dropped")
        << true << "S-1" << QStringList{"scan MILK-1", "complete", "refused MILK-1"} << QStringList{"MILK-1"}
        << QStringList{} << "⏳ Verifying item..."
        << "revision 0, no purchase, idle, settled, not all verified, session lost 0";
    // The reply for MILK-1 belongs to the abandoned purchase and does not count toward the new
    // one. RICE-1 of the new purchase is still out.
    QTest::newRow("the next purchase is not counted by the last one's replies")
        << true << "S-1" << QStringList{"scan MILK-1", "abandon", "next", "scan RICE-1", "ok MILK-1 2/2"}
        << QStringList{"MILK-1", "RICE-1"} << QStringList{} << "⏳ Verifying item..."
        << "revision 0, milk 0/2, checking, not settled, not all verified, session lost 0";
    QTest::newRow("no codes are taken without a purchase")
        << true << "S-1" << QStringList{"abandon", "scan MILK-1"} << QStringList{} << QStringList{} << ""
        << "revision 0, no purchase, idle, settled, not all verified, session lost 0";
    // step.mid(5) leaves a single blank, which is not sent and reports nothing.
    QTest::newRow("blank codes are not sent")
        << true << "S-1" << QStringList{"scan  "} << QStringList{} << QStringList{} << ""
        << "revision 0, milk 0/2, idle, settled, not all verified, session lost 0";
}

void ItemChecksTest::steps()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, session);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, status);
    QFETCH(QString, state);

    CounterSale sale;
    openPurchase(sale, session);
    QList<SentCheck> out;
    QStringList posted;
    // The first callable gives the signed-in staff id, or none. The second would post a check;
    // here it records the barcode value and keeps the completion for a later reply step.
    ItemChecks checks(sale, {[signedIn]() -> std::optional<QString> {
                                 if (signedIn)
                                     return QStringLiteral("staff-1");
                                 return std::nullopt;
                             },
                             [&](const ActionValues& values, QObject*, BackendClient::Done done) {
                                 const auto barcode = std::find_if(values.begin(), values.end(), [](const auto& value) {
                                     return value.first == "barcode";
                                 });
                                 QVERIFY(barcode != values.end());
                                 const QString code = QString::fromStdString(barcode->second.get<std::string>());
                                 posted.append(code);
                                 out.append({code, std::move(done)});
                             }});
    QStringList shown;
    QList<int> openDialogs;
    // Dialog ids are kept in the order they were shown, so "close" always closes the oldest.
    connect(&checks, &ItemChecks::resultRequested, this, [&](int id, const QVariantMap& dialog) {
        shown.append(dialog.value("title").toString());
        openDialogs.append(id);
    });
    QString lastStatus;
    connect(&checks, &ItemChecks::statusReported, this,
            [&](StatusLine::Kind, const QString& message) { lastStatus = message; });
    QSignalSpy sessionLost(&checks, &ItemChecks::sessionLost);

    for (const QString& step : std::as_const(steps)) {
        const QStringList words = step.split(u' ');
        const QString& verb = words[0];
        if (verb == "scan") {
            // Everything after "scan " is passed as it is, blanks and lower case included. The
            // "milk-1" row is posted as "MILK-1", so ItemChecks normalizes the code before posting
            // it.
            checks.enqueue(step.mid(5));
        } else if (verb == "close") {
            QVERIFY(!openDialogs.isEmpty());
            checks.closeResult(openDialogs.takeFirst());
        } else if (verb == "abandon" || verb == "complete" || verb == "next") {
            if (verb == "abandon")
                QVERIFY(sale.apply(Event::Abandoned));
            if (verb == "complete")
                QVERIFY(sale.apply(Event::CompletionStarted) && sale.apply(Event::SaleCompleted));
            if (verb == "next")
                openPurchase(sale, session);
            // As the counter does at every new sale.
            checks.reset();
        } else {
            // Picks the oldest check of that code that is still out, as replyFor's description
            // requires.
            const auto check =
                std::find_if(out.begin(), out.end(), [&](const SentCheck& c) { return c.code == words[1]; });
            QVERIFY2(check != out.end(), qPrintable(step));
            // Copied out before erase, which destroys the stored callback.
            const BackendClient::Done done = check->done;
            out.erase(check);
            done(replyFor(verb, words[1], words.value(2)));
        }
    }

    QCOMPARE(posted, sent);
    QCOMPARE(shown, dialogs);
    QCOMPARE(lastStatus, status);
    // Row 0 is Milk; with no pending purchase the description says "no purchase" instead.
    const auto milk = sale.pending() ? sale.pending()->progress().rows.value(0).toMap() : QVariantMap();
    const QString described = QStringLiteral("revision %1, %2, %3, %4, %5, session lost %6")
                                  .arg(checks.revision())
                                  .arg(sale.pending() ? QStringLiteral("milk %1/%2")
                                                            .arg(milk.value("scanned").toLongLong())
                                                            .arg(milk.value("required").toLongLong())
                                                      : QStringLiteral("no purchase"))
                                  .arg(checks.checking() ? "checking" : "idle")
                                  .arg(checks.settled() ? "settled" : "not settled")
                                  .arg(sale.allVerified() ? "all verified" : "not all verified")
                                  .arg(sessionLost.size());
    QCOMPARE(described, state);
}

QTEST_GUILESS_MAIN(ItemChecksTest)
#include "item_checks_test.moc"
