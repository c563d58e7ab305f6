/*
 * Runs the owner's add-staff form. It listens to the owner's stores, filters them by a search
 * field for the store picker, checks the form and sends createStaff to the backend. The store list
 * comes from a live Firestore query kept in m_ownerStores, and each snapshot replaces the stores
 * and reapplies the search. Search text reaches the shown list through a single-shot delay timer,
 * so filtering runs once typing pauses rather than on every keystroke.
 */
#include "add_staff_screen.h"
#include "exception_text.h"

#include "app_services.h"
#include "debug_output.h"
#include "store_picker.h"
#include "store_records.h"

#include <firebase/firestore.h>

AddStaffScreenState::AddStaffScreenState(QObject* parent) : FormState(parent)
{
    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(kSearchDelayMs);
    // Each setSearchText restarts this timer; only its timeout copies the typed text into the
    // applied search.
    connect(&m_searchDelay, &QTimer::timeout, this, &AddStaffScreenState::applySearch);
}

AddStaffScreenState::~AddStaffScreenState() = default;

void AddStaffScreenState::followOwnerStores()
{
    const auto owner = AppServices::instance().signedInUid();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Without a signed-in owner or Firestore, no listener starts and m_storesLoaded stays false.
    if (!owner || !firestore)
        return;
    m_ownerStores =
        firestore->listenToQuery(storesOfOwner(*owner), [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (!result.ok()) {
                debugLine(QStringLiteral("OWNER STORES ERROR: ") + result.error().code);
                return;
            }
            m_stores = storeEntries(result.value());
            m_storesLoaded = true;
            emit storesChanged();
            emit selectionChanged();
            // Re-filters with whatever text is typed now, so a snapshot that arrives during a
            // pending delay applies that text early.
            applySearch();
        });
}

QString AddStaffScreenState::selectedStoreName() const
{
    return storeEntryName(m_stores, m_selectedStoreId);
}

void AddStaffScreenState::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    m_searchDelay.start();
}

void AddStaffScreenState::applySearch()
{
    m_appliedSearch = m_searchText;
    m_shownStores = matchingStoreEntries(m_stores, m_appliedSearch);
    emit shownStoresChanged();
}

void AddStaffScreenState::openStorePicker()
{
    m_searchDelay.stop();
    // Opening the picker stops any pending delay and clears the search at once, so the full store
    // list shows immediately.
    m_searchText.clear();
    emit searchTextChanged();
    applySearch();
}

void AddStaffScreenState::chooseStore(const QString& storeId)
{
    if (m_selectedStoreId == storeId)
        return;
    m_selectedStoreId = storeId;
    emit selectionChanged();
}

QString AddStaffScreenState::checkForm() const
{
    const QString password = m_password.trimmed();
    // The order decides the message: missing fields, then length, then match. "12345" with a
    // different confirmation reports "Password too short".
    if (m_name.trimmed().isEmpty() || m_email.trimmed().isEmpty() || password.isEmpty() ||
        m_confirmPassword.trimmed().isEmpty() || m_selectedStoreId.isEmpty())
        return QStringLiteral("Fill all required fields");
    if (password.size() < 6)
        return QStringLiteral("Password too short");
    if (password != m_confirmPassword.trimmed())
        return QStringLiteral("Passwords do not match");
    return {};
}

void AddStaffScreenState::saveStaff()
{
    if (busy())
        return;
    // Form errors are shown in a dialog and nothing is sent.
    if (const QString failed = checkForm(); !failed.isEmpty()) {
        tellInDialog(Notice::Error, QStringLiteral("Error"), failed);
        return;
    }
    const auto owner = AppServices::instance().signedInUid();
    if (!owner) {
        tellInDialog(Notice::Error, QStringLiteral("Error"), exceptionText(QStringLiteral("You are not logged in.")));
        return;
    }
    // The role goes as stored, untrimmed, while name, email and password are trimmed; checkForm
    // checked the password in its trimmed form.
    AppServices::instance().backend().send("createStaff",
                                           {{"ownerUid", owner->toStdString()},
                                            {"storeId", m_selectedStoreId.toStdString()},
                                            {"name", m_name.trimmed().toStdString()},
                                            {"email", m_email.trimmed().toStdString()},
                                            {"password", m_password.trimmed().toStdString()},
                                            {"role", m_role.toStdString()}},
                                           this,
                                           onReply(
                                               [this](const BackendReply& reply) {
                                                   if (reply.isDone(DoneTest::Status200AndSuccess))
                                                       emit successDialogRequested();
                                                   else
                                                       tellInDialog(Notice::Error, QStringLiteral("Error"),
                                                                    createStaffFailure(reply));
                                               },
                                               {.busy = true}));
}

QString AddStaffScreenState::createStaffFailure(const BackendReply& reply)
{
    // No reply, or a body that is not JSON, uses the reply's own failure text. A non-200 JSON
    // reply shows its error field or a default, and a 200 without success gets a fixed text.
    if (!reply.arrived() || !reply.isJson())
        return reply.failureText();
    if (reply.status != 200)
        return exceptionText(reply.textOr("error", QStringLiteral("Failed to create staff")));
    return exceptionText(QStringLiteral("Staff creation failed"));
}
