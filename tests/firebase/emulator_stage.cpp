/*
 * Stages the local emulators for a suite. start() reads their endpoints from the environment and
 * builds the admin. createUser() and allowOwnPrivateDocumentOnly() use that admin, so they need a
 * successful start() first. createUser() records each uid it makes so that cleanup() can delete it
 * again.
 */
#include "emulator_stage.h"

bool EmulatorStage::start()
{
    m_endpoints = EmulatorAdmin::endpointsFromEnvironment();
    if (!m_endpoints)
        return false;
    m_admin = std::make_unique<EmulatorAdmin>(*m_endpoints);
    return true;
}

void EmulatorStage::cleanup()
{
    // Without a successful start() there is no admin and no user to delete.
    if (!m_admin)
        return;
    for (const QString& uid : std::as_const(m_createdUids))
        m_admin->deleteUser(uid);
    m_createdUids.clear();
}

QString EmulatorStage::createUser(const QString& email)
{
    QString uid = m_admin->createUser(email, QString::fromLatin1(kPassword));
    if (!uid.isEmpty())
        m_createdUids << uid;
    return uid;
}

bool EmulatorStage::allowOwnPrivateDocumentOnly(const QString& projectId)
{
    return m_admin->setFirestoreRules(projectId, QStringLiteral(R"(rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    match /private/{uid} {
      allow read: if request.auth != null && request.auth.uid == uid;
    }
  }
})"));
}
