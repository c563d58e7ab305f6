// Start-up time and memory of bin/brevlo, side by side with a minimal Qt Quick Controls window
// (startup_minimal_window) started the same way in the same run, rounds taking turns:
//  - first frame: from starting the process to its "first-frame" line (both print it when their
//    window has swapped its first frame; the runner does so under BREVLO_RUNNER_REPORT_FIRST_FRAME);
//  - anonymous memory: /proc/<pid>/smaps_rollup's Anonymous once the window has settled; brevlo's
//    on the idle staff dashboard, after it has signed a counter user in through its screens
//    (BREVLO_RUNNER_SIGN_IN), the minimal window's on its label.
// Medians of the rounds; the last line is the summary. See bench/README.md for how to run it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int kDefaultRounds = 7;
constexpr int kFirstFrameTimeoutMs = 60000;
constexpr int kSignInTimeoutMs = 60000;
// Long enough for the dashboard's first reads and live queries to be answered.
constexpr int kSettleMs = 4000;
// The demo's counter user (tools/localcloud/demo.json).
constexpr char kDefaultEmail[] = "chidi@example.com";
constexpr char kDefaultPassword[] = "demo-staff-1";
constexpr char kDashboard[] = "StaffDashboard";

struct Sample {
    double firstFrameMs = 0;
    double anonMb = 0;
};

std::optional<double> anonymousMb(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Reads the process's output until a line starting with prefix comes, or the time is up.
std::optional<QByteArray> awaitLine(QProcess& process, QByteArray& output, const QByteArray& prefix, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // The last piece is a line still being written.
        const QList<QByteArray> lines = output.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].startsWith(prefix))
                return lines[i].mid(prefix.size());
        }
        if (clock.elapsed() >= timeoutMs || process.state() == QProcess::NotRunning)
            return std::nullopt;
        if (process.waitForReadyRead(100))
            output += process.readAllStandardOutput();
    }
}

struct Run {
    QString program;
    QStringList environment;
    // Empty: the window is measured as it first shows.
    QString email;
    QString password;
};

std::optional<Sample> measure(const Run& run)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : run.environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    if (!run.email.isEmpty()) {
        env.insert(QStringLiteral("BREVLO_RUNNER_SIGN_IN"), run.email);
        env.insert(QStringLiteral("BREVLO_RUNNER_SIGN_IN_PASSWORD"), run.password);
    }
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setWorkingDirectory(QFileInfo(run.program).absolutePath());

    QElapsedTimer clock;
    clock.start();
    process.start(run.program, {});
    QByteArray output;
    if (!awaitLine(process, output, "first-frame", kFirstFrameTimeoutMs)) {
        std::fprintf(stderr, "%s showed no first frame\n", qPrintable(run.program));
        stop(process);
        return std::nullopt;
    }
    const double firstFrameMs = clock.nsecsElapsed() / 1e6;
    if (!run.email.isEmpty()) {
        const auto signedIn = awaitLine(process, output, "signed-in ", kSignInTimeoutMs);
        if (!signedIn || *signedIn != kDashboard) {
            std::fprintf(stderr, "%s did not reach the %s: %s\n", qPrintable(run.program), kDashboard,
                         output.trimmed().constData());
            stop(process);
            return std::nullopt;
        }
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs && process.state() != QProcess::NotRunning)
        process.waitForFinished(kSettleMs - int(settle.elapsed()));
    const auto anonMb = anonymousMb(process.processId());
    stop(process);
    if (!anonMb)
        return std::nullopt;
    return Sample{firstFrameMs, *anonMb};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRounds;
    const QString here = QCoreApplication::applicationDirPath();
    const QString minimal = here + QStringLiteral("/startup_minimal_window");
    const QString brevlo = here + QStringLiteral("/../bin/brevlo");

    // Every run keeps one device identity, so the counter user stays bound to this "computer".
    const QString preferences = here + QStringLiteral("/startup-preferences");
    const Run yardstick{minimal, {}, {}, {}};
    const Run program{
        brevlo,
        {QStringLiteral("BREVLO_RUNNER_REPORT_FIRST_FRAME=1"), QStringLiteral("XDG_CONFIG_HOME=") + preferences},
        qEnvironmentVariable("BREVLO_BENCH_EMAIL", QString::fromLatin1(kDefaultEmail)),
        qEnvironmentVariable("BREVLO_BENCH_PASSWORD", QString::fromLatin1(kDefaultPassword))};

    QList<double> brevloMs, minimalMs, brevloMb, minimalMb;
    for (int round = 1; round <= rounds; ++round) {
        const auto referenceSample = measure(yardstick);
        const auto programSample = measure(program);
        if (!referenceSample || !programSample)
            return 1;
        minimalMs.append(referenceSample->firstFrameMs);
        minimalMb.append(referenceSample->anonMb);
        brevloMs.append(programSample->firstFrameMs);
        brevloMb.append(programSample->anonMb);
        std::printf("round %d: brevlo %.0f ms %.1f MB, minimal %.0f ms %.1f MB\n", round, programSample->firstFrameMs,
                    programSample->anonMb, referenceSample->firstFrameMs, referenceSample->anonMb);
        std::fflush(stdout);
    }
    const double firstFrame = median(brevloMs);
    const double reference = median(minimalMs);
    std::printf("startup first_frame_ms=%.0f minimal_ms=%.0f ratio=%.2f anon_mb=%.1f minimal_anon_mb=%.1f\n",
                firstFrame, reference, firstFrame / reference, median(brevloMb), median(minimalMb));
    return 0;
}
