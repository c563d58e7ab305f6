/*
 * Runs the store owner's dashboard screen. Two live listeners follow the owner's admin store
 * record and the owner's stores; the products count and the staff of all stores are read once per
 * rebuild, which listener updates, store id changes, list mode and navigation choices and
 * returning to the screen all trigger. Rebuilds are merged into one event-loop pass, and each
 * one-shot read carries a sequence number so only the newest result is shown. The rest turns
 * controls into signals for the screen and backend requests for push notifications and account
 * deletion.
 */
#include "merchant_dashboard.h"
#include "exception_text.h"

#include "all_staff_read.h"
#include "app_services.h"
#include "backend_reply.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "json_text.h"
#include "owner_console_lists.h"
#include "owner_requests.h"
#include "store_records.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

#include <QDateTime>
#include <QTimer>

namespace {

const QString kStores = QStringLiteral("stores");
const QString kStaff = QStringLiteral("staff");

} // namespace

// The uid is captured once here; followStores and the Analytics tile use it, while followOwner and
// readAllStaff ask for the signed-in uid at the moment they run.
MerchantDashboardState::MerchantDashboardState(QObject* parent)
    : StoreBoundState(parent)
    , m_startUid(AppServices::instance().signedInUid().value_or(QString()))
    , m_stores(
          new LiveListModel({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("address")}, storeRow, this))
    , m_storeSearch(new LiveListFilter(m_stores, storePassesSearch, this))
    , m_staff(new LiveListModel({QStringLiteral("uid"), QStringLiteral("name"), QStringLiteral("email"),
                                 QStringLiteral("storeId"), QStringLiteral("storeName")},
                                &firebase::DocumentSnapshot::data, this))
    , m_staffSearch(new LiveListFilter(m_staff, staffPassesSearch, this))
{
    connect(m_stores, &LiveListModel::countChanged, this, &MerchantDashboardState::storesChanged);
    connect(m_stores, &LiveListModel::loadedChanged, this, &MerchantDashboardState::storesChanged);
    // A new store id changes which store's products the count reads.
    connect(this, &StoreBoundState::storeIdChanged, this, &MerchantDashboardState::rebuild);
}

MerchantDashboardState::~MerchantDashboardState() = default;

void MerchantDashboardState::start()
{
    // The listeners are registered before the first rebuild; their updates call rebuild again, and
    // the scheduling flag merges those calls with this one while it is still pending.
    followOwner();
    followStores();
    rebuild();
}

// ---- The owner's own store record ----

void MerchantDashboardState::followOwner()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto uid = AppServices::instance().signedInUid();
    // Without Firestore or a signed-in user the owner record is never followed, and the header
    // texts keep their fallbacks.
    if (!firestore || !uid)
        return;
    m_ownerListener =
        firestore->listenToQuery(adminStoreOf(*uid), [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (!result.ok()) {
                debugLine(QStringLiteral("OWNER RECORD ERROR: ") + firebaseErrorText(result.error()));
                // A failed read and a query with no match both leave the owner empty, so title
                // shows "Store" and initials "?".
                m_owner.reset();
            } else if (result.value().documents.isEmpty()) {
                m_owner.reset();
            } else {
                // When several records match, the first in query order is used.
                m_owner = result.value().documents.first();
            }
            emit ownerChanged();
            rebuild();
        });
}

QString MerchantDashboardState::title() const
{
    const auto name = m_owner ? variantAsText(m_owner->value(QStringLiteral("storeName"))) : std::nullopt;
    return name.value_or(QStringLiteral("Store"));
}

QString MerchantDashboardState::headerStoreName() const
{
    const auto name = m_owner ? variantAsText(m_owner->value(QStringLiteral("storeName"))) : std::nullopt;
    return name.value_or(QStringLiteral("My Store"));
}

QString MerchantDashboardState::ownerName() const
{
    const auto name = m_owner ? variantAsText(m_owner->value(QStringLiteral("name"))) : std::nullopt;
    return name.value_or(QString());
}

QString MerchantDashboardState::initials() const
{
    const auto name = m_owner ? variantAsText(m_owner->value(QStringLiteral("storeName"))) : std::nullopt;
    return getInitials(name.value_or(QString()));
}

// ---- The owner's stores ----

void MerchantDashboardState::followStores()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Uses the uid captured at construction, not the one signed in now.
    if (!firestore || m_startUid.isEmpty())
        return;
    m_storesListener =
        firestore->listenToQuery(storesOfOwner(m_startUid), [this](firebase::Result<firebase::QuerySnapshot> result) {
            // A failed stream keeps what it showed last: the figure at 0 and the list waiting, at first.
            if (!result.ok()) {
                debugLine(QStringLiteral("STORES ERROR: ") + firebaseErrorText(result.error()));
                return;
            }
            m_stores->apply(result.value());
            rebuild();
        });
}

// ---- Figures read once per build ----

