/*
 * Builds the byte streams for a sale receipt and for a printer test ticket with escpos::Generator.
 * Every sale text passes through printable, which folds it into what the printer's character set
 * holds. Every amount is written by money, with two decimals and comma groups. A receipt runs
 * through a header, the sale details, a name line and a quantity row for each item, then the
 * totals, and ends with a feed and a cut.
 */
#include "receipt_layout.h"

#include "json_text.h"
#include "purchase_record.h"

#include <escpos/generator.h>

#include <algorithm>
#include <charconv>

namespace receipt_layout {
namespace {

using escpos::Align;
using escpos::TextStyle;

constexpr TextStyle kTitleStyle{Align::Center, true, std::nullopt, 2, 2};
constexpr TextStyle kHeadingStyle{Align::Center, true, std::nullopt, 1, 1};
constexpr TextStyle kPlainStyle{};
constexpr TextStyle kItemStyle{Align::Left, true, std::nullopt, 1, 1};
constexpr TextStyle kAmountStyle{Align::Right, false, std::nullopt, 1, 1};
constexpr TextStyle kTotalLabelStyle{Align::Left, true, std::nullopt, 1, 1};
constexpr TextStyle kTotalAmountStyle{Align::Right, true, std::nullopt, 1, 1};
constexpr TextStyle kNetLabelStyle{Align::Left, true, std::nullopt, 2, 1};
constexpr TextStyle kNetAmountStyle{Align::Right, true, std::nullopt, 2, 1};
constexpr TextStyle kClosingStyle{Align::Center, false, std::nullopt, 1, 1};
constexpr TextStyle kFooterStyle{Align::Center, false, escpos::Font::B, 1, 1};

// Every row passes these two widths, label cell first, so the amounts line up down the receipt.
constexpr int kLabelColumn = 8;
constexpr int kAmountColumn = 4;

// kNaira is put before every amount, and printable folds it back to "N".
constexpr char32_t kNairaSign = 0x20A6;
const QString kNaira = QString::fromUcs4(&kNairaSign, 1);

// The printer's character set has no naira sign and few letters beyond Western Europe's:
// the naira sign prints as "N", and a letter with marks that the printer lacks (Yoruba's
// "Ọ", "ẹ", "ṣ") prints as its plain letter. What is left outside the set prints as "?".
// Composed first, so that "e" and a combining acute print as the printer's own "é".
std::string printable(const QString& text)
{
    QString folded;
    for (const char32_t codePoint : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (codePoint == kNairaSign) {
            folded += u'N';
            continue;
        }
        // Latin-1 code points, including composed letters such as "é" (U+00E9), are kept as they
        // are.
        if (codePoint <= 0xFF) {
            folded += QChar(codePoint);
            continue;
        }
        // A combining mark that did not compose with its letter is dropped rather than printed on
        // its own.
        if (QChar::category(codePoint) == QChar::Mark_NonSpacing)
            continue;
        // Example: "Ọ" (U+1ECC) decomposes to "O" plus a combining dot below; the first part is at
        // most 0xFF and the rest is nonspacing, so only "O" is kept.
        const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_D);
        const bool plainLetterWithMarks = decomposed.size() > 1 && decomposed.front().unicode() <= 0xFF &&
                                          std::all_of(decomposed.begin() + 1, decomposed.end(), [](QChar mark) {
                                              return mark.category() == QChar::Mark_NonSpacing;
                                          });
        // Anything else, such as a letter of another script or a symbol, is passed on unchanged to
        // the generator.
        folded += plainLetterWithMarks ? decomposed.left(1) : QString::fromUcs4(&codePoint, 1);
    }
    return folded.toStdString();
}

// An item as the receipt prints it: unlike the purchase view, a nameless item prints no name.
struct ItemLine {
    QString name;
    qint64 quantity = 1;
    double price = 0;
};

// A missing or non-text name becomes empty; quantity and price are read by purchaseLineQuantity
// and purchaseMoney.
ItemLine readItem(const QVariant& item)
{
    const QVariantMap fields = item.toMap();
    return {variantAsText(fields.value(QStringLiteral("name"))).value_or(QString()),
            purchaseLineQuantity(fields.value(QStringLiteral("qty"))),
            purchaseMoney(fields.value(QStringLiteral("price")))};
}

escpos::Cell cell(const QString& text, int width, const TextStyle& style)
{
    return {printable(text), width, style};
}

} // namespace

