/*
 * Backs the new-store form: QML writes text fields straight into members, and these methods keep
 * the hours chips, place predictions and location in step, each with its change signal. Address
 * and location feed each other through the maps services: typed text fetches predictions, a chosen
 * prediction fetches its position, and a map pick fetches an address. Saving validates the form,
 * refreshes the sign-in token, sends createStore, and turns the reply into either the success
 * dialog or an error notice, with m_saving blocking a second save meanwhile.
 */
#include "create_store_screen.h"
#include "exception_text.h"

#include "app_services.h"
#include "bank_list.h"
#include "debug_output.h"
#include "json_text.h"
#include "maps_web_services.h"
#include "store_records.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

#include <QJsonObject>
#include <QPointer>
#include <QTime>
#include <QTimer>

CreateStoreScreenState::CreateStoreScreenState(QObject* parent) : ScreenState(parent) { }

CreateStoreScreenState::~CreateStoreScreenState() = default;

// Made on first use, so settings are read only when a lookup is needed; the object then lives as
// long as this state.
const MapsWebServices& CreateStoreScreenState::maps()
{
    if (!m_maps) {
        AppServices& services = AppServices::instance();
        m_maps = std::make_unique<MapsWebServices>(&services.network(), services.settings().mapsUrl,
                                                   services.settings().mapsKey, services.settings().mapsLimits);
    }
    return *m_maps;
}

QVariantList CreateStoreScreenState::businessHours() const
{
    QVariantList list;
    for (const Hours& entry : m_hours)
        list.append(QVariantMap{{QStringLiteral("open"), entry.open}, {QStringLiteral("close"), entry.close}});
    return list;
}

QVariant CreateStoreScreenState::location() const
{
    return m_location ? QVariant::fromValue(*m_location) : QVariant();
}

void CreateStoreScreenState::checkExistingStore()
{
    firebase::Auth* auth = AppServices::instance().auth();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto user = auth ? auth->currentUser() : std::nullopt;
    if (!user || !firestore)
        return;
    // One document is enough to know, so the query stops at one. A failed query or an empty result
    // leaves the flag as it is, and nothing here resets it to false.
    firestore->runQuery(storesOfOwner(user->uid).limit(1), this,
                        [this](firebase::Result<firebase::QuerySnapshot> result) {
                            if (!result.ok() || result.value().documents.isEmpty())
                                return;
                            m_ownsAnotherStore = true;
                            emit ownsAnotherStoreChanged();
                        });
}

void CreateStoreScreenState::addHours()
{
    // A half-picked pair is ignored. After adding, both pickers are cleared, and fieldsChanged
    // lets QML see them empty.
    if (m_openingTime.isEmpty() || m_closingTime.isEmpty())
        return;
    m_hours.append({m_openingTime, m_closingTime});
    m_openingTime.clear();
    m_closingTime.clear();
    emit fieldsChanged();
    emit businessHoursChanged();
}

void CreateStoreScreenState::removeHours(int index)
{
    if (index < 0 || index >= m_hours.size())
        return;
    m_hours.removeAt(index);
    emit businessHoursChanged();
}

QStringList CreateStoreScreenState::banksMatching(const QString& search) const
{
    return ::banksMatching(search);
}

void CreateStoreScreenState::chooseBank(const QString& bank)
{
    m_bankName = bank;
    emit fieldsChanged();
}

QString CreateStoreScreenState::timeText(int hour, int minute)
{
    // An out-of-range time makes an invalid QTime, which formats as an empty string; timeText(13,
    // 5) gives "1:05 PM".
    return QTime(hour, minute).toString(QStringLiteral("h:mm AP"));
}

void CreateStoreScreenState::addressEdited(const QString& text)
{
    m_address = text;
    emit fieldsChanged();
    searchPlaces(text);
}

void CreateStoreScreenState::searchPlaces(const QString& text)
{
    if (text.isEmpty()) {
        m_predictions.clear();
        emit predictionsChanged();
        return;
    }
    // Each edit sends its own request. The callback is tied to this state as context, so a reply
    // that arrives after the state is destroyed is dropped.
    maps().autocomplete(text, this, [this](const QJsonArray& predictions) {
        m_predictions = predictions.toVariantList();
        emit predictionsChanged();
    });
}

void CreateStoreScreenState::selectPlace(const QString& placeId, const QString& description)
{
    // Nothing changes until the details give a numeric position; only then do the address,
    // predictions and location update together. A failed lookup leaves the form as it was.
    maps().placePosition(placeId, this, [this, description](const GeoPosition& position) {
        m_address = description;
        m_predictions.clear();
        emit fieldsChanged();
        emit predictionsChanged();
        setLocation(position);
    });
}

void CreateStoreScreenState::mapLocationPicked(const QVariant& position)
{
    const std::optional<GeoPosition> picked = GeoPosition::fromVariant(position);
    if (!picked)
        return;
    // The marker position applies at once. The address follows when reverse geocoding answers, and
    // stays as it was if it never does.
    setLocation(*picked);
    reverseGeocode(position);
}

void CreateStoreScreenState::reverseGeocode(const QVariant& position)
{
    const std::optional<GeoPosition> point = GeoPosition::fromVariant(position);
    if (!point)
        return;
    maps().addressAt(*point, this, [this](const QString& address) {
        m_address = address;
        emit fieldsChanged();
    });
}

