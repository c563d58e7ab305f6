// The rules of the staff and store screens that need no window: store picker entries and search,
// the failure texts of the staff and store actions, the merged staff record and its last login.

#include "add_staff_screen.h"
#include "backend_reply.h"
#include "staff_details_page.h"
#include "store_details_page.h"
#include "store_picker.h"

#include <QTest>
#include <QTimeZone>

// Qt Test's data-driven pattern pairs each _data slot, which adds named columns and rows, with a
// slot of the same stem that reads one row through QFETCH and compares the result of a single
// static call. The calls go to the store picker functions and to static rules of
// AddStaffScreenState, StaffDetailsPageState and StoreDetailsPageState, so no slot depends on
// another or on shared state. The three helpers below build picker entries and replies and read
// names back. Registering BackendReply as a metatype is what lets whole replies sit in a data
// column.
Q_DECLARE_METATYPE(BackendReply)

namespace {

// Builds one QVariantMap per pair with exactly the keys "id" and "name", the shape storeEntries is
// expected to return, so it serves both as expected value and as search input.
QVariantList entries(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QVariantList list;
    for (const auto& [id, name] : pairs)
        list.append(QVariantMap{{"id", id}, {"name", name}});
    return list;
}

// Reads back each entry's "name" in order, so a search result compares as a plain string list; an
// entry without a name reads as an empty string.
QStringList names(const QVariantList& list)
{
    QStringList result;
    for (const QVariant& entry : list)
        result.append(entry.toMap().value("name").toString());
    return result;
}

// Shortens building a reply from a status and body text inside data rows.
BackendReply http(int status, const char* body)
{
    return BackendReply::fromHttp(status, QByteArray(body));
}

} // namespace

class StaffScreenRulesTest : public QObject {
    Q_OBJECT

private slots:
    void storeEntriesNameUnnamedStores();
    void storeSearch_data();
    void storeSearch();
    void createStaffFailures_data();
    void createStaffFailures();
    void staffActionOutcomes_data();
    void staffActionOutcomes();
    void mergedRecordPrefersTheStaffRecord();
    void lastLogin_data();
    void lastLogin();
    void adminRoleInAnyCapitals_data();
    void adminRoleInAnyCapitals();
    void deleteTokenIsSixCharactersOnceTrimmed_data();
    void deleteTokenIsSixCharactersOnceTrimmed();
};

void StaffScreenRulesTest::storeEntriesNameUnnamedStores()
{
    // The id each entry gets is the last segment of the document's path, s1 and s2 here.
    firebase::QuerySnapshot stores;
    stores.documents.append(firebase::DocumentSnapshot::fromDocument(
        {{"name", "projects/p/databases/(default)/documents/stores/s1"},
         {"fields", QJsonObject{{"name", QJsonObject{{"stringValue", "Ikeja"}}}}}}));
    // A document with no "name" field is the case that gets the "Unnamed Store" fallback.
    stores.documents.append(firebase::DocumentSnapshot::fromDocument(
        {{"name", "projects/p/databases/(default)/documents/stores/s2"}, {"fields", QJsonObject{}}}));
    const QVariantList list = storeEntries(stores);
    QCOMPARE(list, entries({{"s1", "Ikeja"}, {"s2", "Unnamed Store"}}));
    // Checking the keys of the unnamed entry shows the fallback adds no extra key, such as a flag
    // marking it unnamed.
    QCOMPARE(list[1].toMap().keys(), QStringList({"id", "name"}));
    // The fallback name is searchable like a stored one.
    QCOMPARE(names(matchingStoreEntries(list, "unnamed")), QStringList{"Unnamed Store"});
    QCOMPARE(storeEntryName(list, "s2"), QStringLiteral("Unnamed Store"));
    // An id not in the list gives a null QString rather than the fallback name.
    QCOMPARE(storeEntryName(list, "gone"), QString());
}

