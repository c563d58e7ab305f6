/*
 * Backs the store details page. start reads the store's role once to set admin, then follows the
 * store record and its staff query, so the name, address and staff rows update live. Editing and
 * deletion go to the backend as named requests, and their replies become notices or dialog
 * signals. Deletion takes two requests: one asks for a mailed token and the other confirms it.
 * Reads and listeners give up quietly when there is no Firestore or no store path.
 */
#include "store_details_page.h"
#include "exception_text.h"

#include "app_services.h"
#include "backend_reply.h"
#include "debug_output.h"
#include "json_text.h"
#include "store_records.h"

#include <firebase/firestore.h>

#include <QVariantMap>

namespace {

// A field read as text; a missing field, or one variantAsText cannot turn into text, gives an
// empty string.
QString fieldText(const firebase::DocumentSnapshot& record, const char* field)
{
    return variantAsText(record.value(QLatin1String(field))).value_or(QString());
}

// One row keyed by the model's roles; a role of "manager" shows as "MANAGER", and a missing or
// non-text role shows as "UNKNOWN".
QVariantMap staffRow(const firebase::DocumentSnapshot& staff)
{
    return {{QStringLiteral("id"), staff.id()},
            {QStringLiteral("name"), fieldText(staff, "name")},
            {QStringLiteral("email"), fieldText(staff, "email")},
            {QStringLiteral("role"),
             variantAsText(staff.value(QStringLiteral("role"))).value_or(QStringLiteral("Unknown")).toUpper()}};
}

// What a failed request shows: the transport's or the decoder's own description, else the
// backend's refusal as its "error" says it.
QString refusalText(const BackendReply& reply, const QString& fallback)
{
    // A reply that never arrived, or is not a JSON object, has no "error" to read, so the
    // failure's own text is shown; an object without "error" shows fallback.
    if (!reply.arrived() || !reply.isObject())
        return reply.failureText();
    return reply.textOr("error", fallback);
}

} // namespace

StoreDetailsPageState::StoreDetailsPageState(QObject* parent)
    : ScreenState(parent)
    , m_staffRows(new LiveListModel(
          {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("role")}, staffRow,
          this))
{
    // staffCount has no storage of its own, so the model's count changes are passed on as
    // staffChanged.
    connect(m_staffRows, &LiveListModel::countChanged, this, &StoreDetailsPageState::staffChanged);
}

StoreDetailsPageState::~StoreDetailsPageState() = default;

void StoreDetailsPageState::start()
{
    loadStoreRole();
    follow();
}

bool StoreDetailsPageState::isAdminRole(const QVariant& role)
{
    // Case does not matter, so "Owner" and "OWNER" both count; a missing role reads as empty and
    // does not.
    return variantAsText(role).value_or(QString()).toLower() == QLatin1String("owner");
}

void StoreDetailsPageState::readStore(std::function<void(const firebase::DocumentSnapshot&)> done)
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto path = storeRecordPath(m_storeId);
    if (!firestore || !path)
        return;
    // A failed read ends silently: the page keeps what it shows.
    firestore->getDocument(*path, this, [done = std::move(done)](firebase::Result<firebase::DocumentSnapshot> store) {
        if (store.ok())
            done(store.value());
    });
}

void StoreDetailsPageState::loadStoreRole()
{
    readStore([this](const firebase::DocumentSnapshot& store) {
        const bool admin = isAdminRole(store.value(QStringLiteral("role")));
        // Emitting only on a real change keeps adminChanged quiet when the record agrees with the
        // default false.
        if (admin == m_admin)
            return;
        m_admin = admin;
        emit adminChanged();
    });
}

