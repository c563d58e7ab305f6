// The purchase token typed into the counter's field: when a change sends it for checking, and
// how the keys after a refused token start the next one. No window and no stack.

#include "token_entry.h"

#include <QSignalSpy>
#include <QTest>

// Drives a TokenEntry on a CounterSale with no widget: submissions go to a lambda that records
// each token, and the field's side is read through QSignalSpy on its textSetRequested and
// focusRequested signals.
class TokenEntryTest : public QObject {
    Q_OBJECT

private slots:
    void typedChanges_data();
    void typedChanges();
    void readyAgainOnlyWithoutAPurchaseOrFocus();
};

void TokenEntryTest::typedChanges_data()
{
    QTest::addColumn<QString>("refused"); // a token refused before the changes; empty: none
    QTest::addColumn<bool>("validating"); // a token is being checked meanwhile
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("submitted");
    QTest::addColumn<QStringList>("fieldSetTo");

    // Only an exact length of ten is submitted: "ABCDEFGHJ" has nine and "ABCDEFGHJKL" eleven, so
    // just the third change is sent.
    QTest::newRow("ten characters go, nine and eleven do not")
        << QString() << false << QStringList{"ABCDEFGHJ", "ABCDEFGHJKL", "ABCDEFGHJK"} << QStringList{"ABCDEFGHJK"}
        << QStringList{};
    // Leading spaces and the trailing space and newline are dropped before the length check, and
    // the letters are sent in the case they were typed.
    QTest::newRow("ten once trimmed") << QString() << false << QStringList{"  abcdefghjk \n"}
                                      << QStringList{"abcdefghjk"} << QStringList{};
    QTest::newRow("nothing while a token is checked")
        << QString() << true << QStringList{"ABCDEFGHJK"} << QStringList{} << QStringList{};
    // "ZZZZ1ZZZZ8A" is the refused token with one key added, so the field is set to that key alone
    // and nothing is sent; the following ten-character change then goes as usual.
    QTest::newRow("keys after a refused token start the next one")
        << "ZZZZ1ZZZZ8" << false << QStringList{"ZZZZ1ZZZZ8A", "ABCDEFGHJK"} << QStringList{"ABCDEFGHJK"}
        << QStringList{"A"};
    QTest::newRow("a refused token edited by hand is not cut")
        << "ZZZZ1ZZZZ8" << false << QStringList{"ZZZZ1ZZZZ", "ZZZZ1ZZZZ7"} << QStringList{"ZZZZ1ZZZZ7"}
        << QStringList{};
    // Deleting a character uses up the one cut, so the later "ZZZZ1ZZZZ8B" stays eleven characters
    // long and is neither cut nor sent.
    QTest::newRow("only the first change after the refusal is cut")
        << "ZZZZ1ZZZZ8" << false << QStringList{"ZZZZ1ZZZZ", "ZZZZ1ZZZZ8B"} << QStringList{} << QStringList{};
}

void TokenEntryTest::typedChanges()
{
    QFETCH(QString, refused);
    QFETCH(bool, validating);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, submitted);
    QFETCH(QStringList, fieldSetTo);

    CounterSale sale;
    // Applying TokenSubmitted first puts the sale into checking a token, the state in which no
    // change may be sent.
    if (validating)
        QVERIFY(sale.apply(CounterSale::Event::TokenSubmitted));
    QStringList sent;
    TokenEntry entry(sale, [&](const QString& token) { sent.append(token); });
    // The spy starts before refused(), so the comparison also shows that refused() itself asks for
    // no text.
    QSignalSpy fieldSet(&entry, &TokenEntry::textSetRequested);
    if (!refused.isEmpty())
        entry.refused(refused);
    for (const QString& change : std::as_const(changes))
        entry.edited(change);
    QCOMPARE(sent, submitted);
    QStringList set;
    for (const QList<QVariant>& call : std::as_const(fieldSet))
        set.append(call.at(0).toString());
    QCOMPARE(set, fieldSetTo);
}

void TokenEntryTest::readyAgainOnlyWithoutAPurchaseOrFocus()
{
    CounterSale sale;
    TokenEntry entry(sale, [](const QString&) {});
    QSignalSpy focus(&entry, &TokenEntry::focusRequested);
    entry.keepReady();
    QCOMPARE(focus.size(), 1);
    entry.setProperty("fieldHasFocus", true);
    entry.keepReady();
    QCOMPARE(focus.size(), 1);
    entry.setProperty("fieldHasFocus", false);
    // Once a purchase is opened on the sale, keepReady() no longer asks for focus, although the
    // field has none.
    QVERIFY(sale.apply(CounterSale::Event::TokenSubmitted));
    sale.setPending(PendingPurchase::fromView(nlohmann::ordered_json::parse(
                                                  R"({"items":[{"name":"Milk","qty":1}],"verificationSessionId":"s"})"),
                                              QStringLiteral("ABCDEFGHJK"))
                        .value());
    QVERIFY(sale.apply(CounterSale::Event::PurchaseOpened));
    entry.keepReady();
    QCOMPARE(focus.size(), 1);
}

QTEST_GUILESS_MAIN(TokenEntryTest)
#include "token_entry_test.moc"