void CreateStoreScreenState::setLocation(const GeoPosition& position)
{
    m_location = position;
    emit locationChanged();
}

void CreateStoreScreenState::showPreviewDialog()
{
    // The name is checked untrimmed here, so a name of only spaces reaches the review but is
    // refused by saveStore.
    if (!m_location || m_storeName.isEmpty()) {
        tell(Notice::Warning, QStringLiteral("Please complete required fields"));
        return;
    }
    emit reviewRequested();
}

void CreateStoreScreenState::editStoreName(const QString& name)
{
    m_storeName = name;
    emit fieldsChanged();
    showPreviewDialog();
}

// No place search: the owner wrote the address as it should read.
void CreateStoreScreenState::editAddress(const QString& address)
{
    m_address = address;
    emit fieldsChanged();
    showPreviewDialog();
}

void CreateStoreScreenState::editLocation()
{
    // Delayed and tied to this state, so the hint is dropped if the state goes first.
    QTimer::singleShot(editLocationHintDelayMs, this, [this] {
        tell(Notice::Info, QStringLiteral("Tap the map or drag the marker to adjust the location."));
    });
}

void CreateStoreScreenState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void CreateStoreScreenState::saveStore()
{
    // Ignores taps while a save is in flight, until success or failSave clears m_saving.
    if (m_saving)
        return;
    // Times picked but not added still go with the store, without becoming a chip.
    QList<Hours> hours = m_hours;
    // Example: one chip from 9:00 AM to 5:00 PM plus pickers at 10:00 AM and 2:00 PM sends two
    // entries, while m_hours keeps one.
    if (!m_openingTime.isEmpty() && !m_closingTime.isEmpty())
        hours.append({m_openingTime, m_closingTime});
    // Validation runs before setSaving, so a refused form never shows as saving.
    if (!m_location || m_storeName.trimmed().isEmpty()) {
        tell(Notice::Warning, QStringLiteral("Store name and location required"));
        return;
    }
    setSaving(true);

    firebase::Auth* auth = AppServices::instance().auth();
    if (!auth || !auth->currentUser()) {
        failSave(exceptionText(QStringLiteral("Not logged in")));
        return;
    }
    // Forcing the refresh makes the token current before the backend call. hours is captured by
    // value, since the pickers may change while the refresh is pending.
    auth->getIdToken(true, this, [this, hours](firebase::Result<QString> token) {
        if (!token.ok() || token.value().isEmpty()) {
            failSave(exceptionText(QStringLiteral("Unable to get authentication token")));
            return;
        }
        sendCreateStore(hours);
    });
}

void CreateStoreScreenState::sendCreateStore(const QList<Hours>& hours)
{
    // m_location is used below without a check: saveStore would not get here without one, and
    // nothing in this class clears it.
    nlohmann::ordered_json hoursJson = nlohmann::ordered_json::array();
    for (const Hours& entry : hours)
        hoursJson.push_back({{"open", entry.open.toStdString()}, {"close", entry.close.toStdString()}});
    const nlohmann::ordered_json bankDetails = {
        {"accountName", m_accountName.trimmed().toStdString()},
        {"accountNumber", m_accountNumber.trimmed().toStdString()},
        {"bankName", m_bankName.trimmed().toStdString()},
    };
    // The token was just refreshed; the backend frame sends the signed-in user's current one.
    AppServices::instance().backend().send("createStore",
                                           {{"name", m_storeName.trimmed().toStdString()},
                                            {"address", m_address.trimmed().toStdString()},
                                            {"lat", m_location->latitude()},
                                            {"lng", m_location->longitude()},
                                            {"businessHours", hoursJson},
                                            {"useExistingProducts", m_useExistingProducts},
                                            {"bankDetails", bankDetails}},
                                           this, [this](const BackendReply& reply) { handleCreateStoreReply(reply); });
}

void CreateStoreScreenState::handleCreateStoreReply(const BackendReply& reply)
{
    // A transport error is shown as it is, without exceptionText.
    if (!reply.arrived()) {
        failSave(reply.transportError);
        return;
    }
    debugLine(QStringLiteral("CREATE STORE STATUS: %1").arg(reply.status));
    debugLine(QStringLiteral("CREATE STORE RESPONSE: ") + QString::fromUtf8(reply.body));
    if (!reply.isJson()) {
        failSave(exceptionText(QStringLiteral("Server returned invalid response: ") + QString::fromUtf8(reply.body)));
        return;
    }
    if (reply.isDone(DoneTest::Status2xx)) {
        setSaving(false);
        emit storeCreatedDialogRequested(m_storeName);
        return;
    }
    // Example: status 409 with a readable error shows that text; without one, the notice reads
    // "Failed to create store (409)".
    const std::optional<QString> errorText = messageText(reply.value("error"));
    failSave(exceptionText(errorText ? *errorText : QStringLiteral("Failed to create store (%1)").arg(reply.status)));
}

void CreateStoreScreenState::failSave(const QString& error)
{
    debugLine(QStringLiteral("CREATE STORE ERROR: ") + error);
    setSaving(false);
    tell(Notice::Error, QStringLiteral("Error creating store: ") + error);
}
