/*
 * Splits and checks Firestore slash paths, builds the database root resource name, strips that
 * root from returned names, and percent-encodes path segments for URLs and field names for field
 * paths.
 */
#include "firebase/firestore_paths.h"

#include <QRegularExpression>
#include <QUrl>

namespace firebase {

namespace {

// Any empty segment fails, so "", "/a", "a//b" and "a/" are all refused; the segment count must
// then have the given parity, e.g. "users" (1) for a collection, "users/alice" (2) for a document.
std::optional<QStringList> segmentsWithParity(const QString& path, int remainder)
{
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        if (segment.isEmpty())
            return std::nullopt;
    }
    if (segments.size() % 2 != remainder)
        return std::nullopt;
    return segments;
}

} // namespace

std::optional<QStringList> collectionSegments(const QString& collectionPath)
{
    return segmentsWithParity(collectionPath, 1);
}

std::optional<QStringList> documentSegments(const QString& documentPath)
{
    return segmentsWithParity(documentPath, 0);
}

QString documentsRootName(const QString& projectId)
{
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(projectId);
}

QString pathOfResourceName(const QString& name)
{
    static const QLatin1String marker("/documents/");
    const qsizetype at = name.indexOf(marker);
    // Everything after the marker is returned, e.g. ".../documents/users/alice" gives
    // "users/alice"; a name without the marker comes back unchanged.
    return at < 0 ? name : name.mid(at + marker.size());
}

QByteArray encodedPath(const QStringList& segments)
{
    QByteArray path;
    for (const QString& segment : segments)
        path += '/' + QUrl::toPercentEncoding(segment);
    return path;
}

QString encodeFieldPath(const QStringList& segments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    QStringList encoded;
    for (QString segment : segments) {
        if (!plain.match(segment).hasMatch()) {
            // Backslashes are doubled first so that the backslashes added before backticks are not
            // doubled again.
            segment.replace(u'\\', QLatin1String("\\\\")).replace(u'`', QLatin1String("\\`"));
            segment = u'`' + segment + u'`';
        }
        encoded << segment;
    }
    return encoded.join(u'.');
}

} // namespace firebase
