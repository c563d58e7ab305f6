/*
 * Pulls the row map out of a wrapped ProductRow or a script object, and falls back to
 * QVariant::toMap for anything else.
 */
#include "product_row.h"

#include <QJSValue>

QVariantMap productRowFields(const QVariant& value)
{
    if (value.canConvert<ProductRow>() && value.metaType() == QMetaType::fromType<ProductRow>())
        return value.value<ProductRow>().fields;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant().toMap();
    return value.toMap();
}
