/*
 * Sets up a fresh owner in the local emulator stack and starts the module with that owner signed
 * in. start() must run first: it creates the admin client, the run suffix that makes ids and
 * e-mail addresses unique, the owner's sign-in account and merchant user record, and then the
 * harness. The other methods write stores and staff as the backend would, read documents back in
 * the REST API's typed form, and sign users in. canSignIn signs the owner in again after each
 * trial.
 */
#include "owner_stage.h"

#include "module_session.h"

#include <QJsonArray>
#include <QTest>
#include <QUuid>

bool OwnerStage::start()
{
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    // m_cloud gets its address from the environment when the object is built; without it, or
    // without the emulator endpoints, nothing is set up.
    if (!endpoints || !m_cloud.isValid()) {
        m_error = QStringLiteral("the local stack's environment is not set");
        return false;
    }
    m_admin = std::make_unique<EmulatorAdmin>(*endpoints);
    // Ten hex digits of a fresh UUID become the suffix that id() and email() append, so each run
    // has its own accounts and documents.
    m_run = QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_ownerUid = m_admin->createUser(email(QStringLiteral("owner")), QString::fromLatin1(kPassword));
    // The owner's merchant user record has role owner and points at id("hq"), the store the tests
    // add under the label hq.
    if (m_ownerUid.isEmpty() || !m_admin->writeFields(kProject, "merchant_users/" + m_ownerUid,
                                                      {{"uid", m_ownerUid},
                                                       {"role", "owner"},
                                                       {"email", email(QStringLiteral("owner"))},
                                                       {"storeId", id(QStringLiteral("hq"))}})) {
        m_error = QStringLiteral("the owner could not be created");
        return false;
    }
    m_harness = std::make_unique<ModuleHarness>();
    if (!m_harness->start()) {
        m_error = QStringLiteral("the module did not start");
        return false;
    }
    if (!signInOwner()) {
        m_error = QStringLiteral("the owner could not sign in");
        return false;
    }
    return true;
}

QString OwnerStage::addStore(const QString& label, const QVariantMap& fields)
{
    QVariantMap record = fields;
    // It is inserted after the caller's fields, so ownerId always names this run's owner.
    record.insert(QStringLiteral("ownerId"), m_ownerUid);
    const QString storeId = id(label);
    return m_admin->writeFields(kProject, "stores/" + storeId, record) ? storeId : QString();
}

QString OwnerStage::addStaff(const QString& storeId, const QString& label, const QVariantMap& staffFields,
                             const std::optional<QVariantMap>& userFields)
{
    // Every staff account gets kPassword, which is the password canSignIn is tried with.
    QString uid = m_admin->createUser(email(label), QString::fromLatin1(kPassword));
    if (uid.isEmpty())
        return {};
    QVariantMap staff = staffFields;
    staff.insert(QStringLiteral("uid"), uid);
    if (!m_admin->writeFields(kProject, QStringLiteral("stores/%1/staff/%2").arg(storeId, uid), staff))
        return {};
    // Without userFields no merchant user record is written; uid and storeId are set over any
    // values given for them.
    if (userFields) {
        QVariantMap user = *userFields;
        user.insert(QStringLiteral("uid"), uid);
        user.insert(QStringLiteral("storeId"), storeId);
        if (!m_admin->writeFields(kProject, "merchant_users/" + uid, user))
            return {};
    }
    return uid;
}

QJsonObject OwnerStage::stored(const QString& path)
{
    return m_admin->documentAsStored(kProject, path).value(QStringLiteral("fields")).toObject();
}

bool OwnerStage::exists(const QString& path)
{
    // Only an existing document's reply carries a name.
    return m_admin->documentAsStored(kProject, path).contains(QStringLiteral("name"));
}

QString OwnerStage::staffUidByEmail(const QString& storeId, const QString& email)
{
    // The collection's address lists its documents.
    const QJsonArray staff = m_admin->documentAsStored(kProject, QStringLiteral("stores/%1/staff").arg(storeId))
                                 .value("documents")
                                 .toArray();
    for (const QJsonValue member : staff) {
        if (storedText(member["fields"].toObject(), QStringLiteral("email")) == email)
            return member["name"].toString().section(u'/', -1);
    }
    return {};
}

bool OwnerStage::signIn(const QString& email, const QString& password)
{
    return signInModuleUser(email, password);
}

void OwnerStage::type(const QString& text)
{
    for (const QChar character : text)
        QTest::keyClick(m_harness->window(), character.toLatin1());
}

bool OwnerStage::signInOwner()
{
    return signIn(email(QStringLiteral("owner")), QString::fromLatin1(kPassword));
}

bool OwnerStage::canSignIn(const QString& email, const QString& password)
{
    // The owner is signed in again whatever the trial gave, and that sign-in's result is not
    // checked.
    const bool signedIn = signIn(email, password);
    signInOwner();
    return signedIn;
}

QString storedText(const QJsonObject& fields, const QString& name)
{
    // The REST form wraps each string field in an object under stringValue.
    return fields.value(name).toObject().value(QStringLiteral("stringValue")).toString();
}
