#include "owner_session.h"

#include "file_picker.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

void FakeFilePicker::openFile(const file_selection::OpenRequest& request, file_selection::Picked done)
{
    requests.append(request);
    QTimer::singleShot(0, this, [done = std::move(done), path = answer] { done(path); });
}

bool OwnerSession::resetData()
{
    QFile demo(QStringLiteral(BREVLO_DEMO_DATA));
    return demo.open(QIODevice::ReadOnly) && m_cloud.loadDemo(demo.readAll()) && m_cloud.clearScripts() &&
           m_cloud.clearRequests();
}

bool OwnerSession::start()
{
    if (!m_cloud.isValid() || !resetData() || !m_harness.start())
        return false;
    installFilePicker(&m_picker);
    if (!showOnly(QStringLiteral("MerchantEntryScreen")))
        return false;
    QQuickItem* button = item(QStringLiteral("continueButton"));
    // Laid out once the first frame has been polished.
    const bool placed = QTest::qWaitFor([&] {
        const QRectF area = button->mapRectToScene(button->boundingRect());
        return area.width() > 0 && QRectF(QPointF(), m_harness.window()->size()).contains(area);
    });
    if (!placed)
        return false;
    m_harness.click(button);
    if (!QTest::qWaitFor([this] { return m_harness.currentScreen()->objectName() == "MerchantLoginScreen"; }, 10000) ||
        !QTest::qWaitFor([this] { return m_harness.navigationSettled(); }, 10000))
        return false;
    item(QStringLiteral("emailField"))->setProperty("text", QStringLiteral("adunni@example.com"));
    item(QStringLiteral("passwordField"))->setProperty("text", QStringLiteral("demo-owner-1"));
    m_harness.click(item(QStringLiteral("loginButton")));
    const bool signedIn =
        QTest::qWaitFor([this] { return m_harness.currentScreen()->objectName() == "MerchantDashboard"; }, 30000) &&
        QTest::qWaitFor([this] { return m_harness.navigationSettled(); }, 10000);
    if (!signedIn)
        qWarning("sign-in stopped at %s: %s", qPrintable(m_harness.currentScreen()->objectName()),
                 qPrintable(ModuleHarness::visibleTexts(m_harness.currentScreen()).join(u'|')));
    return signedIn;
}

bool OwnerSession::showOnly(const QString& screen)
{
    // A message left from the last test would cover what lies beneath it.
    for (QObject* bar : m_harness.window()->contentItem()->findChildren<QObject*>(QStringLiteral("snackBar")))
        QMetaObject::invokeMethod(bar, "close");
    m_harness.showOnly(screen);
    // The screens replaced go, with any dialog they left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QTest::qWaitFor([&] { return m_harness.currentScreen() && m_harness.currentScreen()->objectName() == screen; },
                           10000) &&
           QTest::qWaitFor([this] { return m_harness.navigationSettled(); }, 10000);
}

bool OwnerSession::isShown(const QString& objectName) const
{
    QQuickItem* found = item(objectName);
    return found && found->isVisible();
}

void OwnerSession::click(QQuickItem* target)
{
    for (QQuickItem* parent = target->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        QQuickItem* content = parent->property("contentItem").value<QQuickItem*>();
        const qreal top = target->mapToItem(content, QPointF()).y();
        const qreal room = parent->property("contentHeight").toReal() - parent->height();
        parent->setProperty("contentY", std::clamp(top - parent->height() / 3, 0.0, std::max(room, 0.0)));
        QTest::qWait(50);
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
    for (const QChar character : text)
        QTest::keyClick(m_harness.window(), character.toLatin1());
}

namespace {

void visibleTextsNamed(QQuickItem* item, const QString& name, QStringList& texts)
{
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
    return texts.isEmpty() ? QString() : texts.last();
}

QJsonObject OwnerSession::documentNamed(const QString& collection, const QString& name)
{
    for (const QJsonValue document : m_cloud.documents(collection)) {
        const QJsonObject fields = document[QStringLiteral("fields")].toObject();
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
    if (folder.isEmpty())
        return;
    QTest::qWait(400); // let transitions and pictures settle
    m_harness.window()->grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
}