void MerchantDashboardState::rebuild()
{
    // Before start this does nothing; while a pass is scheduled further calls are merged, so three
    // triggers in one event-loop turn give one read of each figure.
    if (!started() || m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the reads, so a rebuild triggered during them schedules a
        // fresh pass.
        m_rebuildScheduled = false;
        readProductsCount();
        readAllStaff();
    });
}

void MerchantDashboardState::readProductsCount()
{
    // Each read takes a new number and show drops any result that is not from the newest read: if
    // reads 1 and 2 are in flight and 1 answers last, its count is ignored.
    const quint64 read = ++m_productsRead;
    const auto show = [this, read](const QString& text) {
        // An unchanged text is not set again, so no change signal fires for it.
        if (read != m_productsRead || text == m_productsText)
            return;
        m_productsText = text;
        emit productsTextChanged();
    };
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!firestore) {
        // Without Firestore the figure shows "0".
        show(QStringLiteral("0"));
        return;
    }
    // Counted by the service: the products themselves are not downloaded.
    firestore->countDocuments(productsOfStore(storeId()), this, [show](firebase::Result<qint64> result) {
        if (!result.ok())
            debugLine(QStringLiteral("PRODUCTS COUNT ERROR: ") + firebaseErrorText(result.error()));
        // A failed count shows "0", the same as a store with no products.
        show(result.ok() ? QString::number(result.value()) : QStringLiteral("0"));
    });
}

void MerchantDashboardState::readAllStaff()
{
    const quint64 read = ++m_staffRead;
    const auto finish = [this, read](firebase::Result<QList<firebase::DocumentSnapshot>> result) {
        // Same rule as the products count: only the newest staff read may change the list.
        if (read != m_staffRead)
            return;
        // Read again at every build: only the entries that differ from the last read change.
        if (result.ok()) {
            m_staffProblem.reset();
            m_staff->setRows(result.value());
        } else {
            // A failure empties the list and sets the problem, so staffCountText shows "0" and
            // staffLoading turns false.
            m_staffProblem = firebaseErrorText(result.error());
            m_staff->clear();
        }
        emit staffChanged();
    };
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto uid = AppServices::instance().signedInUid();
    if (!firestore || !uid) {
        // No signed-in user is reported as an error with an empty code, through the same path as a
        // failed read.
        finish(firebase::Error{QString(), exceptionText(QStringLiteral("No signed-in user"))});
        return;
    }
    // this is the context, so finish is not called once the screen state is gone.
    AllStaffRead::run(firestore, *uid, this, finish);
}

QString MerchantDashboardState::staffCountText() const
{
    // "..." shows only while the list is neither loaded nor failed.
    if (m_staff->loaded())
        return QString::number(m_staff->count());
    return m_staffProblem ? QStringLiteral("0") : QStringLiteral("...");
}

// ---- Controls ----

void MerchantDashboardState::searchEdited(const QString& text)
{
    // The search is kept lower-cased, which the pass-search tests expect: "Bob" and "bob" are the
    // same search and the second emits nothing.
    const QString lowered = text.toLower();
    if (lowered == m_searchText)
        return;
    m_searchText = lowered;
    // The search filters what is loaded: a keystroke reads nothing.
    m_storeSearch->setSearchText(lowered);
    m_staffSearch->setSearchText(lowered);
    emit searchTextChanged();
}

void MerchantDashboardState::selectListMode(const QString& mode)
{
    // Any other mode is ignored outright, without a rebuild.
    if (mode != kStores && mode != kStaff)
        return;
    if (mode != m_listMode) {
        m_listMode = mode;
        emit listModeChanged();
    }
    // The figures are read again even when the mode is unchanged, so choosing the current mode
    // refreshes them.
    rebuild();
}

void MerchantDashboardState::selectNavigation(int index)
{
    // Only indexes 0 to 2 are accepted; others are ignored without a rebuild.
    if (index < 0 || index > 2)
        return;
    if (index != m_navigationIndex) {
        m_navigationIndex = index;
        emit selectedNavigationIndexChanged();
    }
    rebuild();
    // Push and Support still raise their sheet when already selected.
    if (index == 1)
        emit pushSheetRequested();
    else if (index == 2)
        emit customerCareRequested();
}

void MerchantDashboardState::returnedTo()
{
    if (m_navigationIndex != 0) {
        m_navigationIndex = 0;
        emit selectedNavigationIndexChanged();
    }
    rebuild();
}

void MerchantDashboardState::openTile(const QString& tile)
{
    // Unknown labels do nothing; only Products passes the store id and only Analytics the owner
    // uid taken at construction.
    if (tile == QLatin1String("Create Store"))
        emit screenRequested(QStringLiteral("CreateStoreScreen"), {});
    else if (tile == QLatin1String("Products"))
        emit screenRequested(QStringLiteral("StoreProductsScreen"), {{QStringLiteral("storeId"), storeId()}});
    else if (tile == QLatin1String("Add Staff"))
        emit screenRequested(QStringLiteral("AddStaffScreen"), {});
    else if (tile == QLatin1String("Add Product"))
        emit screenRequested(QStringLiteral("AddEditProductScreen"), {});
    else if (tile == QLatin1String("Analytics"))
        emit screenRequested(QStringLiteral("StoreAnalyticsScreen"), {{QStringLiteral("ownerId"), m_startUid}});
}

