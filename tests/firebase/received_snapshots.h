#pragma once

#include "firebase/result.h"
#include "firebase/snapshots.h"

#include <QList>
#include <QStringList>

#include <functional>

// What a query listener was handed: each snapshot as its documents, each described by describe
// (its id unless told otherwise), and errors by code.
class ReceivedSnapshots {
public:
    using Describe = QString (*)(const firebase::DocumentSnapshot&);

    explicit ReceivedSnapshots(Describe describe = [](const firebase::DocumentSnapshot& document) {
        return document.id();
    })
        : m_describe(describe)
    {
    }

    QList<QStringList> snapshots;
    QStringList errors;

    std::function<void(firebase::Result<firebase::QuerySnapshot>)> recorder()
    {
        return [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (!result.ok())
                return void(errors << result.error().code);
            QStringList documents;
            for (const firebase::DocumentSnapshot& document : result.value().documents)
                documents << m_describe(document);
            snapshots << documents;
        };
    }

private:
    Describe m_describe;
};
