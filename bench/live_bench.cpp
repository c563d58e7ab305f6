// Live data over the Listen stream against the local stack's Firestore emulator, with 5,000
// documents in the listened query:
//  - write-to-delivery latency: from a document's update leaving for the emulator to the
//    listener seeing it on the UI thread;
//  - the longest stall of the UI thread while the query is open and changing;
//  - the bytes an idle open query receives in 10 s (through a counting proxy);
//  - the stream thread's CPU time per one-document change, with 500 and with 5,000 documents in
//    the query (the emulator sends the whole result again on each change: its decoding is in both),
//    and the bytes the stream received per change.
// Measure an optimised build, with the stack up and its environment set:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target live_bench
//   tools/localstack up; . /tmp/brevlo-stack/env; build-release/bench/live_bench

#include "first_byte_proxy.h"
#include "wait_until.h"

#include <firebase/auth.h>
#include <firebase/document_tally.h>
#include <firebase/firebase_app.h>
#include <firebase/firestore.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int kDocuments = 5000;
constexpr int kFewDocuments = 500;
// Trials touch distinct documents: kTrials * 97 % kDocuments and kTrials * 7 % kFewDocuments repeat none.
constexpr int kTrials = 40;
constexpr int kIdleSeconds = 10;
const QString kProject = QStringLiteral("demo-brevlo-live-bench");
const QString kCollection = QStringLiteral("bench_items");
const QString kFewCollection = QStringLiteral("bench_few");

double percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * std::size_t(percent) / 100)];
}

QJsonObject integer(qint64 n)
{
    return {{QStringLiteral("integerValue"), QString::number(n)}};
}

qint64 threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct Figures {
    int documents = 0;
    qint64 total = 0;
    // The stream thread's CPU time once this snapshot was reduced.
    qint64 cpuMicros = 0;
};

struct Share {
    int documents = 0;
    qint64 n = 0;
    Share& operator+=(const Share& other)
    {
        documents += other.documents;
        n += other.n;
        return *this;
    }
    Share& operator-=(const Share& other)
    {
        documents -= other.documents;
        n -= other.n;
        return *this;
    }
};

// The emulator's REST API as its admin, straight to the emulator (not through the proxy).
class Admin {
public:
    explicit Admin(QString host) : m_host(std::move(host)) { }

    // Sends without waiting; done runs with the HTTP status.
    void send(const QByteArray& method, const QString& path, const QJsonObject& body, std::function<void(int)> done)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1/%2").arg(m_host, path)));
        request.setRawHeader("Authorization", "Bearer owner");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply =
            m_network.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            reply->deleteLater();
        });
    }

    bool call(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        int status = -1;
        send(method, path, body, [&status](int answered) { status = answered; });
        return waitUntil([&] { return status >= 0; }, 60000) && status / 100 == 2;
    }

    bool seed()
    {
        return call("DELETE", QStringLiteral("emulator/v1/projects/%1/databases/(default)/documents").arg(kProject)) &&
               seed(kCollection, kDocuments) && seed(kFewCollection, kFewDocuments);
    }

    bool seed(const QString& collection, int documents)
    {
        const QString root = QStringLiteral("projects/%1/databases/(default)/documents").arg(kProject);
        for (int start = 0; start < documents; start += 500) {
            QJsonArray writes;
            for (int i = start; i < std::min(documents, start + 500); ++i) {
                const QJsonObject fields{{QStringLiteral("open"), QJsonObject{{QStringLiteral("booleanValue"), true}}},
                                         {QStringLiteral("n"), integer(0)},
                                         {QStringLiteral("label"), QJsonObject{{QStringLiteral("stringValue"),
                                                                                QStringLiteral("item %1").arg(i)}}}};
                writes.append(QJsonObject{
                    {QStringLiteral("update"),
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("%1/%2/d%3").arg(root, collection).arg(i)},
                                 {QStringLiteral("fields"), fields}}}});
            }
            if (!call("POST", QStringLiteral("v1/%1:commit").arg(root), {{QStringLiteral("writes"), writes}}))
                return false;
        }
        return true;
    }

    void update(const QString& collection, int document, qint64 n, std::function<void(int)> done)
    {
        const QString path =
            QStringLiteral("v1/projects/%1/databases/(default)/documents/%2/d%3?updateMask.fieldPaths=n")
                .arg(kProject, collection)
                .arg(document);
        send("PATCH", path, {{QStringLiteral("fields"), QJsonObject{{QStringLiteral("n"), integer(n)}}}},
             std::move(done));
    }