void StaffScreenRulesTest::storeSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    // Search is a case-insensitive substring match that keeps the input order; an empty search
    // keeps every entry.
    QTest::newRow("empty shows all") << "" << QStringList{"Lekki Mall", "ikeja city", "HQ"};
    QTest::newRow("capitals find small letters") << "IKEJA" << QStringList{"ikeja city"};
    QTest::newRow("inside a name") << "k" << QStringList{"Lekki Mall", "ikeja city"};
    QTest::newRow("no match") << "yaba" << QStringList{};
    // A single space matches only names that contain one, so "HQ" drops out.
    QTest::newRow("a blank is a character") << " " << QStringList{"Lekki Mall", "ikeja city"};
}

void StaffScreenRulesTest::storeSearch()
{
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    // Every row searches the same three stores in this order, so the expected lists also check the
    // order of results.
    const QVariantList all = entries({{"a", "Lekki Mall"}, {"b", "ikeja city"}, {"c", "HQ"}});
    QCOMPARE(names(matchingStoreEntries(all, search)), shown);
}

void StaffScreenRulesTest::createStaffFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    // A 200 reply counts as done only with success true, so any other 200 body gets the generic
    // text, and its "error" field is not shown.
    QTest::newRow("200 refused with error")
        << 200 << QByteArray(R"({"success":false,"error":"Email taken"})") << "Exception: Staff creation failed";
    QTest::newRow("200 without success") << 200 << QByteArray("{}") << "Exception: Staff creation failed";
    QTest::newRow("200 a list") << 200 << QByteArray("[]") << "Exception: Staff creation failed";
    // For a non-200 status the server's "error" text is shown when present, otherwise "Failed to
    // create staff".
    QTest::newRow("400 without error") << 400 << QByteArray(R"({"success":false})")
                                       << "Exception: Failed to create staff";
    QTest::newRow("400 with error") << 400 << QByteArray(R"({"success":false,"error":"Email already in use"})")
                                    << "Exception: Email already in use";
    // 201 is not 200, so even success true fails the done test and falls to the non-200 text.
    QTest::newRow("201 with success") << 201 << QByteArray(R"({"success":true})")
                                      << "Exception: Failed to create staff";
    QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>")
                              << "FormatException: the server's reply is not JSON (status 502)";
}

void StaffScreenRulesTest::createStaffFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    const BackendReply reply = BackendReply::fromHttp(status, body);
    // Each row must first fail the done test that the screen applies, so createStaffFailure is
    // only asked about replies the screen treats as failures.
    QVERIFY(!reply.isDone(DoneTest::Status200AndSuccess));
    QCOMPARE(AddStaffScreenState::createStaffFailure(reply), shown);
    // A transport error shows its text alone, with no "Exception:" prefix.
    QCOMPARE(AddStaffScreenState::createStaffFailure(BackendReply::fromTransportError("Connection refused")),
             QStringLiteral("Connection refused"));
}

void StaffScreenRulesTest::staffActionOutcomes_data()
{
    QTest::addColumn<BackendReply>("reply");
    QTest::addColumn<QString>("shown");
    // Unlike staff creation, success true is enough here whatever the status, and a refusal shows
    // the server's "error" text even on 200.
    QTest::newRow("done") << http(200, R"({"success":true})") << "Done";
    QTest::newRow("done whatever the status") << http(500, R"({"success":true})") << "Done";
    QTest::newRow("refused with error") << http(403, R"({"success":false,"error":"Not yours"})") << "Not yours";
    QTest::newRow("refused without error") << http(200, R"({"success":false})") << "Fallback";
    // Only a JSON boolean true counts as success; the string "true" takes the fallback.
    QTest::newRow("success not a boolean") << http(200, R"({"success":"true"})") << "Fallback";
    // A JSON list and a non-JSON body both take an "Error: " prefix, and the non-JSON text names
    // the status.
    QTest::newRow("a list") << http(200, "[true]") << "Error: FormatException: the server's reply is not a JSON object";
    QTest::newRow("not JSON") << http(200, "ok")
                              << "Error: FormatException: the server's reply is not JSON (status 200)";
    QTest::newRow("no connection") << BackendReply::fromTransportError("Connection refused")
                                   << "Error: Connection refused";
}

