/*
 * Shows one staff member of a store to its owner and sends the edit, delete and unlock actions to
 * the backend. It follows two Firestore documents: the staff record under the store, and the
 * merchant user record keyed by the staff id. start calls follow once. Each listener replaces its
 * own map and emits recordsChanged, and every property getter then reads the maps afresh, some
 * from one record and some from mergedRecord. Actions go through run, and tellOutcome turns each
 * reply into a notice.
 */
#include "staff_details_page.h"

#include "app_services.h"
#include "backend_reply.h"
#include "debug_output.h"
#include "json_text.h"
#include "store_records.h"

#include <firebase/firestore.h>

namespace {

// The field as text, or the fallback when variantAsText yields nothing, as for a field the record
// lacks.
QString fieldText(const QVariantMap& record, const char* field, const QString& fallback)
{
    return variantAsText(record.value(QLatin1String(field))).value_or(fallback);
}

const QString kNotAvailable = QStringLiteral("N/A");

} // namespace

StaffDetailsPageState::StaffDetailsPageState(QObject* parent) : ScreenState(parent) { }

StaffDetailsPageState::~StaffDetailsPageState() = default;

void StaffDetailsPageState::start()
{
    follow();
}

void StaffDetailsPageState::follow()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto staffPath = staffRecordPath(m_storeId, m_staffId);
    const auto userPath = merchantUserRecordPath(m_staffId);
    // Without Firestore or either path nothing is followed, so both maps stay empty and each
    // getter returns its fallback.
    if (!firestore || !staffPath || !userPath)
        return;
    // A record that does not exist, or cannot be read, shows as one without fields.
    auto follower = [this](QVariantMap& fields, const char* what) {
        return [this, &fields, what](firebase::Result<firebase::DocumentSnapshot> result) {
            if (!result.ok())
                debugLine(QStringLiteral("%1 ERROR: %2").arg(QLatin1String(what), result.error().code));
            // A failed read clears the map rather than keeping the last good fields, so an error
            // after a good read blanks that record's values.
            fields = result.ok() ? result.value().data() : QVariantMap();
            emit recordsChanged();
        };
    };
    m_staffStream = firestore->listenToDocument(*staffPath, follower(m_staff, "STAFF RECORD"));
    m_merchantUserStream = firestore->listenToDocument(*userPath, follower(m_merchantUser, "MERCHANT USER RECORD"));
}

// QVariantMap::insert(map) replaces keys that already exist; e.g. merchant user {name: "Pixel",
// platform: "p1"} and staff {name: "Ana"} merge to name "Ana", platform "p1".
QVariantMap StaffDetailsPageState::mergedRecord(const QVariantMap& merchantUser, const QVariantMap& staff)
{
    QVariantMap merged = merchantUser;
    merged.insert(staff);
    return merged;
}

QString StaffDetailsPageState::staffName() const
{
    return fieldText(m_staff, "name", {});
}

QString StaffDetailsPageState::staffEmail() const
{
    return fieldText(m_staff, "email", {});
}

QString StaffDetailsPageState::staffRole() const
{
    // Upper-cased with a "staff" default, so a record without a role shows "STAFF", while
    // mergedRole keeps the stored case.
    return fieldText(m_staff, "role", QStringLiteral("staff")).toUpper();
}

QString StaffDetailsPageState::mergedName() const
{
    return fieldText(mergedRecord(m_merchantUser, m_staff), "name", {});
}

QString StaffDetailsPageState::mergedRole() const
{
    return fieldText(mergedRecord(m_merchantUser, m_staff), "role", QStringLiteral("staff"));
}

QString StaffDetailsPageState::mergedEmail() const
{
    return fieldText(mergedRecord(m_merchantUser, m_staff), "email", {});
}

QString StaffDetailsPageState::avatarLetter() const
{
    const QString name = mergedName();
    // The first UTF-16 unit of the merged name, upper-cased: "ana" gives "A", and no name gives
    // "S".
    return name.isEmpty() ? QStringLiteral("S") : name.left(1).toUpper();
}