private:
    QString m_host;
    QNetworkAccessManager m_network;
};

// The longest gap between ticks of a 1 ms timer on the UI thread, beyond the tick itself.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.nsecsElapsed();
            m_clock.restart();
            m_longest = std::max(m_longest, double(gap) / 1e6 - 1.0);
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start(1);
    }
    double stop()
    {
        m_timer.stop();
        return std::max(0.0, m_longest);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Listens to the collection's open documents (as the screens do: summed on the stream's thread,
// from the snapshot's changes) and changes one document per trial, stepping by step; records each
// change's latency (when latencies is given) and the stream thread's CPU time. Null on failure.
std::unique_ptr<firebase::ListenerRegistration> follow(firebase::Firestore& firestore, Admin& admin,
                                                       const FirstByteProxy& proxy, const QString& collection,
                                                       int documents, int step, std::vector<double>* latencies,
                                                       std::vector<double>* cpu, std::vector<double>* wireKb)
{
    const auto shown = std::make_shared<Figures>();
    Figures& figures = *shown;
    firebase::DocumentTally<Share> tally([](const firebase::DocumentSnapshot& document) {
        return Share{1, document.value(QStringLiteral("n")).toLongLong()};
    });
    auto listener = firestore.listenToQuery(
        firebase::Query(collection).where(QStringLiteral("open"), firebase::Query::Operator::Equal, true),
        [tally](const firebase::QuerySnapshot& snapshot) {
            const Share summed = tally(snapshot);
            return Figures{summed.documents, summed.n, threadCpuMicros()};
        },
        [shown](firebase::Result<Figures> result) {
            if (!result.ok()) {
                std::fprintf(stderr, "live_bench: %s\n", qPrintable(result.error().message));
                return;
            }
            *shown = result.value();
        });
    if (!waitUntil([&] { return figures.documents == documents; }, 120000)) {
        std::fprintf(stderr, "live_bench: the first snapshot of %s did not come\n", qPrintable(collection));
        return nullptr;
    }
    std::printf("First snapshot of %d documents\n", documents);

    // Each trial sets n of a document still at 0 to the trial's number.
    qint64 expectedTotal = 0;
    for (int trial = 1; trial <= kTrials; ++trial) {
        const int document = trial * step % documents;
        expectedTotal += trial;
        const qint64 cpuBefore = figures.cpuMicros;
        const std::int64_t bytesBefore = proxy.bytesToClient();
        const std::int64_t sent = FirstByteProxy::nowMicros();
        bool written = false;
        admin.update(collection, document, trial, [&](int status) { written = status == 200; });
        const bool delivered = waitUntil([&] { return figures.total == expectedTotal; }, 30000);
        const std::int64_t seen = FirstByteProxy::nowMicros();
        // The write's own reply may come after the delivery: it is not part of the latency.
        if (!delivered || !waitUntil([&] { return written; }, 30000)) {
            std::fprintf(stderr, "live_bench: update %d of %s was not delivered\n", trial, qPrintable(collection));
            return nullptr;
        }
        if (latencies)
            latencies->push_back(double(seen - sent) / 1000.0);
        cpu->push_back(double(figures.cpuMicros - cpuBefore) / 1000.0);
        wireKb->push_back(double(proxy.bytesToClient() - bytesBefore) / 1024.0);
    }
    return listener;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString emulator = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    const int colon = int(emulator.lastIndexOf(u':'));
    if (colon < 0) {
        std::fprintf(stderr, "live_bench: FIRESTORE_EMULATOR_HOST is not set; bring the local stack up first\n");
        return 2;
    }
    Admin admin(emulator);
    std::printf("Seeding %d documents...\n", kDocuments);
    if (!admin.seed()) {
        std::fprintf(stderr, "live_bench: seeding the emulator failed\n");
        return 1;
    }

    FirstByteProxy proxy(QHostAddress(emulator.left(colon)), quint16(emulator.mid(colon + 1).toUInt()));
    QNetworkAccessManager network;
    firebase::FirebaseApp firebaseApp(&network,
                                      firebase::EndpointConfig{{}, QStringLiteral("127.0.0.1:%1").arg(proxy.port())});
    if (!firebaseApp.initializeApp({"bench-key", "1:1:web:1", "1", kProject, {}, {}, {}}).ok())
        return 1;
    firebase::Firestore firestore(&firebaseApp, nullptr);

    StallMeter stalls;
    stalls.start();
    std::vector<double> latencies;
    // Per change: the stream thread's CPU time from one reduced snapshot to the next.
    std::vector<double> fewCpu;
    std::vector<double> manyCpu;
    // Per change: what the stream received, the emulator's whole result sent again among it.
    std::vector<double> fewWireKb;
    std::vector<double> manyWireKb;
    if (!follow(firestore, admin, proxy, kFewCollection, kFewDocuments, 7, nullptr, &fewCpu, &fewWireKb))
        return 1;
    // The first listener loads the live library and starts gRPC.
    const double firstListenerStall = stalls.stop();
    stalls.start();
    // Open until the end, for the idle measurement.
    const auto listener =
        follow(firestore, admin, proxy, kCollection, kDocuments, 97, &latencies, &manyCpu, &manyWireKb);
    if (!listener)
        return 1;
    const double longestStall = std::max(firstListenerStall, stalls.stop());

    // Idle: nothing changes; whatever arrives is overhead.
    waitUntil([] { return false; }, 1000);
    const std::int64_t before = proxy.bytesToClient();
    waitUntil([] { return false; }, kIdleSeconds * 1000);
    const std::int64_t idleBytes = proxy.bytesToClient() - before;

    std::printf("%d updates: median %.1f ms, p95 %.1f ms (goal: median under 50 ms)\n", kTrials,
                percentile(latencies, 50), percentile(latencies, 95));
    std::printf("Longest UI-thread stall %.1f ms, %.1f ms with the first listener (goal: none over 16 ms); idle bytes "
                "in %d s: %lld (goal: 0)\n",
                longestStall, firstListenerStall, kIdleSeconds, static_cast<long long>(idleBytes));
    std::printf("Stream thread CPU per change: %.2f ms at %d documents, %.2f ms at %d (goal: within 2x)\n",
                percentile(fewCpu, 50), kFewDocuments, percentile(manyCpu, 50), kDocuments);
    std::printf("Received per change: %.1f KB at %d documents, %.1f KB at %d\n", percentile(fewWireKb, 50),
                kFewDocuments, percentile(manyWireKb, 50), kDocuments);
    std::printf(
        "live median_ms=%.1f p95_ms=%.1f max_ui_stall_ms=%.1f first_listener_ui_stall_ms=%.1f idle_bytes_10s=%lld "
        "stream_cpu_ms_per_change_500=%.2f stream_cpu_ms_per_change_5000=%.2f "
        "wire_kb_per_change_500=%.1f wire_kb_per_change_5000=%.1f\n",
        percentile(latencies, 50), percentile(latencies, 95), longestStall, firstListenerStall,
        static_cast<long long>(idleBytes), percentile(fewCpu, 50), percentile(manyCpu, 50), percentile(fewWireKb, 50),
        percentile(manyWireKb, 50));
    return 0;
}
