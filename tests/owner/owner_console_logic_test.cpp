// What the owner console works out without the network: initials, list filters, the push
// sheet's checks and the chat-support page's address.

#include "live_list_filter.h"
#include "owner_console_lists.h"
#include "owner_requests.h"

#include <QJsonObject>
#include <QTest>

using firebase::DocumentSnapshot;

namespace {

// Builds a snapshot from a REST-shaped document whose name ends in stores/<id>; the rows' "id"
// column comes out as that last segment, as the filter tests expect.
DocumentSnapshot store(const QString& id, const QJsonObject& fields)
{
    return DocumentSnapshot::fromDocument(
        {{"name", "projects/p/databases/(default)/documents/stores/" + id}, {"fields", fields}});
}

// Wraps a string in Firestore's typed stringValue form, the shape each entry of a REST document's
// fields takes.
QJsonObject text(const QString& value)
{
    return {{"stringValue", value}};
}

// Reads one column from the rows the filter lets through, in order, so a comparison checks both
// which rows pass and their order.
QStringList ids(const LiveListFilter& rows, const char* key)
{
    QStringList result;
    for (int row = 0; row < rows.count(); ++row)
        result.append(rows.get(row).value(QLatin1String(key)).toString());
    return result;
}

// The stores list as the dashboard makes it, holding these stores.
struct StoresList {
    // setRows loads the snapshots at construction, so the filter sees rows before any search text
    // is set.
    explicit StoresList(const QList<DocumentSnapshot>& stores)
    {
        model.setRows(stores);
    }
    // model is declared before search, and members are built in declaration order, so model exists
    // when search takes its address.
    LiveListModel model{{"id", "name", "address"}, storeRow};
    LiveListFilter search{&model, storePassesSearch};
};

} // namespace

class OwnerConsoleLogicTest : public QObject {
    Q_OBJECT

private slots:
    void initials_data();
    void initials();
    void storeFilter_data();
    void storeFilter();
    void storeRowsKeepWhatIsMissing();
    void staffEntriesAndFilter();
    void pushChecks_data();
    void pushChecks();
    void chatSupportAddress_data();
    void chatSupportAddress();
};

void OwnerConsoleLogicTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // A name with no words gives "?"; otherwise the first characters of the first and last words,
    // upper-cased, e.g. "adunni fine provisions" gives A and P.
    QTest::newRow("empty") << ""
                           << "?";
    QTest::newRow("blanks only") << "  \t "
                                 << "?";
    QTest::newRow("one word") << "adunni"
                              << "A";
    QTest::newRow("two words") << "Adunni Provisions"
                               << "AP";
    QTest::newRow("three words use first and last") << "adunni fine provisions"
                                                    << "AP";
    QTest::newRow("blanks around and between") << "  adunni   \t provisions  "
                                               << "AP";
    // A leading digit is kept as it is and only the letter is upper-cased, so "7up store" gives
    // 7S.
    QTest::newRow("not a letter") << "7up store"
                                  << "7S";
}

void OwnerConsoleLogicTest::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(getInitials(name), initials);
}

void OwnerConsoleLogicTest::storeFilter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("passing");
    // Matching is a case-insensitive substring of name or address: "ikeja" finds a name written in
    // capitals, and "lagos" is in every address.
    QTest::newRow("empty lets all pass, in result order") << "" << QStringList{"s1", "s2", "s3"};
    QTest::newRow("part of a name") << "ikeja" << QStringList{"s2"};
    QTest::newRow("address only") << "admiralty" << QStringList{"s3"};
    QTest::newRow("either field") << "lagos" << QStringList{"s1", "s2", "s3"};
    QTest::newRow("nothing") << "abuja" << QStringList{};
    // The leading blank stays part of the search, so " hq" matches only the name ending in " HQ".
    QTest::newRow("blank is not trimmed") << " hq" << QStringList{"s1"};
}

void OwnerConsoleLogicTest::storeFilter()
{
    QFETCH(QString, search);
    QFETCH(QStringList, passing);
    const QList<DocumentSnapshot> stores{
        store("s1", {{"name", text("Adunni Provisions HQ")}, {"address", text("Ikoyi, Lagos")}}),
        store("s2", {{"name", text("Adunni IKEJA")}, {"address", text("Allen Avenue, Lagos")}}),
        store("s3", {{"name", text("Lekki")}, {"address", text("5 Admiralty Way, Lagos")}}),
    };
    StoresList list(stores);
    list.search.setSearchText(search);
    QCOMPARE(ids(list.search, "id"), passing);
}

void OwnerConsoleLogicTest::storeRowsKeepWhatIsMissing()
{
    // A store document with no fields still makes one row.
    StoresList list({store("bare", {})});
    QCOMPARE(list.search.count(), 1);
    const QVariantMap row = list.search.get(0);
    QCOMPARE(row.value("name").toString(), QString());
    // No address: the card says so itself.
    QVERIFY(!row.contains("address"));
    list.search.setSearchText("x");
    // With nothing to match, any non-empty search drops the bare row.
    QCOMPARE(list.search.count(), 0);
}

