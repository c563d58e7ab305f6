/*
 * Builds Firestore listen targets: one for a query, whose structured query description is parsed
 * into the target's proto and placed under the query's parent, and one for a single document named
 * by its full resource name. Each returns an error result instead of a target when the input
 * cannot be used. A query target also carries the query's sort keys, and a document target carries
 * the path it was made for.
 */
#include "firebase/watch_targets.h"

#include "firebase/firestore_paths.h"

#include <google/protobuf/util/json_util.h>

#include <QJsonDocument>

namespace firebase {

Result<WatchTarget> queryTarget(const QString& projectId, const Query& query)
{
    const auto structuredQuery = query.structuredQuery();
    if (!structuredQuery.ok())
        return structuredQuery.error();
    WatchTarget target;
    auto* queryTarget = target.target.mutable_query();
    // The query's REST form is its proto's JSON form: one description serves both.
    const std::string json = QJsonDocument(structuredQuery.value()).toJson(QJsonDocument::Compact).toStdString();
    const auto parsed = google::protobuf::util::JsonStringToMessage(json, queryTarget->mutable_structured_query());
    if (!parsed.ok())
        return invalidArgument(
            QStringLiteral("The query cannot be listened to: %1").arg(QString::fromStdString(parsed.ToString())));
    // The parent is the collection path without its last segment, under the documents root. For
    // example, "a/b/c" keeps "a/b" and gives root + "/a/b". A top-level collection gives the
    // documents root alone.
    QStringList parent = *collectionSegments(query.collectionPath());
    parent.removeLast();
    QString parentName = documentsRootName(projectId);
    if (!parent.isEmpty())
        parentName += u'/' + parent.join(u'/');
    queryTarget->set_parent(parentName.toStdString());
    target.sortKeys = query.sortKeys();
    return target;
}

Result<WatchTarget> documentTarget(const QString& projectId, const QString& documentPath)
{
    // Only paths that documentSegments accepts become targets; the resource name is the documents
    // root, a slash, then the path as given.
    if (!documentSegments(documentPath))
        return invalidArgument(QStringLiteral("\"%1\" is not a document path.").arg(documentPath));
    WatchTarget target;
    target.target.mutable_documents()->add_documents(
        (documentsRootName(projectId) + u'/' + documentPath).toStdString());
    target.documentPath = documentPath;
    return target;
}

} // namespace firebase
