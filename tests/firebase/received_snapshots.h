#pragma once

#include "firebase/result.h"
#include "firebase/snapshots.h"

#include <QList>
#include <QStringList>

#include <functional>

// What a query listener was handed: each snapshot as its documents, each described by describe
// (its id unless told otherwise), each snapshot's changes ("modified x 2>0": type, id, old and new
// index), errors by code, and both in the order they came (a snapshot as its documents joined by
// commas, an error as "!" and its code).
class ReceivedSnapshots {
public:
    using Describe = QString (*)(const firebase::DocumentSnapshot&);

    explicit ReceivedSnapshots(Describe describe =
                                   [](const firebase::DocumentSnapshot& document) { return document.id(); })
        : m_describe(describe)
    {
    }

    QList<QStringList> snapshots;
    QList<QStringList> changes;
    QStringList errors;
    QStringList timeline;

    std::function<void(firebase::Result<firebase::QuerySnapshot>)> recorder()
    {
        return [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (!result.ok()) {
                errors << result.error().code;
                timeline << u'!' + result.error().code;
                return;
            }
            QStringList documents;
            for (const firebase::DocumentSnapshot& document : result.value().documents)
                documents << m_describe(document);
            snapshots << documents;
            timeline << documents.join(u',');
            QStringList described;
            for (const firebase::DocumentChange& change : result.value().docChanges)
                described << describeChange(change);
            changes << described;
        };
    }

private:
    static QString describeChange(const firebase::DocumentChange& change)
    {
        using Type = firebase::DocumentChange::Type;
        const char* type = change.type == Type::Added ? "added" : change.type == Type::Removed ? "removed" : "modified";
        return QStringLiteral("%1 %2 %3>%4")
            .arg(QLatin1String(type), change.document.id())
            .arg(change.oldIndex)
            .arg(change.newIndex);
    }

    Describe m_describe;
};
