#pragma once

#include "form_state.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
}
struct BackendReply;

// The owner creates a staff or manager account and assigns it to one of their stores.
class AddStaffScreenState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool confirmationHidden MEMBER m_confirmationHidden NOTIFY hiddenChanged)
    Q_PROPERTY(QString role MEMBER m_role NOTIFY roleChanged)
    Q_PROPERTY(bool storesLoaded READ storesLoaded NOTIFY storesChanged)
    Q_PROPERTY(QString selectedStoreId READ selectedStoreId NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelectedStore READ hasSelectedStore NOTIFY selectionChanged)
    // Empty when the chosen store is no longer among the owner's stores.
    Q_PROPERTY(QString selectedStoreName READ selectedStoreName NOTIFY selectionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QVariantList shownStores READ shownStores NOTIFY shownStoresChanged)

public:
    // The picker filters again this long after the search text last changed.
    static constexpr int kSearchDelayMs = 1000;

    explicit AddStaffScreenState(QObject* parent = nullptr);
    ~AddStaffScreenState() override;

    [[nodiscard]] bool storesLoaded() const
    {
        return m_storesLoaded;
    }
    [[nodiscard]] QString selectedStoreId() const
    {
        return m_selectedStoreId;
    }
    [[nodiscard]] bool hasSelectedStore() const
    {
        return !m_selectedStoreId.isEmpty();
    }
    [[nodiscard]] QString selectedStoreName() const;
    [[nodiscard]] QString searchText() const
    {
        return m_searchText;
    }
    void setSearchText(const QString& text);
    [[nodiscard]] QVariantList shownStores() const
    {
        return m_shownStores;
    }

    // The picker's sheet opens with an empty search over every store.
    Q_INVOKABLE void openStorePicker();
    Q_INVOKABLE void chooseStore(const QString& storeId);
    Q_INVOKABLE void saveStaff();

    // The failure text of a "createStaff" reply that does not count as done.
    static QString createStaffFailure(const BackendReply& reply);

signals:
    void fieldsChanged();
    void hiddenChanged();
    void roleChanged();
    void storesChanged();
    void selectionChanged();
    void searchTextChanged();
    void shownStoresChanged();
    // Show the success dialog; the screen closes when it has closed.
    void successDialogRequested();

private:
    // The screen is built: follow the owner's stores.
    void start() override
    {
        followOwnerStores();
    }
    void followOwnerStores();
    void applySearch();
    // The first failing check's message, or empty when every check passes.
    [[nodiscard]] QString checkForm() const;

    QString m_name;
    QString m_email;
    QString m_password;
    QString m_confirmPassword;
    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
    QString m_role = QStringLiteral("staff");
    QString m_selectedStoreId;

    bool m_storesLoaded = false;
    QVariantList m_stores;
    QString m_searchText;
    QString m_appliedSearch;
    QVariantList m_shownStores;
    QTimer m_searchDelay;
    std::unique_ptr<firebase::ListenerRegistration> m_ownerStores;
};
