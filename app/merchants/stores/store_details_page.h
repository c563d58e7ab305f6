#pragma once

#include "live_list_model.h"
#include "screen_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace firebase {
class DocumentSnapshot;
class ListenerRegistration;
} // namespace firebase
struct BackendReply;

// The owner's page for one store: its name, address and staff, editing, and deletion confirmed
// by a mailed token. The admin store can be neither edited nor deleted.
class StoreDetailsPageState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY adminChanged)
    Q_PROPERTY(QString storeName READ storeName NOTIFY storeChanged)
    Q_PROPERTY(QString storeAddress READ storeAddress NOTIFY storeChanged)
    Q_PROPERTY(int staffCount READ staffCount NOTIFY staffChanged)
    // Rows of "id", "name", "email" and "role" (in capitals), in the query's order.
    Q_PROPERTY(LiveListModel* staffRows READ staffRows CONSTANT)

public:
    explicit StoreDetailsPageState(QObject* parent = nullptr);
    ~StoreDetailsPageState() override;

    [[nodiscard]] bool admin() const
    {
        return m_admin;
    }
    [[nodiscard]] QString storeName() const
    {
        return m_storeName;
    }
    [[nodiscard]] QString storeAddress() const
    {
        return m_storeAddress;
    }
    [[nodiscard]] int staffCount() const
    {
        return m_staffRows->count();
    }
    [[nodiscard]] LiveListModel* staffRows() const
    {
        return m_staffRows;
    }

    // "Edit": reads the store record, then asks for the confirmation (editConfirmationRequested).
    Q_INVOKABLE void startEdit();
    // "Save" in the edit dialog.
    Q_INVOKABLE void editStore(const QString& name, const QString& address);
    // The deletion was confirmed in the sheet: ask the backend to mail a token.
    Q_INVOKABLE void deleteStore();
    // The token dialog accepts a token only of exactly six characters once trimmed.
    Q_INVOKABLE static bool isCompleteToken(const QString& token);
    // The token dialog returned a token.
    Q_INVOKABLE void confirmDeletion(const QString& token);
    // The user tapped a staff row: the uid signed in now goes with it.
    Q_INVOKABLE void openStaff(const QString& staffId);

    static bool isAdminRole(const QVariant& role);

signals:
    void storeIdChanged();
    void adminChanged();
    void storeChanged();
    void staffChanged();
    // Ask "Edit Store?"; on yes open the edit dialog with these texts.
    void editConfirmationRequested(const QString& name, const QString& address);
    // The edit is saved: close the dialog.
    void editDialogCloseRequested();
    void tokenDialogRequested();
    // The store is gone: close the page (its notice stays).
    void closeRequested();
    void staffDetailsRequested(const QString& storeId, const QString& staffId, const QString& ownerUid);

private:
    // The page is built: the admin check, and the store and its staff followed.
    void start() override;

    // One read of the store record; done runs only when it succeeds.
    void readStore(std::function<void(const firebase::DocumentSnapshot&)> done);
    void loadStoreRole();
    void follow();

    QString m_storeId;
    bool m_admin = false;
    QString m_storeName;
    QString m_storeAddress;
    LiveListModel* m_staffRows;
    std::unique_ptr<firebase::ListenerRegistration> m_storeStream;
    std::unique_ptr<firebase::ListenerRegistration> m_staffStream;
};
