#pragma once

#include "live_list_model.h"
#include "manager_console_figures.h"
#include "store_bound_state.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase
struct BackendReply;

// The store manager's console: today's store figures, one card per staff record, device unlock
// and logout. It keeps no figures of its own: every rebuild reads them again.
class ManagerDashboardScreenState : public StoreBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool figuresLoading READ figuresLoading NOTIFY figuresChanged)
    Q_PROPERTY(QString salesText READ salesText NOTIFY figuresChanged)
    Q_PROPERTY(QString tokensText READ tokensText NOTIFY figuresChanged)
    Q_PROPERTY(QString staffText READ staffText NOTIFY figuresChanged)
    Q_PROPERTY(QString activeText READ activeText NOTIFY figuresChanged)
    Q_PROPERTY(QString managerName READ managerName NOTIFY managerChanged)
    Q_PROPERTY(QString managerInitial READ managerInitial NOTIFY managerChanged)
    Q_PROPERTY(bool staffLoaded READ staffLoaded NOTIFY staffChanged)
    // Each staff record's fields, in the order delivered.
    Q_PROPERTY(LiveListModel* staffRecords READ staffRecords CONSTANT)
    // Raised at every rebuild: each card reads its data again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit ManagerDashboardScreenState(QObject* parent = nullptr);
    ~ManagerDashboardScreenState() override;

    [[nodiscard]] bool figuresLoading() const
    {
        return m_figuresLoading;
    }
    [[nodiscard]] QString salesText() const;
    [[nodiscard]] QString tokensText() const
    {
        return QString::number(m_figures.tokens);
    }
    [[nodiscard]] QString staffText() const
    {
        return QString::number(m_figures.staff);
    }
    [[nodiscard]] QString activeText() const
    {
        return QString::number(m_figures.active);
    }
    [[nodiscard]] QString managerName() const
    {
        return m_managerName;
    }
    [[nodiscard]] QString managerInitial() const;
    [[nodiscard]] bool staffLoaded() const
    {
        return m_staffRecords->loaded();
    }
    [[nodiscard]] LiveListModel* staffRecords() const
    {
        return m_staffRecords;
    }
    [[nodiscard]] int revision() const
    {
        return m_revision;
    }

    // Pull to refresh: the figures and every card are read again.
    Q_INVOKABLE void rebuild();
    // A card's "Unlock Device": asks first.
    Q_INVOKABLE void unlockDevice(const QVariantMap& cardData);
    // The manager pressed "Unlock".
    Q_INVOKABLE void confirmUnlock(const QVariantMap& cardData);
    Q_INVOKABLE void logout();

signals:
    void figuresChanged();
    void managerChanged();
    void staffChanged();
    void revisionChanged();

    void unlockConfirmationRequested(const QString& message, const QVariantMap& cardData);
    // Put the sign-in screen in place of the whole navigation stack.
    void signInRequested();

private:
    void start() override;
    void followManager();
    void followStaff();
    void unlockReplied(const BackendReply& reply);

    bool m_figuresLoading = true;
    quint64 m_figuresRound = 0;
    StoreFigures m_figures;
    QString m_managerName = QStringLiteral("Manager");
    LiveListModel* m_staffRecords;
    int m_revision = 0;
    std::unique_ptr<firebase::ListenerRegistration> m_manager;
    std::unique_ptr<firebase::ListenerRegistration> m_staff;
};
