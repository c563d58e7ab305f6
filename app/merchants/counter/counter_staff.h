#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace firebase {
class DocumentSnapshot;
} // namespace firebase

// Who works at the counter: the store's and the signed-in staff member's names, read once when
// the counter opens, and whether the staff record says the member is online.
class CounterStaff : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the counter")
    Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
    Q_PROPERTY(QString staffName READ staffName NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)

public:
    enum Status {
        Loading, // the names are not read yet
        Online, // shown online: also when the record says nothing or could not be read
        Offline,
    };
    Q_ENUM(Status)

    using QObject::QObject;

    [[nodiscard]] QString storeName() const
    {
        return m_storeName;
    }
    [[nodiscard]] QString staffName() const
    {
        return m_staffName;
    }
    [[nodiscard]] Status status() const
    {
        return m_status;
    }

    void load(const QString& storeId);

signals:
    void changed();

private:
    void loaded(const firebase::DocumentSnapshot& store, const firebase::DocumentSnapshot& staff);
    void failed(const QString& error);

    QString m_storeName = QStringLiteral("Store");
    QString m_staffName = QStringLiteral("Staff");
    Status m_status = Loading;
};
