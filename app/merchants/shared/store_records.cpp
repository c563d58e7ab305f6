/*
 * Builds Firestore document paths and queries for store, staff, product and merchant user records,
 * and reads single record fields into checked values. Paths that embed an id go through
 * isDocumentId first. An id holding a slash or a dot segment therefore yields no path, and in turn
 * no staff query. Field readers take the raw QVariant from a record and fall back to a fixed
 * answer when its type is not the expected one.
 */
#include "store_records.h"

#include "json_text.h"

using firebase::Query;
using Op = firebase::Query::Operator;

bool isDocumentId(const QString& id)
{
    // Example: "a/staff/b" is rejected for its slash, as are "" and ".."; "store42" passes.
    return !id.isEmpty() && !id.contains(u'/') && id != QLatin1String(".") && id != QLatin1String("..");
}

std::optional<QString> storeRecordPath(const QString& storeId)
{
    if (!isDocumentId(storeId))
        return std::nullopt;
    return QStringLiteral("stores/") + storeId;
}

std::optional<QString> staffRecordPath(const QString& storeId, const QString& uid)
{
    if (!isDocumentId(storeId) || !isDocumentId(uid))
        return std::nullopt;
    return QStringLiteral("stores/%1/staff/%2").arg(storeId, uid);
}

std::optional<QString> merchantUserRecordPath(const QString& uid)
{
    if (!isDocumentId(uid))
        return std::nullopt;
    return QStringLiteral("merchant_users/") + uid;
}

bool isAdminStoreRole(const QVariant& role)
{
    // Only a value stored as a string counts, so "Owner" or a non-string value is not the admin
    // role.
    return role.typeId() == QMetaType::QString && role.toString() == QLatin1String("owner");
}

bool staffOnline(const QVariant& online)
{
    // A missing or null field means online. Otherwise only a stored boolean true does, so the
    // string "true" reads as offline.
    if (!online.isValid() || online.isNull())
        return true;
    return online.typeId() == QMetaType::Bool && online.toBool();
}

QUrl productPictureAddress(const QVariant& imageUrl)
{
    const QUrl address(variantAsText(imageUrl).value_or(QString()), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    return address.isValid() && web && !address.host().isEmpty() ? address : QUrl();
}

QStringList productStoreIds(const QVariant& storeIds)
{
    QStringList ids;
    if (storeIds.typeId() != QMetaType::QVariantList)
        return ids;
    for (const QVariant& id : storeIds.toList())
        ids.append(variantAsText(id).value_or(QString()));
    return ids;
}

Query storesOfOwner(const QString& ownerUid)
{
    return Query(QStringLiteral("stores")).where(QStringLiteral("ownerId"), Op::Equal, ownerUid);
}

Query adminStoreOf(const QString& ownerUid)
{
    return Query(QStringLiteral("stores"))
        .where(QStringLiteral("role"), Op::Equal, QStringLiteral("owner"))
        .where(QStringLiteral("ownerId"), Op::Equal, ownerUid);
}

std::optional<Query> staffOfStore(const QString& storeId)
{
    const auto store = storeRecordPath(storeId);
    if (!store)
        return std::nullopt;
    return Query(*store + QStringLiteral("/staff"));
}

std::optional<Query> staffMemberOfStore(const QString& storeId, const QString& uid)
{
    const auto staff = staffOfStore(storeId);
    if (!staff)
        return std::nullopt;
    // limit(1): only the first staff record whose uid field matches is wanted.
    return staff->where(QStringLiteral("uid"), Op::Equal, uid).limit(1);
}

Query productsOfOwner(const QString& ownerUid)
{
    return Query(QStringLiteral("products")).where(QStringLiteral("ownerId"), Op::Equal, ownerUid);
}

Query productsOfStore(const QString& storeId)
{
    return Query(QStringLiteral("products")).where(QStringLiteral("storeIds"), Op::ArrayContains, storeId);
}

Query merchantUserOf(const QString& uid)
{
    return Query(QStringLiteral("merchant_users")).where(QStringLiteral("uid"), Op::Equal, uid).limit(1);
}
