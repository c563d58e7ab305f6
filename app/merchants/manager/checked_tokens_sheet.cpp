/*
 * Backs the sheet of purchases that one staff member checked today. start() opens a live
 * newest-first query, and each snapshot is applied to a list model that turns every record into a
 * row. A filter over that model keeps the records whose token contains the search text. The
 * loading property follows the model's loaded state. The two free functions format a row's item
 * lines and its check time.
 */
#include "checked_tokens_sheet.h"

#include "app_services.h"
#include "json_text.h"
#include "naira_format.h"
#include "purchase_record.h"

#include <firebase/firestore.h>

#include <QLocale>

namespace {

QString tokenOf(const firebase::DocumentSnapshot& record)
{
    // A token with no text form becomes an empty string, which the row shows as "-".
    return variantAsText(record.value(QStringLiteral("token"))).value_or(QString());
}

} // namespace

CheckedTokensSheetState::CheckedTokensSheetState(QObject* parent)
    : ScreenState(parent)
    , m_records(new LiveListModel(
          {QStringLiteral("token"), QStringLiteral("amountText"), QStringLiteral("staffName"),
           QStringLiteral("dateText"), QStringLiteral("lines")},
          [this](const firebase::DocumentSnapshot& record) {
              const QString token = tokenOf(record);
              // The row shows only the store's share of the stored amount, grouped and with no
              // decimals.
              const double amount = purchaseMoney(record.value(QStringLiteral("amount")));
              return QVariantMap{
                  {QStringLiteral("token"), token.isEmpty() ? QStringLiteral("-") : token},
                  {QStringLiteral("amountText"), QStringLiteral("₦") + groupedAmount(storeShare(amount), 0)},
                  {QStringLiteral("staffName"), m_name},
                  {QStringLiteral("dateText"), checkedAtText(record.value(QStringLiteral("usedAt")))},
                  {QStringLiteral("lines"), checkedItemLines(record.value(QStringLiteral("items")))}};
          },
          this))
    , m_search(new LiveListFilter(
          m_records,
          [](const firebase::DocumentSnapshot& record, const QString& search) {
              // The token is lowered before the substring test, and the search text is used as the
              // filter passes it.
              return tokenOf(record).toLower().contains(search);
          },
          this))
{
    // loadedChanged is forwarded so that QML is notified when loading, which reads the model,
    // changes.
    connect(m_records, &LiveListModel::loadedChanged, this, &CheckedTokensSheetState::loadingChanged);
}

CheckedTokensSheetState::~CheckedTokensSheetState() = default;

void CheckedTokensSheetState::start()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Today is fixed when the sheet opens.
    const auto query = staffSalesSince(m_storeId, m_uid, startOfDay(QDateTime::currentDateTime()),
                                       firebase::Query::Direction::Descending);
    // With no Firestore or no query, no snapshot is ever applied, so the sheet stays loading.
    if (!firestore || !query)
        return;
    // The registration is held in m_listener, so the sheet follows changes for as long as it holds
    // it.
    m_listener = firestore->listenToQuery(*query, [this](firebase::Result<firebase::QuerySnapshot> result) {
        // A failed query keeps the spinner.
        if (!result.ok())
            return;
        m_records->apply(result.value());
    });
}

void CheckedTokensSheetState::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_search->setSearchText(text);
    emit searchTextChanged();
}

QStringList checkedItemLines(const QVariant& items)
{
    QStringList lines;
    // Each purchase line gives one text; a missing name or qty shows "-".
    for (const QVariantMap& line : purchaseLines(items)) {
        lines.append(
            QStringLiteral("• ") + variantAsText(line.value(QStringLiteral("name"))).value_or(QStringLiteral("-")) +
            QStringLiteral(" x") + variantAsText(line.value(QStringLiteral("qty"))).value_or(QStringLiteral("-")));
    }
    return lines;
}

QString checkedAtText(const QVariant& usedAt)
{
    // A missing field or any value that is not a date-time gives "No date" rather than a formatted
    // time.
    if (usedAt.typeId() != QMetaType::QDateTime)
        return QStringLiteral("No date");
    // A fixed US English locale keeps the month names and the AM/PM marker the same whatever the
    // device language is.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(usedAt.toDateTime().toLocalTime(), QStringLiteral("dd MMM yyyy • hh:mm AP"));
}
