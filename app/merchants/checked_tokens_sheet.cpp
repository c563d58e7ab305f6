/*
 * Follows, live from the database, the sales for the sheet's store and uid since the start of
 * today, and presents them as searchable rows. The query is built and subscribed once the QML
 * component completes. Each result replaces the stored records, and purchases() rebuilds the
 * filtered, formatted rows on every read. Changing the search text only emits the signal, so the
 * filtering happens on the next read.
 */
#include "checked_tokens_sheet.h"

#include "app_services.h"
#include "json_text.h"
#include "naira_format.h"
#include "purchase_record.h"

#include <firebase/firestore.h>

#include <QLocale>

CheckedTokensSheetState::CheckedTokensSheetState(QObject* parent)
    : QObject(parent)
{
}

CheckedTokensSheetState::~CheckedTokensSheetState() = default;

void CheckedTokensSheetState::componentComplete()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Today is fixed when the sheet opens.
    const auto query = staffSalesSince(m_storeId, m_uid, startOfDay(QDateTime::currentDateTime()),
                                       firebase::Query::Direction::Descending);
    // Without a database or a query (staffSalesSince returns an optional), no listener is made and
    // no records ever arrive.
    if (!firestore || !query)
        return;
    m_listener = firestore->listenToQuery(*query, [this](firebase::Result<firebase::QuerySnapshot> result) {
        // A failed query keeps the spinner.
        if (!result.ok())
            return;
        m_records = result.value().documents;
        m_received = true;
        emit purchasesChanged();
    });
}

void CheckedTokensSheetState::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit purchasesChanged();
}

QVariantList CheckedTokensSheetState::purchases() const
{
    QVariantList shown;
    // Matching lowers both sides. An empty search matches every record, because every string
    // contains the empty string.
    const QString search = m_searchText.toLower();
    for (const firebase::DocumentSnapshot& record : m_records) {
        const QString token = variantAsText(record.value(QStringLiteral("token"))).value_or(QString());
        // A record without a token is listed only while the search is empty, and then shows "-".
        if (!token.toLower().contains(search))
            continue;
        const double amount = purchaseMoney(record.value(QStringLiteral("amount")));
        // The amount shown is the store's share of the purchase money, grouped with no decimals.
        shown.append(QVariantMap{
            {QStringLiteral("token"), token.isEmpty() ? QStringLiteral("-") : token},
            {QStringLiteral("amountText"), QStringLiteral("₦") + groupedAmount(storeShare(amount), 0)},
            {QStringLiteral("staffName"), m_name},
            {QStringLiteral("dateText"), checkedAtText(record.value(QStringLiteral("usedAt")))},
            {QStringLiteral("lines"), checkedItemLines(record.value(QStringLiteral("items")))}});
    }
    return shown;
}

QStringList checkedItemLines(const QVariant& items)
{
    QStringList lines;
    // Each item becomes "• name xqty", for instance "• Rice x2". A missing name or quantity prints
    // as "-".
    for (const QVariantMap& line : purchaseLines(items)) {
        lines.append(QStringLiteral("• ") +
                     variantAsText(line.value(QStringLiteral("name"))).value_or(QStringLiteral("-")) +
                     QStringLiteral(" x") +
                     variantAsText(line.value(QStringLiteral("qty"))).value_or(QStringLiteral("-")));
    }
    return lines;
}

QString checkedAtText(const QVariant& usedAt)
{
    // Only a QDateTime value is formatted. It is shown in local time with US English, so month
    // names and AM/PM do not follow the device's locale.
    if (usedAt.typeId() != QMetaType::QDateTime)
        return QStringLiteral("No date");
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(usedAt.toDateTime().toLocalTime(), QStringLiteral("dd MMM yyyy • hh:mm AP"));
}
