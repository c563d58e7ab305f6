/*
 * Test support for driving the running module as the demo owner. FakeFilePicker records each
 * request and answers with the path the test preset, on the next event-loop turn.
 * OwnerSession::start checks the local cloud, loads the demo data, starts the harness, hands the
 * fake picker to installFilePicker and signs the owner in; resetData reloads the data and signs in
 * again between tests. The UI helpers act on the harness's window as a user would (scrolling,
 * clicking, typing), while product, store and productCount read the cloud's stored documents
 * directly, keeping only the owner's.
 */
#include "owner_session.h"

#include "file_picker.h"
#include "module_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

void FakeFilePicker::openFile(const file_selection::OpenRequest& request, file_selection::Picked done)
{
    requests.append(request);
    // The answer is captured when openFile is called, so changing answer afterwards does not alter
    // a pending reply; the zero-delay timer keeps the callback from running inside openFile, and
    // it is dropped if the picker is destroyed first.
    QTimer::singleShot(0, this, [done = std::move(done), path = answer] { done(path); });
}

bool OwnerSession::loadDemoData()
{
    QFile demo(QStringLiteral(BREVLO_DEMO_DATA));
    // && stops at the first failure; scripts and recorded requests are cleared after loading, so
    // each test starts with no scripted replies and an empty request log.
    return demo.open(QIODevice::ReadOnly) && m_cloud.loadDemo(demo.readAll()) && m_cloud.clearScripts() &&
           m_cloud.clearRequests();
}

bool OwnerSession::resetData()
{
    // The accounts are made anew: the module's ID token is the old account's.
    return loadDemoData() && signInModuleUser(QString::fromLatin1(kOwnerEmail), QString::fromLatin1(kOwnerPassword));
}

bool OwnerSession::start()
{
    // Short-circuits in this order: no data is loaded when the cloud is unusable, and the module
    // is not started when loading fails.
    if (!m_cloud.isValid() || !loadDemoData() || !m_harness.start())
        return false;
    installFilePicker(&m_picker);
    const bool signedIn = m_harness.signIn(QString::fromLatin1(kOwnerEmail), QString::fromLatin1(kOwnerPassword),
                                           QStringLiteral("MerchantDashboard"));
    // On failure it logs the screen reached and its visible texts joined by '|', to show where
    // sign-in stopped.
    if (!signedIn)
        qWarning("sign-in stopped at %s: %s", qPrintable(m_harness.currentScreenName()),
                 qPrintable(ModuleHarness::visibleTexts(m_harness.currentScreen()).join(u'|')));
    return signedIn;
}

bool OwnerSession::showOnly(const QString& screen)
{
    // A message left from the last test would cover what lies beneath it.
    for (QObject* bar : m_harness.window()->contentItem()->findChildren<QObject*>(QStringLiteral("noticeSnackBar")))
        QMetaObject::invokeMethod(bar, "close");
    m_harness.showOnly(screen);
    // The screens replaced go, with any dialog they left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each wait allows up to 10 s; the navigation wait runs only once the screen name matches.
    return QTest::qWaitFor([&] { return m_harness.currentScreenName() == screen; }, 10000) &&
           QTest::qWaitFor([this] { return m_harness.navigationSettled(); }, 10000);
}

bool OwnerSession::isShown(const QString& objectName) const
{
    QQuickItem* found = item(objectName);
    return found && found->isVisible();
}

void OwnerSession::click(QQuickItem* target)
{
    if (!target)
        return m_harness.click(nullptr); // fails the test rather than the run
    // Walks up to the nearest Flickable ancestor and scrolls only that one.
    for (QQuickItem* parent = target->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        QQuickItem* content = parent->property("contentItem").value<QQuickItem*>();
        const qreal top = target->mapToItem(content, QPointF()).y();
        const qreal room = parent->property("contentHeight").toReal() - parent->height();
        // Puts the target a third of the way down the view, clamped to the scrollable range: with
        // height 600, contentHeight 2000 and top 1500, contentY is 1300; with top 100 it clamps to
        // 0; content shorter than the view gives a negative room, so contentY stays 0.
        parent->setProperty("contentY", std::clamp(top - parent->height() / 3, 0.0, std::max(room, 0.0)));
        break;
    }
    m_harness.click(target);
}

void OwnerSession::clearField(const QString& objectName)
{
    item(objectName)->forceActiveFocus();
    QTest::keyClick(m_harness.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_harness.window(), Qt::Key_Backspace);
}

void OwnerSession::typeText(const QString& text)
{
    // One key click per character, using its Latin-1 code.
    for (const QChar character : text)
        QTest::keyClick(m_harness.window(), character.toLatin1());
}

namespace {

void visibleTextsNamed(QQuickItem* item, const QString& name, QStringList& texts)
{
    // An invisible item hides its whole subtree, so texts under it are never collected.
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        texts.append(item->property("text").toString());
    for (QQuickItem* child : item->childItems())
        visibleTextsNamed(child, name, texts);
}

} // namespace

// Each screen has its own bar; a closing form hands its message to one of the window's own.
QString OwnerSession::snackBarText() const
{
    QStringList texts;
    visibleTextsNamed(m_harness.window()->contentItem(), QStringLiteral("snackBarText"), texts);
    // Depth-first tree order, so the last visible match wins; an empty string when none is shown.
    return texts.isEmpty() ? QString() : texts.last();
}

QJsonObject OwnerSession::documentNamed(const QString& collection, const QString& name)
{
    for (const QJsonValue document : m_cloud.documents(collection)) {
        const QJsonObject fields = document[QStringLiteral("fields")].toObject();
        // Only the owner's documents count; the first match is returned, with the document id
        // added to its fields.
        if (fields[QStringLiteral("ownerId")] == kOwnerUid && fields[QStringLiteral("name")] == name) {
            QJsonObject found = fields;
            found.insert(QStringLiteral("id"), document[QStringLiteral("id")]);
            return found;
        }
    }
    return {};
}

QJsonObject OwnerSession::product(const QString& name)
{
    return documentNamed(QStringLiteral("products"), name);
}

QJsonObject OwnerSession::store(const QString& name)
{
    return documentNamed(QStringLiteral("stores"), name);
}

int OwnerSession::productCount()
{
    int count = 0;
    for (const QJsonValue document : m_cloud.documents(QStringLiteral("products")))
        count += document[QStringLiteral("fields")][QStringLiteral("ownerId")] == kOwnerUid ? 1 : 0;
    return count;
}

void OwnerSession::saveShot(const QString& name) const
{
    const QString folder = qEnvironmentVariable("BREVLO_CATALOGUE_SHOTS");
    // Without the variable, no shot is taken and nothing waits.
    if (folder.isEmpty())
        return;
    QTest::qWait(400); // let transitions and pictures settle
    m_harness.window()->grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
}
