// Start-up time and memory of bin/brevlo, side by side with a minimal Qt Quick Controls window
// (startup_minimal_window) started the same way in the same run, rounds taking turns:
//  - first frame: from starting the process to its "first-frame" line (both print it when their
//    window has swapped its first frame; the runner does so under BREVLO_RUNNER_REPORT_FIRST_FRAME);
//  - anonymous memory: /proc/<pid>/smaps_rollup's Anonymous once the window has settled.
// Medians of the rounds; the last line is the summary. Measure an optimised build, on a display:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target brevlo startup_bench startup_minimal_window
//   xvfb-run -a -s "-screen 0 1400x900x24" build-release/bench/startup_bench [rounds]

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
// Long enough for the entry screen's start-up work (settings, Firebase) to be done.
constexpr int kSettleMs = 3000;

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

std::optional<Sample> measure(const QString& program, const QStringList& environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());

    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    std::optional<double> firstFrameMs;
    QByteArray output;
    while (!firstFrameMs && clock.elapsed() < kFirstFrameTimeoutMs && process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(100))
            output += process.readAllStandardOutput();
        if (output.contains("first-frame\n"))
            firstFrameMs = clock.nsecsElapsed() / 1e6;
    }
    if (!firstFrameMs) {
        std::fprintf(stderr, "%s showed no first frame\n", qPrintable(program));
        stop(process);
        return std::nullopt;
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs && process.state() != QProcess::NotRunning)
        process.waitForFinished(kSettleMs - int(settle.elapsed()));
    const auto anonMb = anonymousMb(process.processId());
    stop(process);
    if (!anonMb)
        return std::nullopt;
    return Sample{*firstFrameMs, *anonMb};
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

    QList<double> brevloMs, minimalMs, brevloMb, minimalMb;
    for (int round = 1; round <= rounds; ++round) {
        const auto reference = measure(minimal, {});
        const auto program = measure(brevlo, {QStringLiteral("BREVLO_RUNNER_REPORT_FIRST_FRAME=1")});
        if (!reference || !program)
            return 1;
        minimalMs.append(reference->firstFrameMs);
        minimalMb.append(reference->anonMb);
        brevloMs.append(program->firstFrameMs);
        brevloMb.append(program->anonMb);
        std::printf("round %d: brevlo %.0f ms %.1f MB, minimal %.0f ms %.1f MB\n", round, program->firstFrameMs,
                    program->anonMb, reference->firstFrameMs, reference->anonMb);
        std::fflush(stdout);
    }
    const double firstFrame = median(brevloMs);
    const double reference = median(minimalMs);
    std::printf("startup first_frame_ms=%.0f minimal_ms=%.0f ratio=%.2f anon_mb=%.1f minimal_anon_mb=%.1f\n",
                firstFrame, reference, firstFrame / reference, median(brevloMb), median(minimalMb));
    return 0;
}
