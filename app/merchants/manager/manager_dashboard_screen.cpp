/*
 * Drives the manager console screen. Two live listeners follow the manager's own staff record for
 * the name and the store's staff list for the cards, while rebuild does the one-shot figures read.
 * Each rebuild raises revision, which cards are bound to for rereading, and starts a new numbered
 * round so that only the latest figures are shown. start opens both listeners and then builds
 * once; later staff list changes trigger rebuilds themselves. An unlock goes through a
 * confirmation signal, then a backend request whose reply is shown as a notice and followed by
 * another rebuild.
 */
#include "manager_dashboard_screen.h"

#include "app_services.h"
#include "json_text.h"
#include "manager_console_reads.h"
#include "naira_format.h"
#include "store_records.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

namespace {

// Empty when there is no auth service or nobody is signed in.
std::optional<QString> signedInUid()
{
    firebase::Auth* auth = AppServices::instance().auth();
    const auto user = auth ? auth->currentUser() : std::nullopt;
    return user ? std::optional<QString>(user->uid) : std::nullopt;
}

} // namespace

ManagerDashboardScreenState::ManagerDashboardScreenState(QObject* parent)
    : StoreBoundState(parent)
    , m_staffRecords(new LiveListModel(
          {QStringLiteral("uid"), QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("role")},
          &firebase::DocumentSnapshot::data, this))
{
    // staffLoaded reads the model's loaded flag, so its notification follows that flag.
    connect(m_staffRecords, &LiveListModel::loadedChanged, this, &ManagerDashboardScreenState::staffChanged);
}

ManagerDashboardScreenState::~ManagerDashboardScreenState() = default;

void ManagerDashboardScreenState::start()
{
    followManager();
    followStaff();
    rebuild();
}

QString ManagerDashboardScreenState::salesText() const
{
    return groupedAmount(m_figures.sales, 0);
}

QString ManagerDashboardScreenState::managerInitial() const
{
    return m_managerName.isEmpty() ? QStringLiteral("?") : m_managerName.left(1).toUpper();
}

void ManagerDashboardScreenState::rebuild()
{
    ++m_revision;
    emit revisionChanged();
    m_figuresLoading = true;
    emit figuresChanged();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Each call numbers its own round. A reply from an older round, for example round 3 arriving
    // after round 4 began, is dropped, so a slow earlier read can't overwrite newer figures or
    // clear the loading flag too early.
    const quint64 round = ++m_figuresRound;
    auto show = [this, round](StoreFigures figures) {
        if (round != m_figuresRound)
            return;
        m_figures = figures;
        m_figuresLoading = false;
        emit figuresChanged();
    };
    // Without Firestore the screen settles on zeros instead of loading forever.
    if (!firestore) {
        show(StoreFigures{});
        return;
    }
    getDashboardStats(*firestore, storeId(), this, show);
}

void ManagerDashboardScreenState::followManager()
{
    const auto uid = signedInUid();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto path = uid ? staffRecordPath(storeId(), *uid) : std::nullopt;
    // No signed-in user or no usable staff path leaves the name at "Manager".
    if (!firestore || !path)
        return;
    m_manager = firestore->listenToDocument(*path, [this](firebase::Result<firebase::DocumentSnapshot> record) {
        // A failed update keeps the last name shown, and a name that is missing or not text shows
        // as "Manager".
        if (!record.ok())
            return;
        m_managerName = variantAsText(record.value().value(QStringLiteral("name"))).value_or(QStringLiteral("Manager"));
        emit managerChanged();
    });
}

void ManagerDashboardScreenState::followStaff()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto query = staffOfStore(storeId());
    if (!firestore || !query)
        return;
    m_staff = firestore->listenToQuery(*query, [this](firebase::Result<firebase::QuerySnapshot> result) {
        // Until a first list arrives, also after a failure, the section keeps its spinner.
        if (!result.ok())
            return;
        const bool first = !m_staffRecords->loaded();
        m_staffRecords->apply(result.value());
        // A changed list rebuilds the console; the first one arrives with the first build.
        if (!first)
            rebuild();
    });
}

void ManagerDashboardScreenState::unlockDevice(const QVariantMap& cardData)
{
    const QString email =
        variantAsText(cardData.value(QStringLiteral("email"))).value_or(QStringLiteral("(no e-mail)"));
    // The card data rides along with the signal so the confirmation can hand it back to
    // confirmUnlock unchanged; a missing e-mail changes only the message.
    emit unlockConfirmationRequested(QStringLiteral("Are you sure you want to unlock this staff device?\n\n") + email,
                                     cardData);
}

void ManagerDashboardScreenState::confirmUnlock(const QVariantMap& cardData)
{
    rebuild();
    const auto requester = signedInUid();
    if (!requester) {
        tell(Notice::Error, QStringLiteral("Error: Exception: No user is signed in"));
        rebuild();
        return;
    }
    // Missing uid or email fields are sent as empty strings rather than left out.
    const ActionValues values{
        {"requesterUid", requester->toStdString()},
        {"uid", variantAsText(cardData.value(QStringLiteral("uid"))).value_or(QString()).toStdString()},
        {"storeId", storeId().toStdString()},
        {"email", variantAsText(cardData.value(QStringLiteral("email"))).value_or(QString()).toStdString()}};
    AppServices::instance().backend().send("unlock_device", values, this,
                                           [this](const BackendReply& reply) { unlockReplied(reply); });
}

void ManagerDashboardScreenState::unlockReplied(const BackendReply& reply)
{
    // Checks run in this order: no usable reply, then success, then a null "error", then an
    // "error" that is not text. Only a text "error" is shown as it stands.
    if (!reply.arrived() || !reply.isObject())
        tell(Notice::Error, QStringLiteral("Error: ") + reply.failureText());
    else if (reply.success())
        tell(Notice::Success, QStringLiteral("Device unlocked successfully"));
    else if (reply.value("error").is_null())
        tell(Notice::Error, QStringLiteral("Failed to unlock device"));
    else if (!reply.hasText("error"))
        tell(Notice::Error, QStringLiteral("Error: TypeError: the reply's \"error\" is not a text"));
    else
        tell(Notice::Error, reply.text("error"));
    // Every reply, success or not, rebuilds so that the cards reread their device state.
    rebuild();
}

void ManagerDashboardScreenState::logout()
{
    // Sign-in is requested even when there is no auth service to sign out of.
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    emit signInRequested();
}
