// The counter's speed against the local stack, every backend reply held 5 ms:
//  (a) from a scanner burst's last key to the request leaving the program (token scans through
//      the process-wide scanner, item scans through the verification dialog's field), first on
//      the dashboard's state alone, then on the counter screen in a real window, where the keys
//      come through the event loop and the window draws its frames between them. A request has
//      left when all its bytes have reached the proxy in front of the backend; when its first
//      bytes arrived is shown beside it;
//  (b) a 100-item purchase verified through the queue against the same purchase verified one
//      item at a time, on fixed replies and on the local cloud's own item sessions, which count
//      every scan in the one Firestore document of the session.
// Run with the stack up and its environment set: tools/localstack up; . <stack dir>/env;
// xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/counter_bench   (or QT_QPA_PLATFORM=offscreen)

#include "counter_stack.h"
#include "first_byte_proxy.h"
#include "item_verification_dialog.h"
#include "staff_dashboard.h"
#include "wait_until.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kReplyDelayMs = 5;
constexpr int kKeyTrials = 40;
constexpr int kPurchaseItems = 100;
constexpr int kRounds = 3;

void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

// Notes when a key-down reaches a window, before any other handler of the process sees it.
class KeyClock : public QObject {
public:
    KeyClock()
    {
        // Installed after the dashboard's scanner: filters run newest first.
        QCoreApplication::instance()->installEventFilter(this);
    }
    [[nodiscard]] std::int64_t lastKeyMicros() const
    {
        return m_lastKey;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType())
            m_lastKey = FirstByteProxy::nowMicros();
        return false;
    }

private:
    std::int64_t m_lastKey = -1;
};

// Microseconds from a scanner's last key to a request's first bytes and to all of them arriving.
struct Leaving {
    std::vector<double> firstBytes;
    std::vector<double> whole;

    // false when the request was not seen.
    bool add(const FirstByteProxy& proxy, std::int64_t lastKeyMicros)
    {
        const std::int64_t first = proxy.firstArrivalAfter(lastKeyMicros);
        const std::int64_t complete = proxy.firstWholeRequestAfter(lastKeyMicros);
        if (first < 0 || complete < 0)
            return false;
        firstBytes.push_back(double(first - lastKeyMicros));
        whole.push_back(double(complete - lastKeyMicros));
        return true;
    }
    [[nodiscard]] bool empty() const
    {
        return whole.empty();
    }
};

class CounterBench {
public:
    bool start();
    Leaving tokenScanToRequest();
    Leaving itemScanToRequest();
    double verifyPurchase(bool queued, bool fixedReplies);
    // The same scans on the counter screen in a shown window; false when it cannot be shown.
    bool openWindow();
    Leaving windowTokenScanToRequest();
    Leaving windowItemScanToRequest();

private:
    bool openDashboard();
    bool validate(const QString& token);
    // Waits for the purchase's completion to answer and lets the sale go, so that the next
    // purchase starts from an idle counter.
    bool endSale();
    void scriptItemReplies(int count, bool fixedReplies);
    // A scanner's burst into the window: a key every 2 ms, as the window system delivers them,
    // then Enter; the moment Enter reached the window, or -1 when no answer came.
    std::int64_t burstIntoWindow(const QString& code, const std::function<bool()>& answered);

    std::unique_ptr<FirstByteProxy> m_proxy;
    CounterStack m_stack;
    std::unique_ptr<StaffDashboardState> m_dashboard;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    StaffDashboardState* m_screenState = nullptr;
};

