#pragma once

#include "backend_actions.h"
#include "screen_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace firebase {
class ListenerRegistration;
}
struct BackendReply;

// One staff member of a store, as its owner sees it: the staff record with the merchant user
// record of the same uid (bound device, last login), and the edit, delete and unlock actions.
class StaffDetailsPageState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY argumentsChanged)
    Q_PROPERTY(QString staffId MEMBER m_staffId NOTIFY argumentsChanged)
    Q_PROPERTY(QString ownerUid MEMBER m_ownerUid NOTIFY argumentsChanged)
    // From the staff record alone.
    Q_PROPERTY(QString staffName READ staffName NOTIFY recordsChanged)
    Q_PROPERTY(QString staffEmail READ staffEmail NOTIFY recordsChanged)
    Q_PROPERTY(QString staffRole READ staffRole NOTIFY recordsChanged)
    // From the merged record.
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY recordsChanged)
    Q_PROPERTY(QString mergedName READ mergedName NOTIFY recordsChanged)
    Q_PROPERTY(QString mergedRole READ mergedRole NOTIFY recordsChanged)
    Q_PROPERTY(QString mergedEmail READ mergedEmail NOTIFY recordsChanged)
    // From the merchant user record alone.
    Q_PROPERTY(QString lastLogin READ lastLogin NOTIFY recordsChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY recordsChanged)
    Q_PROPERTY(QString platform READ platform NOTIFY recordsChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY recordsChanged)

public:
    explicit StaffDetailsPageState(QObject* parent = nullptr);
    ~StaffDetailsPageState() override;

    [[nodiscard]] QString staffName() const;
    [[nodiscard]] QString staffEmail() const;
    [[nodiscard]] QString staffRole() const;
    [[nodiscard]] QString avatarLetter() const;
    [[nodiscard]] QString mergedName() const;
    [[nodiscard]] QString mergedRole() const;
    [[nodiscard]] QString mergedEmail() const;
    [[nodiscard]] QString lastLogin() const;
    [[nodiscard]] QString deviceName() const;
    [[nodiscard]] QString platform() const;
    [[nodiscard]] QString deviceId() const;

    // Each runs after the user has confirmed its dialog.
    Q_INVOKABLE void editStaff(const QString& name, const QString& role);
    Q_INVOKABLE void deleteStaff();
    Q_INVOKABLE void unlockDevice();

    // The staff record's fields written over the merchant user record's.
    static QVariantMap mergedRecord(const QVariantMap& merchantUser, const QVariantMap& staff);
    // Local time as 2024-05-01 14:03:07.250 (microseconds are not kept by the reader).
    static QString lastLoginText(const QVariant& lastLoginAt);
    // What a reply shows: done, refused (the reply's "error", or the fallback), or a failure to
    // reach the backend or read its reply ("Error: " and its description).
    static QString outcomeText(const BackendReply& reply, const QString& done, const QString& refusedFallback);

signals:
    void argumentsChanged();
    void recordsChanged();
    // The staff member is gone: close the page (its notice stays).
    void closeRequested();

private:
    // The page is built: follow both records.
    void start() override;

    void follow();
    // Sends the action unless one is out; done(reply) runs while the page lives.
    void run(std::string_view type, const ActionValues& values, std::function<void(const BackendReply&)> done);
    // The outcome as a notice: done's text, or the failure's.
    void tellOutcome(const BackendReply& reply, const QString& done, const QString& refusedFallback);

    QString m_storeId;
    QString m_staffId;
    QString m_ownerUid;
    QVariantMap m_staff;
    QVariantMap m_merchantUser;
    std::unique_ptr<firebase::ListenerRegistration> m_staffStream;
    std::unique_ptr<firebase::ListenerRegistration> m_merchantUserStream;
};
