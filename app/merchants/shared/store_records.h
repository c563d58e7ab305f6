#pragma once

#include <firebase/query.h>

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

// The store, staff and product records as every reader takes them, and the queries on them.
// Ids come from other records; one that could name another document ("a/staff/b") names none.

bool isDocumentId(const QString& id);

// "stores/<storeId>", or none for an id that is not one.
std::optional<QString> storeRecordPath(const QString& storeId);
// "stores/<storeId>/staff/<uid>".
std::optional<QString> staffRecordPath(const QString& storeId, const QString& uid);

// "merchant_users/<uid>".
std::optional<QString> merchantUserRecordPath(const QString& uid);

// Store record: the owner's own store, the admin store, has the role "owner", exactly.
bool isAdminStoreRole(const QVariant& role);

// Staff record: online unless `online` is there and is anything but the boolean true.
bool staffOnline(const QVariant& online);

// Product record: the picture's web address (http or https, with a host); anything else, a
// stored file: or relative address among them, is no picture, so no record reaches local files.
QUrl productPictureAddress(const QVariant& imageUrl);
// The stores a product is sold in; missing, or not a list, is none.
QStringList productStoreIds(const QVariant& storeIds);

// The queries the screens run; none when an id cannot name a document.
firebase::Query storesOfOwner(const QString& ownerUid);
firebase::Query adminStoreOf(const QString& ownerUid);
std::optional<firebase::Query> staffOfStore(const QString& storeId);
std::optional<firebase::Query> staffMemberOfStore(const QString& storeId, const QString& uid);
firebase::Query productsOfOwner(const QString& ownerUid);
firebase::Query productsOfStore(const QString& storeId);
// The merchant user record whose `uid` field names the user.
firebase::Query merchantUserOf(const QString& uid);
