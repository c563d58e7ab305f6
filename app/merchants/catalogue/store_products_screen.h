#pragma once

#include "live_list_filter.h"
#include "screen_state.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
struct QuerySnapshot;
} // namespace firebase

// The owner's catalogue and stores: both lists follow the database, one search filters both,
// and every change is a backend action.
class StoreProductsScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Handed over by the dashboard; the lists select by the signed-in owner instead.
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Product cards, searched: id, name, priceText, storeNames, pictureUrl.
    Q_PROPERTY(LiveListFilter* products READ products CONSTANT)
    // Store cards, searched: id, name, address, admin, deleteName.
    Q_PROPERTY(LiveListFilter* stores READ stores CONSTANT)
    Q_PROPERTY(bool productsLoaded READ productsLoaded NOTIFY listsChanged)
    Q_PROPERTY(bool storesLoaded READ storesLoaded NOTIFY listsChanged)

public:
    explicit StoreProductsScreenState(QObject* parent = nullptr);
    ~StoreProductsScreenState() override;

    [[nodiscard]] QString searchText() const
    {
        return m_searchText;
    }
    void setSearchText(const QString& text);
    [[nodiscard]] LiveListFilter* products() const
    {
        return m_productSearch;
    }
    [[nodiscard]] LiveListFilter* stores() const
    {
        return m_storeSearch;
    }
    [[nodiscard]] bool productsLoaded() const
    {
        return m_products->loaded();
    }
    [[nodiscard]] bool storesLoaded() const
    {
        return m_stores->loaded();
    }

    // The product form, for a new product (no id) or the listed product of that id.
    Q_INVOKABLE void openProductForm(const QString& productId = {});
    Q_INVOKABLE void deleteProduct(const QString& productId);
    Q_INVOKABLE void editStore(const QString& storeId, const QString& name, const QString& address);
    // Step one of a store's deletion: asks for the mailed token, then tokenNeeded follows.
    Q_INVOKABLE void deleteStore(const QString& storeId, const QString& name);
    // The token dialog's entry, trimmed, when it is six characters long; empty after telling why not.
    Q_INVOKABLE QString acceptedStoreToken(const QString& entered);
    Q_INVOKABLE void confirmDeleteStore(const QString& storeId, const QString& token);
    Q_INVOKABLE void requestDeleteToken();
    Q_INVOKABLE void confirmDeleteProducts(const QString& token);

signals:
    void storeIdChanged();
    void searchTextChanged();
    void listsChanged();
    void screenRequested(const QString& screen, const QVariantMap& properties);
    void editStoreDialogCloseRequested();
    void storeTokenRequested(const QString& storeId, const QString& name);
    void productsTokenRequested();

private:
    void start() override;

    void listen();
    void takeStores(const firebase::QuerySnapshot& result);
    [[nodiscard]] QVariantMap productCard(const firebase::DocumentSnapshot& product) const;

    QString m_storeId;
    QString m_searchText;
    LiveListModel* m_products;
    LiveListModel* m_stores;
    LiveListFilter* m_productSearch;
    LiveListFilter* m_storeSearch;
    QHash<QString, QString> m_storeNames;
    std::unique_ptr<firebase::ListenerRegistration> m_productListener;
    std::unique_ptr<firebase::ListenerRegistration> m_storeListener;
};
