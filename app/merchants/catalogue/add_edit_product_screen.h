#pragma once

#include "form_state.h"

#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The product form: a new product or an existing one, the stores it is sold in, and the
// import of many products from a file. The backend writes every product record.
class AddEditProductScreenState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    // The product's row map in edit mode (its fields and "id"); unset for a new product.
    Q_PROPERTY(QVariant product READ product WRITE setProduct NOTIFY productChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY productChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString price READ price NOTIFY fieldsChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY fieldsChanged)
    Q_PROPERTY(QString barcode MEMBER m_barcode NOTIFY fieldsChanged)
    Q_PROPERTY(bool applyToAll READ applyToAll NOTIFY storesChanged)
    // One map per store: id, name, address, selected.
    Q_PROPERTY(QVariantList storeOptions READ storeOptions NOTIFY storesChanged)
    Q_PROPERTY(QStringList storeSelection READ storeSelection NOTIFY storesChanged)
    // One map per selected store, in selection order: id, name ("Unknown" when not an option).
    Q_PROPERTY(QVariantList selectedStores READ selectedStores NOTIFY storesChanged)
    Q_PROPERTY(bool storesLoading READ storesLoading NOTIFY storesChanged)
    Q_PROPERTY(bool hasStoresProblem READ hasStoresProblem NOTIFY storesChanged)
    Q_PROPERTY(QString storesProblem READ storesProblem NOTIFY storesChanged)
    // What the picture area shows: the picked file, else the product's picture, else nothing.
    Q_PROPERTY(QUrl pictureSource READ pictureSource NOTIFY pictureChanged)

public:
    explicit AddEditProductScreenState(QObject* parent = nullptr);

    [[nodiscard]] QVariant product() const
    {
        return m_product;
    }
    void setProduct(const QVariant& product);
    [[nodiscard]] bool editMode() const
    {
        return m_product.isValid() && !m_product.isNull();
    }
    [[nodiscard]] QString price() const
    {
        return m_price;
    }
    [[nodiscard]] bool applyToAll() const
    {
        return m_applyToAll;
    }
    [[nodiscard]] QVariantList storeOptions() const;
    [[nodiscard]] QStringList storeSelection() const
    {
        return m_selection;
    }
    [[nodiscard]] QVariantList selectedStores() const;
    [[nodiscard]] bool storesLoading() const
    {
        return m_storesLoading;
    }
    [[nodiscard]] bool hasStoresProblem() const
    {
        return m_storesProblem.has_value();
    }
    [[nodiscard]] QString storesProblem() const
    {
        return m_storesProblem.value_or(QString());
    }
    [[nodiscard]] QUrl pictureSource() const;

    // The price field's change handler.
    Q_INVOKABLE void editPrice(const QString& typed);
    Q_INVOKABLE void chooseApplyToAll();
    Q_INVOKABLE void chooseIndividualStores();
    Q_INVOKABLE void toggleStore(const QString& storeId);
    Q_INVOKABLE void removeStore(const QString& storeId);

    Q_INVOKABLE void fetchStores();
    Q_INVOKABLE void pickImage();
    Q_INVOKABLE void saveProduct();
    Q_INVOKABLE void importCsvProducts();

    // Larger files are refused before they are read: the whole file goes into one request.
    static constexpr qint64 kImportFileLimit = 25 * 1024 * 1024;

signals:
    void productChanged();
    void fieldsChanged();
    void storesChanged();
    void pictureChanged();
    // Saved: the form closes (the notice of it stays).
    void closeRequested();
    // The rows left out, one line each ("Line 3: price is not a number"), stay in the result.
    void importResultRequested(const QString& importedLine, const QString& storesLine, const QStringList& skippedLines);

private:
    void start() override;

    struct StoreOption {
        QString id;
        QString name;
        QString address;
    };

    void fillFromProduct();
    void selectEveryStore();
    void sendImport(const QByteArray& file);
    std::optional<QByteArray> readImportFile(const QString& path);

    QVariant m_product;
    QString m_name;
    QString m_price;
    QString m_description;
    QString m_barcode;
    bool m_applyToAll = true;
    QList<StoreOption> m_options;
    QStringList m_selection;
    bool m_storesLoading = true;
    std::optional<QString> m_storesProblem;
    RequestLine m_storeReads;
    QUrl m_pickedPicture;
    QString m_pictureAddress;
};