void StoreDetailsPageState::follow()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto path = storeRecordPath(m_storeId);
    const auto staff = staffOfStore(m_storeId);
    if (!firestore || !path || !staff)
        return;
    // Each snapshot replaces name and address together and emits storeChanged once; an error is
    // logged and the last values stay.
    m_storeStream = firestore->listenToDocument(*path, [this](firebase::Result<firebase::DocumentSnapshot> store) {
        if (!store.ok()) {
            debugLine(QStringLiteral("STORE RECORD ERROR: ") + store.error().code);
            return;
        }
        m_storeName = fieldText(store.value(), "name");
        m_storeAddress = fieldText(store.value(), "address");
        emit storeChanged();
    });
    m_staffStream = firestore->listenToQuery(*staff, [this](firebase::Result<firebase::QuerySnapshot> result) {
        if (!result.ok()) {
            debugLine(QStringLiteral("STORE STAFF ERROR: ") + result.error().code);
            return;
        }
        // The model is given the whole query result each time, so the rows follow the query's
        // order.
        m_staffRows->apply(result.value());
    });
}

void StoreDetailsPageState::startEdit()
{
    readStore([this](const firebase::DocumentSnapshot& store) {
        // The dialog is filled from a fresh read, not from the followed values.
        emit editConfirmationRequested(fieldText(store, "name"), fieldText(store, "address"));
    });
}

void StoreDetailsPageState::editStore(const QString& name, const QString& address)
{
    AppServices::instance().backend().send(
        "edit_store",
        {{"uid", AppServices::instance().signedInUid().value_or(QString()).toStdString()},
         {"storeId", m_storeId.toStdString()},
         {"name", name.trimmed().toStdString()},
         {"address", address.trimmed().toStdString()}},
        this, [this](const BackendReply& reply) {
            // Only a 200 reply with success closes the dialog; any other outcome leaves it open
            // for another try and shows an error.
            if (reply.isDone(DoneTest::Status200AndSuccess)) {
                emit editDialogCloseRequested();
                return;
            }
            const QString refusal = refusalText(reply, QStringLiteral("Update failed"));
            // Only a backend refusal (an object reply) goes through exceptionText; transport and
            // decoding failures are shown as they are.
            tell(Notice::Error, reply.isObject() ? exceptionText(refusal) : refusal);
        });
}

void StoreDetailsPageState::deleteStore()
{
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        tell(Notice::Error, QStringLiteral("You are not logged in."));
        return;
    }
    AppServices::instance().backend().send(
        "request_delete_store_token", {{"uid", uid->toStdString()}, {"storeId", m_storeId.toStdString()}}, this,
        [this](const BackendReply& reply) {
            if (reply.isDone(DoneTest::Status200AndSuccess))
                emit tokenDialogRequested();
            else
                tell(Notice::Error, refusalText(reply, QStringLiteral("Could not send delete token")));
        });
}

bool StoreDetailsPageState::isCompleteToken(const QString& token)
{
    // Only the trimmed length counts: " 123456 " trims to six characters and passes, and any six
    // characters pass, digits or not.
    return token.trimmed().size() == 6;
}

void StoreDetailsPageState::confirmDeletion(const QString& token)
{
    const QString trimmed = token.trimmed();
    // A blank token is dropped without a notice; the six-character rule is isCompleteToken's, for
    // the dialog to apply.
    if (trimmed.isEmpty())
        return;
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        tell(Notice::Error, QStringLiteral("You are not logged in."));
        return;
    }
    AppServices::instance().backend().send(
        "confirm_delete_store",
        {{"uid", uid->toStdString()}, {"storeId", m_storeId.toStdString()}, {"token", trimmed.toStdString()}}, this,
        [this](const BackendReply& reply) {
            if (reply.isDone(DoneTest::Status200AndSuccess)) {
                // The backend's "message" is shown when it gives one, and the notice is told
                // before closeRequested is emitted.
                tell(Notice::Success, reply.textOr("message", QStringLiteral("Store deleted successfully.")));
                emit closeRequested();
            } else
                tell(Notice::Error, refusalText(reply, QStringLiteral("Store deletion failed")));
        });
}

void StoreDetailsPageState::openStaff(const QString& staffId)
{
    // The uid is read when the row is tapped; an empty string goes out when nobody is signed in.
    emit staffDetailsRequested(m_storeId, staffId, AppServices::instance().signedInUid().value_or(QString()));
}