void StaffScreenRulesTest::staffActionOutcomes()
{
    QFETCH(BackendReply, reply);
    QFETCH(QString, shown);
    // The done and fallback texts come back as passed, so each row's expected text shows which
    // branch was taken.
    QCOMPARE(StaffDetailsPageState::outcomeText(reply, "Done", "Fallback"), shown);
}

void StaffScreenRulesTest::mergedRecordPrefersTheStaffRecord()
{
    // The device record holds the role and device id, the staff record the person's name and
    // email; both supply a "name".
    const QVariantMap user{{"name", "TILL-1 (Windows)"}, {"role", "manager"}, {"deviceId", "d-1"}};
    const QVariantMap staff{{"name", "Ada"}, {"email", "ada@example.com"}};
    const QVariantMap merged = StaffDetailsPageState::mergedRecord(user, staff);
    QCOMPARE(merged.value("name").toString(), QStringLiteral("Ada"));
    QCOMPARE(merged.value("role").toString(), QStringLiteral("manager"));
    QCOMPARE(merged.value("email").toString(), QStringLiteral("ada@example.com"));
    QCOMPARE(merged.value("deviceId").toString(), QStringLiteral("d-1"));
    // Two empty records merge to an empty map, so no default values are added.
    QCOMPARE(StaffDetailsPageState::mergedRecord({}, {}), QVariantMap());
}

void StaffScreenRulesTest::lastLogin_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // The instant is built in local time and handed over as UTC; the text must show the local
    // wall-clock time with milliseconds, so 42 ms reads ".042".
    const QDateTime local(QDate(2024, 3, 9), QTime(7, 5, 3, 42), Qt::LocalTime);
    QTest::newRow("UTC instant in local time") << QVariant(local.toUTC()) << "2024-03-09 07:05:03.042";
    // A time with no milliseconds still shows three digits, ".000".
    QTest::newRow("whole second") << QVariant(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::LocalTime))
                                  << "2025-12-31 23:59:59.000";
    QTest::newRow("missing") << QVariant() << "N/A";
    // A string is not parsed as a date, so it reads "N/A" like a missing value.
    QTest::newRow("a text is not a time") << QVariant(QStringLiteral("yesterday")) << "N/A";
}

void StaffScreenRulesTest::lastLogin()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(StaffDetailsPageState::lastLoginText(value), shown);
}

void StaffScreenRulesTest::adminRoleInAnyCapitals_data()
{
    QTest::addColumn<QVariant>("role");
    QTest::addColumn<bool>("admin");
    // The role matches "owner" in any capitals but with no trimming, so "owner " and a missing
    // role are not admin.
    QTest::newRow("owner") << QVariant("owner") << true;
    QTest::newRow("Owner") << QVariant("Owner") << true;
    QTest::newRow("OWNER") << QVariant("OWNER") << true;
    QTest::newRow("store") << QVariant("store") << false;
    QTest::newRow("owner with blank") << QVariant("owner ") << false;
    QTest::newRow("missing") << QVariant() << false;
}

void StaffScreenRulesTest::adminRoleInAnyCapitals()
{
    QFETCH(QVariant, role);
    QFETCH(bool, admin);
    QCOMPARE(StoreDetailsPageState::isAdminRole(role), admin);
}

void StaffScreenRulesTest::deleteTokenIsSixCharactersOnceTrimmed_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("complete");
    // Any six characters count, letters as well as digits.
    QTest::newRow("six digits") << "123456" << true;
    QTest::newRow("six letters") << "abcdef" << true;
    QTest::newRow("five") << "12345" << false;
    // " 12345" has six characters but five once trimmed, so the length is taken after trimming.
    QTest::newRow("blank first") << " 12345" << false;
    QTest::newRow("blank last") << "12345 " << false;
    QTest::newRow("empty") << "" << false;
}

void StaffScreenRulesTest::deleteTokenIsSixCharactersOnceTrimmed()
{
    QFETCH(QString, token);
    QFETCH(bool, complete);
    QCOMPARE(StoreDetailsPageState::isCompleteToken(token), complete);
}

// Runs with a QCoreApplication, so these rules are checked without any display.
QTEST_GUILESS_MAIN(StaffScreenRulesTest)
#include "staff_screen_rules_test.moc"
