#pragma once

#include "live_list_filter.h"
#include "store_bound_state.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <firebase/snapshots.h>

#include <memory>
#include <optional>

namespace firebase {
class ListenerRegistration;
}
struct BackendReply;

// The store owner's home: their own store record, the figures, the tiles to every owner
// function, the stores or staff list with one search, and the owner's requests (push
// notification, support, account deletion).
class MerchantDashboardState : public StoreBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString listMode READ listMode NOTIFY listModeChanged)
    Q_PROPERTY(int selectedNavigationIndex READ selectedNavigationIndex NOTIFY selectedNavigationIndexChanged)
    Q_PROPERTY(QString title READ title NOTIFY ownerChanged)
    Q_PROPERTY(QString headerStoreName READ headerStoreName NOTIFY ownerChanged)
    Q_PROPERTY(QString ownerName READ ownerName NOTIFY ownerChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY ownerChanged)
    Q_PROPERTY(int storesCount READ storesCount NOTIFY storesChanged)
    Q_PROPERTY(bool storesLoaded READ storesLoaded NOTIFY storesChanged)
    // The owner's stores that pass the search, in query order: id, name, address.
    Q_PROPERTY(LiveListFilter* stores READ stores CONSTANT)
    Q_PROPERTY(QString productsText READ productsText NOTIFY productsTextChanged)
    Q_PROPERTY(QString staffCountText READ staffCountText NOTIFY staffChanged)
    Q_PROPERTY(bool staffLoading READ staffLoading NOTIFY staffChanged)
    Q_PROPERTY(QString staffProblem READ staffProblem NOTIFY staffChanged)
    // The staff entries that pass the search, in the order read.
    Q_PROPERTY(LiveListFilter* staff READ staff CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)

public:
    explicit MerchantDashboardState(QObject* parent = nullptr);
    ~MerchantDashboardState() override;

    [[nodiscard]] QString searchText() const
    {
        return m_searchText;
    }
    [[nodiscard]] QString listMode() const
    {
        return m_listMode;
    }
    [[nodiscard]] int selectedNavigationIndex() const
    {
        return m_navigationIndex;
    }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString headerStoreName() const;
    [[nodiscard]] QString ownerName() const;
    [[nodiscard]] QString initials() const;
    [[nodiscard]] int storesCount() const
    {
        return m_stores->count();
    }
    [[nodiscard]] bool storesLoaded() const
    {
        return m_stores->loaded();
    }
    [[nodiscard]] LiveListFilter* stores() const
    {
        return m_storeSearch;
    }
    [[nodiscard]] QString productsText() const
    {
        return m_productsText;
    }
    [[nodiscard]] QString staffCountText() const;
    [[nodiscard]] bool staffLoading() const
    {
        return !m_staff->loaded() && !m_staffProblem;
    }
    [[nodiscard]] QString staffProblem() const
    {
        return m_staffProblem.value_or(QString());
    }
    [[nodiscard]] LiveListFilter* staff() const
    {
        return m_staffSearch;
    }
    [[nodiscard]] QString supportEmail() const;

    Q_INVOKABLE void searchEdited(const QString& text);
    // "stores" or "staff".
    Q_INVOKABLE void selectListMode(const QString& mode);
    // 0 Dashboard, 1 Push (opens the push sheet), 2 Support (opens the support sheet).
    Q_INVOKABLE void selectNavigation(int index);
    // The owner is back from a screen opened here: the bar marks "Dashboard" again and the figures
    // and lists are read afresh (a staff member added meanwhile shows at once).
    Q_INVOKABLE void returnedTo();
    // A tile by its label: "Create Store", "Products", "Add Staff", "Add Product", "Analytics".
    Q_INVOKABLE void openTile(const QString& tile);
    Q_INVOKABLE void openStore(const QString& storeId);
    Q_INVOKABLE void logout();

    // The push sheet's refusal of these texts, or empty when it may close and send them.
    Q_INVOKABLE [[nodiscard]] QString pushSheetProblem(const QString& title, const QString& body) const;
    // Sends the texts trimmed; the outcome comes as a dialog.
    Q_INVOKABLE void sendPushNotification(const QString& title, const QString& body);

    Q_INVOKABLE void openSuggestionBox();
    Q_INVOKABLE void openChatSupport();

    // The account menu's "Delete Account", for the user signed in now.
    Q_INVOKABLE void deleteAccountChosen();
    Q_INVOKABLE void requestDeleteOtp(const QString& uid);
    // Sends the code trimmed.
    Q_INVOKABLE void confirmDeleteAccount(const QString& uid, const QString& code);

signals:
    void searchTextChanged();
    void listModeChanged();
    void selectedNavigationIndexChanged();
    void ownerChanged();
    void storesChanged();
    void productsTextChanged();
    void staffChanged();

    // Push this screen (by its name in the screen table) with these properties.
    void screenRequested(const QString& screen, const QVariantMap& arguments);
    void pushSheetRequested();
    void customerCareRequested();
    // Replace the whole navigation stack with the sign-in screen.
    void signInRequested();
    // The account deletion's steps, each with the uid it runs for.
    void deleteConfirmationRequested(const QString& uid);
    void otpRequested(const QString& uid);
    // The code was refused or could not be checked: the code dialog stays open with this text.
    void codeRefusalRequested(const QString& message);
    // The account is gone and its user signed out: show "Account Deleted", then the sign-in.
    void accountDeletedDialogRequested();

private:
    // The screen has its store id: follow the owner's records, read the figures.
    void start() override;
    // Every change of what the screen shows reads the one-shot figures again.
    void rebuild();
    void readProductsCount();
    void readAllStaff();
    void followOwner();
    void followStores();
    void pushReplied(const BackendReply& reply);
    void deletionReplied(const BackendReply& reply);

    bool m_rebuildScheduled = false;
    QString m_searchText;
    QString m_listMode = QStringLiteral("stores");
    int m_navigationIndex = 0;
    QString m_startUid;

    std::optional<firebase::DocumentSnapshot> m_owner;
    LiveListModel* m_stores;
    LiveListFilter* m_storeSearch;
    std::unique_ptr<firebase::ListenerRegistration> m_ownerListener;
    std::unique_ptr<firebase::ListenerRegistration> m_storesListener;

    QString m_productsText = QStringLiteral("0");
    quint64 m_productsRead = 0;
    LiveListModel* m_staff;
    LiveListFilter* m_staffSearch;
    std::optional<QString> m_staffProblem;
    quint64 m_staffRead = 0;
};
