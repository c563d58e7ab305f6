/*
 * Builds a local emulator-backed Firebase stack for counter tests, then seeds it with one staff
 * account, a store and purchases. start() must succeed before the other methods run. It checks the
 * environment, creates the app, auth and Firestore objects, installs them in AppServices and
 * creates a user under a random prefix. It then writes a store with that user as staff and signs
 * in. The later writes go through the emulator admin and reuse the prefix and uid, so their paths
 * stay apart from other runs.
 */
#include "counter_stack.h"

#include "app_services.h"
#include "app_settings.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// Used both to create the account in start() and to sign in, so the two must match.
const QString kPassword = QStringLiteral("counter-pass-1");

// Ten characters of the kind the service gives its purchase tokens.
QString newToken()
{
    // 32 characters, so each bounded() draw gives an index in 0..31.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString token;
    for (int i = 0; i < 10; ++i)
        token.append(alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))]);
    return token;
}

} // namespace

bool CounterStack::start()
{
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    if (!endpoints || !m_cloud.isValid()) {
        m_error = QStringLiteral("the local stack's environment is not set");
        return false;
    }
    m_admin = std::make_unique<EmulatorAdmin>(*endpoints);
    m_app = std::make_unique<firebase::FirebaseApp>(&m_network, *endpoints);
    if (!m_app->initializeApp({"counter-test-key", "1:1:web:1", "1", kProject, {}, {}, {}}).ok()) {
        m_error = QStringLiteral("Firebase did not initialise");
        return false;
    }
    m_auth = std::make_unique<firebase::Auth>(m_app.get());
    m_firestore = std::make_unique<firebase::Firestore>(m_app.get(), m_auth.get());

    // An empty JSON gives the defaults, and applyEnvironment() then overrides them.
    AppSettings settings = AppSettings::fromJson({});
    settings.applyEnvironment();
    AppServices::install(std::make_unique<AppServices>(settings, m_auth.get(), m_firestore.get()));

    // The first 10 hex digits of a 32-digit UUID, so users and documents from separate runs don't
    // collide in a shared emulator.
    m_prefix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_email = QStringLiteral("counter-%1@test.brevlo").arg(m_prefix);
    m_uid = m_admin->createUser(m_email, kPassword);
    if (m_uid.isEmpty()) {
        m_error = QStringLiteral("the staff member's account could not be created");
        return false;
    }
    // The store is written after the user exists, because its staff document is keyed by m_uid.
    m_storeId = newStore(QStringLiteral("Counter Test Store"));
    if (m_storeId.isEmpty() || !signIn()) {
        m_error = QStringLiteral("the store could not be written or the staff member signed in");
        return false;
    }
    return true;
}

QString CounterStack::newStore(const QString& name)
{
    // This count is shared by all instances, so store ids stay distinct within one process; the
    // second call gives store-<prefix>-2.
    static int stores = 0;
    const QString storeId = QStringLiteral("store-%1-%2").arg(m_prefix).arg(++stores);
    // The && short-circuits, so the staff document is written only if the store document was
    // written.
    const bool written =
        writeDocument("stores/" + storeId, {{"name", name}, {"ownerId", "owner-" + m_prefix}}) &&
        writeDocument(QStringLiteral("stores/%1/staff/%2").arg(storeId, m_uid),
                      {{"uid", m_uid}, {"name", "Amaka Obi"}, {"email", m_email}, {"role", "staff"}, {"online", true}});
    return written ? storeId : QString();
}

bool CounterStack::signIn()
{
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    m_auth->signInWithEmailAndPassword(m_email, kPassword, nullptr, [&](firebase::Result<firebase::User> user) {
        ok = user.ok();
        done = true;
        loop.quit();
    });
    // The callback may already have run; entering exec() after its quit() would block.
    if (!done)
        loop.exec();
    return ok;
}

bool CounterStack::writeDocument(const QString& path, const QVariantMap& fields)
{
    return m_admin->writeFields(kProject, path, fields);
}

QString CounterStack::addPurchase(const QVariantList& items)
{
    const QString token = newToken();
    // Two-argument arg fills %1 and %2, then %3 takes the count; the third purchase is
    // stores/<storeId>/purchases/purchase-<prefix>-3.
    const QString path =
        QStringLiteral("stores/%1/purchases/purchase-%2-%3").arg(m_storeId, m_prefix).arg(++m_purchases);
    const bool written = writeDocument(path, {{"token", token},
                                              {"reference", "REF-" + token},
                                              {"status", "paid"},
                                              {"amount", qint64(5000)},
                                              {"items", items}});
    // Returns an empty string when the write fails.
    return written ? token : QString();
}

QVariantMap CounterStack::item(const QString& name, const QString& barcode, qint64 qty)
{
    // Price is fixed at 100; the purchase amount stays 5000 whatever the items are.
    return {{"name", name}, {"barcode", barcode}, {"qty", qty}, {"price", qint64(100)}};
}