void MerchantDashboardState::openStore(const QString& storeId)
{
    emit screenRequested(QStringLiteral("StoreDetailsPage"), {{QStringLiteral("storeId"), storeId}});
}

void MerchantDashboardState::logout()
{
    // Sign-in is requested even when no auth service is available to sign out.
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    emit signInRequested();
}

// ---- Push notification request ----

QString MerchantDashboardState::pushSheetProblem(const QString& title, const QString& body) const
{
    // An empty text means the texts may be sent.
    return pushRequestProblem(title, body).value_or(QString());
}

void MerchantDashboardState::sendPushNotification(const QString& title, const QString& body)
{
    AppServices::instance().backend().send(
        "send_push", {{"title", title.trimmed().toStdString()}, {"body", body.trimmed().toStdString()}}, this,
        [this](const BackendReply& reply) { pushReplied(reply); });
}

void MerchantDashboardState::pushReplied(const BackendReply& reply)
{
    // No reply or a reply that is not an object shows failureText in an error dialog.
    if (!reply.arrived() || !reply.isObject()) {
        tellInDialog(Notice::Error, QStringLiteral("Server Error"), reply.failureText(), QStringLiteral("Close"));
        return;
    }
    // Success needs both status 200 and the success flag; anything else shows the reply's error
    // message.
    if (reply.status == 200 && reply.success()) {
        tellInDialog(Notice::Success, QStringLiteral("Request Submitted"),
                     QStringLiteral("Your notification has been submitted successfully.\n\n"
                                    "If approved, it will be sent within the next 5 minutes."),
                     QStringLiteral("OK"));
        return;
    }
    // When messageText yields nothing for the error field, the fallback text is shown.
    const auto error = messageText(reply.value("error"));
    tellInDialog(Notice::Error, QStringLiteral("Failed"), error.value_or(QStringLiteral("Unknown error occurred.")),
                 QStringLiteral("Close"));
}

// ---- Customer support ----

QString MerchantDashboardState::supportEmail() const
{
    return AppServices::instance().settings().supportEmail;
}

void MerchantDashboardState::openSuggestionBox()
{
    emit screenRequested(QStringLiteral("SuggestionBoxScreen"), {});
}

void MerchantDashboardState::openChatSupport()
{
    firebase::Auth* auth = AppServices::instance().auth();
    const auto user = auth ? auth->currentUser() : std::nullopt;
    // With no auth service or no signed-in user, chat support is not opened.
    if (!user)
        return;
    // The current time in milliseconds goes in as v, so each opening gets a different address.
    const QString address = chatSupportAddress(AppServices::instance().settings().chatSupportUrl, user->email,
                                               QDateTime::currentMSecsSinceEpoch());
    emit screenRequested(QStringLiteral("WebViewScreen"), {{QStringLiteral("pageAddress"), address},
                                                           {QStringLiteral("title"), QStringLiteral("Chat Support")}});
}

// ---- Account deletion ----

void MerchantDashboardState::deleteAccountChosen()
{
    // With nobody signed in, the deletion flow does not start.
    if (const auto uid = AppServices::instance().signedInUid())
        emit deleteConfirmationRequested(*uid);
}

void MerchantDashboardState::requestDeleteOtp(const QString& uid)
{
    AppServices::instance().backend().send("request_delete_account", {{"uid", uid.toStdString()}}, this,
                                           [this, uid](const BackendReply& reply) {
                                               // Whatever the reply says, the owner may type the mailed code.
                                               if (reply.arrived())
                                                   emit otpRequested(uid);
                                           });
}

void MerchantDashboardState::confirmDeleteAccount(const QString& uid, const QString& code)
{
    AppServices::instance().backend().send("delete_account",
                                           {{"uid", uid.toStdString()}, {"token", code.trimmed().toStdString()}}, this,
                                           [this](const BackendReply& reply) { deletionReplied(reply); });
}

void MerchantDashboardState::deletionReplied(const BackendReply& reply)
{
    // A missing or malformed reply keeps the code dialog open with its failure text.
    if (!reply.arrived() || !reply.isObject()) {
        emit codeRefusalRequested(reply.failureText());
        return;
    }
    if (reply.status == 200 && reply.success()) {
        // The user is signed out only once deletion succeeded, and before the deleted dialog is
        // requested.
        if (firebase::Auth* auth = AppServices::instance().auth())
            auth->signOut();
        emit accountDeletedDialogRequested();
        return;
    }
    const auto& error = reply.value("error");
    // A null error gives "Failed", a text error is shown as sent, and any other type gives a
    // generic exception text.
    if (error.is_null())
        emit codeRefusalRequested(QStringLiteral("Failed"));
    else if (error.is_string())
        emit codeRefusalRequested(reply.text("error"));
    else
        emit codeRefusalRequested(exceptionText(QStringLiteral("the reply's error is not a text")));
}