// Formats with exactly two decimals, then inserts a comma every three digits leftward from the
// point, stopping before the sign. Example: 1234567.5 gives "1234567.50", with the point at 7 and
// commas at 4 then 1, making "1,234,567.50". For -1234, "-1234.00" becomes "-1,234.00", and the
// loop stops at index 1, where the sign is.
QString money(double amount)
{
    // 400 chars hold the largest finite double in fixed form, over 300 digits, plus a sign, the
    // point and two decimals.
    char digits[400];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), amount, std::chars_format::fixed, 2);
    QString fixed = QString::fromLatin1(digits, result.ptr - digits);
    const qsizetype sign = fixed.startsWith(u'-') ? 1 : 0;
    const qsizetype point = fixed.indexOf(u'.');
    if (point < 0)
        return fixed; // "inf" and "nan" have no digits to group
    QString grouped = fixed;
    for (qsizetype comma = point - 3; comma > sign; comma -= 3)
        grouped.insert(comma, u',');
    return grouped;
}

QString formatDate(const QDateTime& date)
{
    // Shown in the machine's local time, whatever time zone date carries.
    return date.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QByteArray createReceiptBytes(const SaleReceipt& sale, double netAmount, const QString& copyLabel)
{
    escpos::Generator ticket;
    ticket.reset();
    ticket.text(printable(sale.storeName), kTitleStyle);
    ticket.text("PURCHASE RECEIPT", kHeadingStyle);
    ticket.text(printable(copyLabel), kHeadingStyle);
    ticket.feed(1);
    ticket.rule('=');
    ticket.text(printable(QStringLiteral("Cashier: ") + sale.cashier), kPlainStyle);
    ticket.text(printable(QStringLiteral("Reference: ") + sale.reference), kPlainStyle);
    ticket.text(printable(QStringLiteral("Token: ") + sale.token), kPlainStyle);
    ticket.text(printable(QStringLiteral("Date: ") + formatDate(sale.date)), kPlainStyle);
    ticket.rule('-');
    // Each item prints its name line, then a row such as "3 x N1,500.00" with the line amount
    // "N4,500.00", which is the quantity times the price.
    for (const QVariant& item : sale.items) {
        const ItemLine line = readItem(item);
        ticket.text(printable(line.name), kItemStyle);
        ticket.row({cell(QString::number(line.quantity) + QStringLiteral(" x ") + kNaira + money(line.price),
                         kLabelColumn, kPlainStyle),
                    cell(kNaira + money(double(line.quantity) * line.price), kAmountColumn, kAmountStyle)});
    }
    ticket.rule('-');
    ticket.row({cell(QStringLiteral("Total Purchased"), kLabelColumn, kTotalLabelStyle),
                cell(kNaira + money(sale.total), kAmountColumn, kTotalAmountStyle)});
    // The service charge is shown as a deduction, but netAmount is printed as passed in; nothing
    // here subtracts kServiceCharge from the total.
    ticket.row({cell(QStringLiteral("Service Charge"), kLabelColumn, kPlainStyle),
                cell(QStringLiteral("- ") + kNaira + money(kServiceCharge), kAmountColumn, kAmountStyle)});
    ticket.rule('=');
    ticket.row({cell(QStringLiteral("NET TOTAL"), kLabelColumn, kNetLabelStyle),
                cell(kNaira + money(netAmount), kAmountColumn, kNetAmountStyle)});
    ticket.feed(1);
    ticket.text("Thank you for your purchase", kClosingStyle);
    ticket.text("powered by Brevlo", kFooterStyle);
    // Three lines are fed before the cut, on both the receipt and the test ticket.
    ticket.feed(3);
    ticket.cut();
    return QByteArray::fromStdString(ticket.bytes());
}

QByteArray createTestTicketBytes()
{
    escpos::Generator ticket;
    ticket.reset();
    ticket.text("Brevlo", kTitleStyle);
    ticket.feed(1);
    ticket.text("PRINTER TEST", kHeadingStyle);
    ticket.feed(1);
    ticket.rule('-');
    ticket.text("Printer is working correctly.", kClosingStyle);
    ticket.rule('-');
    ticket.feed(3);
    ticket.cut();
    return QByteArray::fromStdString(ticket.bytes());
}

} // namespace receipt_layout
