#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

// A product's row map on its way from the list to the form. Wrapped, it passes through QML
// untouched: as a script object its whole numbers would come back as reals ("1500.0").
struct ProductRow {
    QVariantMap fields;
};
Q_DECLARE_METATYPE(ProductRow)

// The row map in a value from QML: a wrapped row, or a plain map (a script object); empty for
// anything else.
QVariantMap productRowFields(const QVariant& value);
