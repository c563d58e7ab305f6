#pragma once

#include <QString>
#include <QVariant>

// How a product's price is typed into the product form and shown on a product card.

// The price field after an edit: commas dropped, a whole number regrouped ("1234567" ->
// "1,234,567"), anything else (a decimal point, letters, a sign alone) left as typed.
QString priceFieldText(const QString& typed);

// The number the form sends: the field without commas as a decimal number, 0 when it is none.
double priceFieldValue(const QString& field);

// A card's price, "#,##0.##": thousands grouped, at most two decimals and only when not zero;
// 0 for a missing price or one that is not a number.
QString cardPriceText(const QVariant& price);