void OwnerConsoleLogicTest::staffEntriesAndFilter()
{
    const DocumentSnapshot named = store("s1", {{"name", text("Ikeja")}});
    const DocumentSnapshot unnamed = store("s2", {});
    const auto member = [](const QString& path, const QJsonObject& fields) {
        return DocumentSnapshot::fromDocument(
            {{"name", "projects/p/databases/(default)/documents/" + path}, {"fields", fields}});
    };
    // staffEntry pairs a store with one of its staff documents: uid is the staff document's id,
    // storeId its parent store's id, storeName the store's name or empty.
    const QVariantMap first = staffEntry(
        named, member("stores/s1/staff/u1", {{"name", text("Chidi Okafor")}, {"email", text("chidi@example.com")}}));
    const QVariantMap second = staffEntry(unnamed, member("stores/s2/staff/u2", {{"email", text("BOLA@Example.com")}}));
    QCOMPARE(first.value("uid").toString(), "u1");
    QCOMPARE(first.value("storeId").toString(), "s1");
    QCOMPARE(first.value("storeName").toString(), "Ikeja");
    QCOMPARE(second.value("name").toString(), QString());
    QCOMPARE(second.value("storeName").toString(), QString());
    QCOMPARE(QStringList(first.keys()).size(), 5);

    // The same member in two stores is two rows.
    LiveListModel entries({"uid", "name", "email", "storeId", "storeName"}, &DocumentSnapshot::data);
    entries.setRows({staffEntryRow(named, member("stores/s1/staff/u1", {{"name", text("Chidi Okafor")},
                                                                        {"email", text("chidi@example.com")}})),
                     staffEntryRow(unnamed, member("stores/s2/staff/u2", {{"email", text("BOLA@Example.com")}})),
                     staffEntryRow(named, member("stores/s1/staff/u2", {{"email", text("bola@example.com")}}))});
    LiveListFilter search(&entries, staffPassesSearch);
    QCOMPARE(ids(search, "uid"), (QStringList{"u1", "u2", "u2"}));
    QCOMPARE(ids(search, "storeId"), (QStringList{"s1", "s2", "s1"}));
    // Search covers name and email case-insensitively: "okafor" finds one name, "bola@" finds both
    // spellings of the email, and "ikeja", though it is a store name, finds nothing.
    search.setSearchText("okafor");
    QCOMPARE(ids(search, "uid"), QStringList{"u1"});
    search.setSearchText("bola@");
    QCOMPARE(ids(search, "storeId"), (QStringList{"s2", "s1"}));
    search.setSearchText("ikeja");
    QCOMPARE(ids(search, "uid"), QStringList{});
}

void OwnerConsoleLogicTest::pushChecks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("problem");
    const QString missing = "Please enter a title and message.";
    const QString tooLong = "Character limit exceeded.";
    QTest::newRow("both given") << "Sale"
                                << "Half price today"
                                << "";
    // The limits are 30 characters for the title and 85 for the message, counted after trimming;
    // one character more gives the length problem.
    QTest::newRow("exact limits") << QString(30, 'T') << QString(85, 'b') << "";
    QTest::newRow("limits after trimming") << "  " + QString(30, 'T') + "  "
                                           << "\n" + QString(85, 'b') + " "
                                           << "";
    QTest::newRow("blank title") << "   "
                                 << "Message" << missing;
    QTest::newRow("empty message") << "Title"
                                   << "" << missing;
    QTest::newRow("title too long") << QString(31, 'T') << "b" << tooLong;
    QTest::newRow("message too long") << "T" << QString(86, 'b') << tooLong;
    // The missing check comes first, so a blank message wins over a 40-character title.
    QTest::newRow("empty wins over long") << QString(40, 'T') << " " << missing;
}

void OwnerConsoleLogicTest::pushChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, problem);
    // No problem is an empty optional, compared here as an empty string.
    QCOMPARE(pushRequestProblem(title, body).value_or(QString()), problem);
}

void OwnerConsoleLogicTest::chatSupportAddress_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("address");
    // The address adds userType=merchant, the percent-encoded e-mail and v, the millisecond time
    // passed in.
    QTest::newRow("plain") << "https://help.example/chat-support"
                           << "ade@shop.ng"
                           << "https://help.example/chat-support?userType=merchant&email=ade%40shop.ng&v=1700000000123";
    QTest::newRow("plus and at")
        << "https://help.example/chat-support"
        << "ade+shop@x.ng"
        << "https://help.example/chat-support?userType=merchant&email=ade%2Bshop%40x.ng&v=1700000000123";
    QTest::newRow("no e-mail") << "https://help.example/chat-support"
                               << ""
                               << "https://help.example/chat-support?userType=merchant&email=&v=1700000000123";
    // Letters, digits and -_.!~*'() stay as they are; é is encoded as its UTF-8 bytes, a space as
    // %20 and & as %26.
    QTest::newRow("kept marks and UTF-8")
        << "https://help.example/chat-support"
        << "a-b_c.d!~*'()é &"
        << "https://help.example/chat-support?userType=merchant&email=a-b_c.d!~*'()%C3%A9%20%26&v=1700000000123";
    // A query already on the page is kept, and the new parameters follow it after &.
    QTest::newRow("page with a query of its own")
        << "https://help.example/chat-support?lang=en"
        << "a@b"
        << "https://help.example/chat-support?lang=en&userType=merchant&email=a%40b&v=1700000000123";
}

void OwnerConsoleLogicTest::chatSupportAddress()
{
    QFETCH(QString, page);
    QFETCH(QString, email);
    QFETCH(QString, address);
    // The leading :: picks the free function over the test slot of the same name; the fixed time
    // makes v predictable.
    QCOMPARE(::chatSupportAddress(QUrl(page), email, 1700000000123), address);
}

QTEST_GUILESS_MAIN(OwnerConsoleLogicTest)
#include "owner_console_logic_test.moc"
