#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace firebase {

// Paths of documents and collections below the database's documents root: "stores/S/purchases".
// Null when the path has an empty segment, or an even number of segments for a collection
// (odd for a document).
std::optional<QStringList> collectionSegments(const QString& collectionPath);
std::optional<QStringList> documentSegments(const QString& documentPath);

// "projects/P/databases/(default)/documents", the prefix of every resource name.
QString documentsRootName(const QString& projectId);

// The path below the documents root of a resource name, or the name itself when it has none.
QString pathOfResourceName(const QString& name);

// Percent-encoded "/a/b" for use inside a URL's path.
QByteArray encodedPath(const QStringList& segments);

// A dotted field path as Firestore's REST API wants it: segments that are not plain identifiers
// are quoted with backticks.
QString encodeFieldPath(const QStringList& segments);

} // namespace firebase