QString StaffDetailsPageState::lastLogin() const
{
    return lastLoginText(m_merchantUser.value(QStringLiteral("lastLoginAt")));
}

QString StaffDetailsPageState::deviceName() const
{
    // The merchant user record's own "name", which the merged name would hide behind the staff
    // record's name.
    return fieldText(m_merchantUser, "name", kNotAvailable);
}

QString StaffDetailsPageState::platform() const
{
    return fieldText(m_merchantUser, "platform", kNotAvailable);
}

QString StaffDetailsPageState::deviceId() const
{
    return fieldText(m_merchantUser, "deviceId", kNotAvailable);
}

QString StaffDetailsPageState::lastLoginText(const QVariant& lastLoginAt)
{
    // Only a valid QDateTime variant is shown; a string or any other type gives N/A.
    if (lastLoginAt.typeId() != QMetaType::QDateTime || !lastLoginAt.toDateTime().isValid())
        return kNotAvailable;
    return lastLoginAt.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString StaffDetailsPageState::outcomeText(const BackendReply& reply, const QString& done,
                                           const QString& refusedFallback)
{
    // A reply that did not arrive or is not a JSON object is reported with its failure text rather
    // than the refusal fallback.
    if (!reply.arrived() || !reply.isObject())
        return QStringLiteral("Error: ") + reply.failureText();
    return reply.isDone(DoneTest::Success) ? done : reply.textOr("error", refusedFallback);
}

void StaffDetailsPageState::tellOutcome(const BackendReply& reply, const QString& done, const QString& refusedFallback)
{
    tell(reply.isDone(DoneTest::Success) ? Notice::Success : Notice::Error, outcomeText(reply, done, refusedFallback));
}

void StaffDetailsPageState::run(std::string_view type, const ActionValues& values,
                                std::function<void(const BackendReply&)> done)
{
    // A second action while busy() is true is dropped, not queued.
    if (busy())
        return;
    AppServices::instance().backend().send(type, values, this, onReply(std::move(done), {.busy = true}));
}

void StaffDetailsPageState::editStaff(const QString& name, const QString& role)
{
    // The name is trimmed before sending, the role goes as given, and uid carries the owner's uid.
    run("edit_staff",
        {{"storeId", m_storeId.toStdString()},
         {"staffId", m_staffId.toStdString()},
         {"uid", m_ownerUid.toStdString()},
         {"name", name.trimmed().toStdString()},
         {"role", role.toStdString()}},
        [this](const BackendReply& reply) {
            tellOutcome(reply, QStringLiteral("Staff updated successfully"), QStringLiteral("Update failed"));
        });
}

void StaffDetailsPageState::deleteStaff()
{
    run("delete_staff",
        {{"storeId", m_storeId.toStdString()}, {"staffId", m_staffId.toStdString()}, {"uid", m_ownerUid.toStdString()}},
        [this](const BackendReply& reply) {
            tellOutcome(reply, QStringLiteral("Staff deleted"), QStringLiteral("Delete failed"));
            // The page closes only after a successful delete, and only after its notice has been
            // posted.
            if (reply.isDone(DoneTest::Success))
                emit closeRequested();
        });
}

void StaffDetailsPageState::unlockDevice()
{
    // Taken from the merged record, so the staff record's email wins; an absent or null value is
    // sent as JSON null.
    const QVariant email = mergedRecord(m_merchantUser, m_staff).value(QStringLiteral("email"));
    run("unlock_device",
        {{"requesterUid", m_ownerUid.toStdString()},
         {"uid", m_staffId.toStdString()},
         {"storeId", m_storeId.toStdString()},
         {"email", email.isValid() && !email.isNull() ? nlohmann::ordered_json(variantAsText(email)->toStdString())
                                                      : nlohmann::ordered_json(nullptr)}},
        [this](const BackendReply& reply) {
            tellOutcome(reply, QStringLiteral("Device unlocked successfully"),
                        QStringLiteral("Failed to unlock device"));
        });
}
