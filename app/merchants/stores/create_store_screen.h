/*
 * Declares the new-store form's QML type. Most text fields are plain MEMBER properties that QML
 * writes directly, and they share one fieldsChanged signal. Hours, location, predictions, saving
 * and ownsAnotherStore are read-only and change only through the invokable methods.
 * MapsWebServices is only forward-declared and is held by unique_ptr, which is why the destructor
 * is declared here and defined in the source, where the type is complete.
 */
#pragma once

#include "screen_state.h"

#include "geo_position.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

struct BackendReply;
class MapsWebServices;

// The owner's form for a new store: name, business hours, payout account, address and map
// location; reviewed, then sent as createStore.
class CreateStoreScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeName MEMBER m_storeName NOTIFY fieldsChanged)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY fieldsChanged)
    Q_PROPERTY(QString openingTime MEMBER m_openingTime NOTIFY fieldsChanged)
    Q_PROPERTY(QString closingTime MEMBER m_closingTime NOTIFY fieldsChanged)
    Q_PROPERTY(QString accountName MEMBER m_accountName NOTIFY fieldsChanged)
    Q_PROPERTY(QString accountNumber MEMBER m_accountNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString bankName READ bankName NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList businessHours READ businessHours NOTIFY businessHoursChanged)
    // A geoPosition, or null while no location is set.
    Q_PROPERTY(QVariant location READ location NOTIFY locationChanged)
    Q_PROPERTY(QVariantList predictions READ predictions NOTIFY predictionsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool ownsAnotherStore READ ownsAnotherStore NOTIFY ownsAnotherStoreChanged)
    Q_PROPERTY(bool useExistingProducts MEMBER m_useExistingProducts NOTIFY useExistingProductsChanged)

public:
    explicit CreateStoreScreenState(QObject* parent = nullptr);
    ~CreateStoreScreenState() override;

    [[nodiscard]] QString bankName() const
    {
        return m_bankName;
    }
    [[nodiscard]] QVariantList businessHours() const;
    [[nodiscard]] QVariant location() const;
    [[nodiscard]] QVariantList predictions() const
    {
        return m_predictions;
    }
    [[nodiscard]] bool saving() const
    {
        return m_saving;
    }
    [[nodiscard]] bool ownsAnotherStore() const
    {
        return m_ownsAnotherStore;
    }

    Q_INVOKABLE void checkExistingStore();
    Q_INVOKABLE void addHours();
    Q_INVOKABLE void removeHours(int index);
    Q_INVOKABLE [[nodiscard]] QStringList banksMatching(const QString& search) const;
    Q_INVOKABLE void chooseBank(const QString& bank);
    // A picked time of day as the form shows it: 9:05 AM.
    Q_INVOKABLE static QString timeText(int hour, int minute);

    // The owner changed the address text.
    Q_INVOKABLE void addressEdited(const QString& text);
    Q_INVOKABLE void searchPlaces(const QString& text);
    Q_INVOKABLE void selectPlace(const QString& placeId, const QString& description);
    // The screen map's location callback.
    Q_INVOKABLE void mapLocationPicked(const QVariant& position);
    Q_INVOKABLE void reverseGeocode(const QVariant& position);

    Q_INVOKABLE void showPreviewDialog();
    // The review's edit dialogs: a new store name or address, then the review again.
    Q_INVOKABLE void editStoreName(const QString& name);
    Q_INVOKABLE void editAddress(const QString& address);
    Q_INVOKABLE void editLocation();
    Q_INVOKABLE void saveStore();

    // Delay before editLocation's hint notice appears, in milliseconds.
    static constexpr int editLocationHintDelayMs = 150;

signals:
    // Shared by every MEMBER text property and by bankName, so a change to any one field makes QML
    // re-read all of them.
    void fieldsChanged();
    void businessHoursChanged();
    void locationChanged();
    void predictionsChanged();
    void savingChanged();
    void ownsAnotherStoreChanged();
    void useExistingProductsChanged();
    // Asks QML to show the review; showPreviewDialog emits it only once a store name and a
    // location are set.
    void reviewRequested();
    // The store exists; the success dialog shows storeName.
    void storeCreatedDialogRequested(const QString& storeName);

private:
    // One business-hours chip: an opening and a closing time as the text taken from openingTime
    // and closingTime, sent to the backend unchanged.
    struct Hours {
        QString open;
        QString close;
    };
    void setSaving(bool saving);
    void setLocation(const GeoPosition& position);
    void sendCreateStore(const QList<Hours>& hours);
    void handleCreateStoreReply(const BackendReply& reply);
    void failSave(const QString& error);
    const MapsWebServices& maps();

    QString m_storeName;
    QString m_address;
    // The time pair being picked. addHours clears it, and saveStore sends it along if both times
    // are set when saving.
    QString m_openingTime;
    QString m_closingTime;
    QString m_accountName;
    QString m_accountNumber;
    QString m_bankName;
    // The added chips, in the order they were added; removeHours takes an index into this list.
    QList<Hours> m_hours;
    // Empty until a chosen place or a map pick sets it; both the review and saving require it.
    std::optional<GeoPosition> m_location;
    // The last autocomplete predictions as QML values; emptied for empty search text and when a
    // place is selected.
    QVariantList m_predictions;
    bool m_saving = false;
    bool m_ownsAnotherStore = false;
    bool m_useExistingProducts = false;
    // Created lazily by maps().
    std::unique_ptr<MapsWebServices> m_maps;
};