bool CounterBench::start()
{
    const QUrl backend(qEnvironmentVariable("BREVLO_BACKEND_URL"));
    if (!backend.isValid() || backend.port() <= 0) {
        std::fprintf(stderr, "counter_bench: BREVLO_BACKEND_URL is not set; bring the local stack up first\n");
        return false;
    }
    m_proxy = std::make_unique<FirstByteProxy>(QHostAddress(backend.host()), quint16(backend.port()));
    if (m_proxy->port() == 0)
        return false;
    // The program talks to the backend through the proxy, which sees each request leave.
    qputenv("BREVLO_BACKEND_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(m_proxy->port()));
    if (!m_stack.start()) {
        std::fprintf(stderr, "counter_bench: %s\n", qPrintable(m_stack.error()));
        return false;
    }
    // Replies scripted by a run that was cut short would answer this run's requests.
    if (!m_stack.cloud().clearScripts())
        return false;
    return openDashboard();
}

bool CounterBench::openDashboard()
{
    m_dashboard = std::make_unique<StaffDashboardState>();
    StaffDashboardState* dashboard = m_dashboard.get();
    dashboard->setStoreId(m_stack.storeId());
    QObject::connect(dashboard, &StaffDashboardState::phaseChanged, dashboard, [dashboard] {
        if (dashboard->phase() == CounterPhase::Opening)
            dashboard->itemVerificationShown();
    });
    QObject::connect(dashboard->itemChecks(), &ItemChecks::resultRequested, dashboard,
                     [dashboard](int id, const QVariantMap&) { dashboard->itemChecks()->closeResult(id); });
    dashboard->componentComplete();
    return waitUntil([dashboard] { return dashboard->staff()->status() != CounterStaff::Loading; }, 10000);
}

bool CounterBench::validate(const QString& token)
{
    m_dashboard->tokenEdited(token);
    return waitUntil([this] { return !m_dashboard->validating(); }, 15000) && m_dashboard->hasPendingPurchase();
}

Leaving CounterBench::tokenScanToRequest()
{
    QWindow window;
    Leaving micros;
    const QString token = QStringLiteral("QZ7K2M9X4T");
    for (int i = 0; i < kKeyTrials; ++i) {
        m_stack.cloud().script({{"type", "validate_token"},
                                {"status", 200},
                                {"body", R"({"success":false,"message":"Store closed"})"},
                                {"delayMs", kReplyDelayMs}});
        for (const QChar character : token) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key(character.unicode()), Qt::NoModifier, character);
            QCoreApplication::sendEvent(&window, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        const std::int64_t lastKey = FirstByteProxy::nowMicros();
        QCoreApplication::sendEvent(&window, &enter);
        if (!waitUntil([this] { return !m_dashboard->validating(); }, 10000))
            break;
        micros.add(*m_proxy, lastKey);
    }
    return micros;
}

Leaving CounterBench::itemScanToRequest()
{
    Leaving micros;
    const QString token = m_stack.addPurchase({CounterStack::item("Bench item", "6151234599990", 10 * kKeyTrials)});
    if (token.isEmpty() || !validate(token))
        return micros;
    ItemVerificationDialogState dialog;
    dialog.setDashboard(m_dashboard.get());
    dialog.opened();
    const QString code = QStringLiteral("6151234599990");
    for (int i = 0; i < kKeyTrials; ++i) {
        m_stack.cloud().script({{"type", "items_validation"}, {"delayMs", kReplyDelayMs}});
        for (qsizetype typed = 1; typed <= code.size(); ++typed)
            dialog.codeEdited(code.left(typed));
        const int revision = m_dashboard->scanRevision();
        const std::int64_t lastKey = FirstByteProxy::nowMicros();
        dialog.verifyEnteredItem(); // the scanner's Enter
        if (!waitUntil([&] { return m_dashboard->scanRevision() != revision; }, 10000))
            break;
        micros.add(*m_proxy, lastKey);
    }
    m_dashboard->abandonPurchase();
    return micros;
}

void CounterBench::scriptItemReplies(int count, bool fixedReplies)
{
    for (int i = 0; i < count; ++i) {
        QJsonObject reply{{"type", "items_validation"}, {"delayMs", kReplyDelayMs}};
        if (fixedReplies) {
            const bool last = i == count - 1;
            reply.insert("status", 200);
            reply.insert("body", QStringLiteral(R"({"success":true,"verified":true,"data":{"itemName":"Bench item",)"
                                                R"("scannedQty":1,"requiredQty":1,"allItemsVerified":%1}})")
                                     .arg(last ? "true" : "false"));
        }
        m_stack.cloud().script(reply);
    }
}

double CounterBench::verifyPurchase(bool queued, bool fixedReplies)
{
    // Ten products of ten units each: a hundred scans.
    QVariantList items;
    QStringList codes;
    for (int product = 0; product < 10; ++product) {
        const QString barcode = QStringLiteral("61512346%1").arg(product, 5, 10, QLatin1Char('0'));
        items.append(CounterStack::item(QStringLiteral("Product %1").arg(product), barcode, kPurchaseItems / 10));
        for (int unit = 0; unit < kPurchaseItems / 10; ++unit)
            codes.append(barcode);
    }
    const QString token = m_stack.addPurchase(items);
    if (token.isEmpty() || !validate(token))
        return -1;
    scriptItemReplies(kPurchaseItems, fixedReplies);

    bool handedOver = false;
    QMetaObject::Connection done = QObject::connect(m_dashboard.get(), &StaffDashboardState::saleCompletionStarted,
                                                    [&handedOver] { handedOver = true; });
    int next = 0;
    QMetaObject::Connection oneAtATime;
    if (!queued) {
        oneAtATime = QObject::connect(m_dashboard.get(), &StaffDashboardState::scanRevisionChanged, [&] {
            if (next < codes.size())
                m_dashboard->itemChecks()->enqueue(codes[next++]);
        });
    }
    const std::int64_t started = FirstByteProxy::nowMicros();
    if (queued) {
        for (const QString& code : std::as_const(codes))
            m_dashboard->itemChecks()->enqueue(code);
    } else {
        m_dashboard->itemChecks()->enqueue(codes[next++]);
    }
    const bool finished = waitUntil([&handedOver] { return handedOver; }, 120000);
    const std::int64_t ended = FirstByteProxy::nowMicros();
    QObject::disconnect(done);
    QObject::disconnect(oneAtATime);
    return finished && endSale() ? double(ended - started) / 1000.0 : -1;
}

bool CounterBench::endSale()
{
    StaffDashboardState* dashboard = m_dashboard.get();
    // Fixed replies counted nothing in the session, so its completion is refused and the
    // purchase let go; the local cloud's own sessions complete.
    const bool answered = waitUntil(
        [dashboard] {
            return dashboard->phase() == CounterPhase::Completed || dashboard->phase() == CounterPhase::NotCompleted;
        },
        15000);
    if (dashboard->phase() == CounterPhase::Completed)
        dashboard->saleCompleteClosed();
    else
        dashboard->abandonPurchase();
    return answered && dashboard->phase() == CounterPhase::Idle;
}

bool CounterBench::openWindow()
{
    m_dashboard.reset(); // one scanner listening at a time
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.loadData(QStringLiteral("import QtQuick\nimport Brevlo\n"
                                     "Window { width: 1280; height: 720; visible: true\n"
                                     "  StaffDashboard { anchors.fill: parent; storeId: '%1' } }")
                          .arg(m_stack.storeId())
                          .toUtf8());
    m_window = m_engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(m_engine.rootObjects()[0]);
    if (!m_window)
        return false;
    m_window->requestActivate();
    m_screenState = m_window->findChild<StaffDashboardState*>(QStringLiteral("dashboardState"));
    auto* tokenField = m_window->findChild<QQuickItem*>(QStringLiteral("tokenField"));
    if (!m_screenState || !tokenField ||
        !waitUntil(
            [&] {
                return m_window->isExposed() && m_screenState->staff()->status() != CounterStaff::Loading &&
                       tokenField->hasActiveFocus();
            },
            10000))
        return false;
    // The scanner listens while the token field does not have the focus.
    tokenField->setFocus(false);
    return waitUntil([&] { return !tokenField->hasActiveFocus(); }, 1000);
}

std::int64_t CounterBench::burstIntoWindow(const QString& code, const std::function<bool()>& answered)
{
    KeyClock clock;
    for (const QChar character : code) {
        QCoreApplication::postEvent(m_window, new QKeyEvent(QEvent::KeyPress, Qt::Key(character.toUpper().unicode()),
                                                            Qt::NoModifier, character));
        waitUntil([] { return false; }, 2);
    }
    QCoreApplication::postEvent(m_window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    if (!waitUntil([&] { return clock.lastKeyMicros() >= 0 && answered(); }, 10000))
        return -1;
    return clock.lastKeyMicros();
}

Leaving CounterBench::windowTokenScanToRequest()
{
    Leaving micros;
    for (int i = 0; i < kKeyTrials; ++i) {
        m_stack.cloud().script({{"type", "validate_token"},
                                {"status", 200},
                                {"body", R"({"success":false,"message":"Store closed"})"},
                                {"delayMs", kReplyDelayMs}});
        bool answered = false;
        const QMetaObject::Connection done = QObject::connect(m_screenState, &StaffDashboardState::phaseChanged,
                                                              [&] { answered = !m_screenState->validating(); });
        const std::int64_t lastKey = burstIntoWindow(QStringLiteral("QZ7K2M9X4T"), [&] { return answered; });
        QObject::disconnect(done);
        if (lastKey < 0 || !micros.add(*m_proxy, lastKey))
            break;
    }
    return micros;
}

Leaving CounterBench::windowItemScanToRequest()
{
    Leaving micros;
    const QString code = QStringLiteral("6151234599990");
    const QString token = m_stack.addPurchase({CounterStack::item("Bench item", code, 10 * kKeyTrials)});
    auto* codeField = m_window->findChild<QQuickItem*>(QStringLiteral("itemCodeField"));
    if (token.isEmpty() || !codeField)
        return micros;
    burstIntoWindow(token, [this] { return m_screenState->hasPendingPurchase(); });
    if (!waitUntil([&] { return codeField->hasActiveFocus(); }, 10000))
        return micros;
    for (int i = 0; i < kKeyTrials; ++i) {
        m_stack.cloud().script({{"type", "items_validation"}, {"delayMs", kReplyDelayMs}});
        const int revision = m_screenState->scanRevision();
        const std::int64_t lastKey = burstIntoWindow(
            code, [&] { return m_screenState->scanRevision() != revision && codeField->hasActiveFocus(); });
        if (lastKey < 0 || !micros.add(*m_proxy, lastKey))
            break;
    }
    return micros;
}

void printLatency(const char* what, const Leaving& micros)
{
    std::printf("  %-34s median %7.0f us   p95 %7.0f us   (%zu scans; first bytes median %.0f us, p95 %.0f us)\n", what,
                median(micros.whole), percentile95(micros.whole), micros.whole.size(), median(micros.firstBytes),
                percentile95(micros.firstBytes));
}

bool latencyMet(const Leaving& micros)
{
    return !micros.empty() && median(micros.whole) < 2000;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    qInstallMessageHandler(quiet);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as soon as it is measured

    CounterBench bench;
    if (!bench.start())
        return 1;

    std::printf("Counter benchmark, every backend reply held %d ms\n\n", kReplyDelayMs);
    std::printf("(a) last key of a scanner burst -> request leaving the program (goal: p50 under 2 ms)\n");
    std::printf("  without a window\n");
    const Leaving tokens = bench.tokenScanToRequest();
    const Leaving items = bench.itemScanToRequest();
    printLatency("purchase token (scanner handler)", tokens);
    printLatency("item code (verification dialog)", items);
    bool goalMet = latencyMet(tokens) && latencyMet(items);

    std::printf("(b) %d-item purchase, queue of 10 vs one at a time (goal: at least 8x)\n", kPurchaseItems);
    bool ratioMet = true;
    for (const bool fixedReplies : {true, false}) {
        std::vector<double> queued;
        std::vector<double> single;
        int failed = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (const bool inQueue : {true, false}) {
                const double ms = bench.verifyPurchase(inQueue, fixedReplies);
                if (ms < 0)
                    ++failed;
                else
                    (inQueue ? queued : single).push_back(ms);
            }
        }
        const double ratio = queued.empty() || single.empty() ? 0 : median(single) / median(queued);
        std::printf("  %-34s queue %8.1f ms   one at a time %8.1f ms   ratio %5.1fx\n",
                    fixedReplies ? "fixed 5 ms replies" : "local cloud's own item sessions", median(queued),
                    median(single), ratio);
        if (failed > 0)
            std::printf("    %d of %d purchases did not finish\n", failed, 2 * kRounds);
        if (fixedReplies)
            ratioMet = failed == 0 && ratio >= 8;
    }
    std::printf("  goal %s (on the fixed replies)\n\n", ratioMet ? "met" : "NOT met");

    std::printf("(a) again, the counter screen in a real window (%s)\n", qPrintable(QGuiApplication::platformName()));
    if (!bench.openWindow()) {
        std::printf("  the counter screen could not be shown\n");
        return 1;
    }
    const Leaving windowTokens = bench.windowTokenScanToRequest();
    const Leaving windowItems = bench.windowItemScanToRequest();
    printLatency("purchase token (scanner handler)", windowTokens);
    printLatency("item code (verification dialog)", windowItems);
    goalMet = goalMet && latencyMet(windowTokens) && latencyMet(windowItems);
    std::printf("  goal (both modes) %s\n", goalMet ? "met" : "NOT met");
    return 0;
}
