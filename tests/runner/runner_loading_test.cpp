// What the runner has loaded on its way to the counter: the entry screen shows without the libraries
// that only some screens need (the live-update stream with gRPC, the web engine, the printers' back
// ends), and the live stream loads once the signed-in dashboard listens, while the printers' back
// ends wait for a printer. Signs in through the screens as the start-up benchmark does.

#include "local_cloud_control.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int kTimeoutMs = 60000;

// What the printers' back ends bring: loaded when a printer is first used.
const QStringList kPrinterBackEnds = {QStringLiteral("libbrevlo_receipt_printer_back_ends"),
                                      QStringLiteral("libQt6Bluetooth"), QStringLiteral("libcups")};
// Libraries the entry screen must not have loaded.
const QStringList kNotBeforeNeeded = QStringList{QStringLiteral("libbrevlo_firebase_live"), QStringLiteral("libgrpc"),
                                                 QStringLiteral("libprotobuf"), QStringLiteral("libQt6WebEngine")} +
                                     kPrinterBackEnds;

class RunningRunner {
public:
    explicit RunningRunner(const QStringList& environment)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVLO_RUNNER_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        for (const QString& entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(RUNNER_PATH), {});
    }
    ~RunningRunner()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Waits for a line of the runner's output starting with prefix; the rest of it.
    std::optional<QString> awaitLine(const QString& prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kTimeoutMs && m_process.state() != QProcess::NotRunning) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            m_process.waitForReadyRead(100);
        }
        return std::nullopt;
    }

    // The paths of the shared libraries mapped into the process.
    [[nodiscard]] QStringList libraries() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        QStringList found;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype path = line.indexOf('/');
            if (path >= 0 && line.contains(".so"))
                found.append(QString::fromUtf8(line.mid(path)));
        }
        found.removeDuplicates();
        return found;
    }

    [[nodiscard]] bool hasLoaded(const QString& library) const
    {
        const QString slashName = u'/' + library;
        for (const QString& path : libraries()) {
            if (path.contains(slashName))
                return true;
        }
        return false;
    }

    [[nodiscard]] QStringList loadedOf(const QStringList& libraries) const
    {
        QStringList loaded;
        for (const QString& library : libraries) {
            if (hasLoaded(library))
                loaded.append(library);
        }
        return loaded;
    }

private:
    QProcess m_process;
};

} // namespace

class RunnerLoadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LocalCloudControl cloud(LocalCloudControl::addressFromEnvironment());
        if (!cloud.isValid())
            QSKIP("BREVLO_LOCALCLOUD_URL is not set: the local stack is needed");
        // Frees the counter user of any other computer it was bound to.
        QVERIFY2(cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA)), "the demo data could not be loaded");
    }

    void entryScreenShowsWithoutWhatOnlySomeScreensNeed()
    {
        RunningRunner runner({});
        QVERIFY(runner.awaitLine(QStringLiteral("first-frame")));
        const QStringList loaded = runner.loadedOf(kNotBeforeNeeded);
        QVERIFY2(loaded.isEmpty(), qPrintable(QStringLiteral("loaded before needed: ") + loaded.join(u' ')));
    }

    // With no printer saved (fresh preferences), the counter has no printer to look for.
    void liveStreamLoadsWhenTheDashboardListens()
    {
        QTemporaryDir preferences;
        QVERIFY(preferences.isValid());
        RunningRunner runner({QStringLiteral("BREVLO_RUNNER_SIGN_IN=chidi@example.com"),
                              QStringLiteral("BREVLO_RUNNER_SIGN_IN_PASSWORD=demo-staff-1"),
                              QStringLiteral("XDG_CONFIG_HOME=") + preferences.path()});
        QCOMPARE(runner.awaitLine(QStringLiteral("signed-in ")).value_or(QStringLiteral("(no screen)")),
                 QStringLiteral("StaffDashboard"));
        QTRY_VERIFY_WITH_TIMEOUT(runner.hasLoaded(QStringLiteral("libbrevlo_firebase_live")), kTimeoutMs);
        const QStringList loaded = runner.loadedOf(kPrinterBackEnds);
        QVERIFY2(loaded.isEmpty(), qPrintable(QStringLiteral("loaded with no printer: ") + loaded.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(RunnerLoadingTest)
#include "runner_loading_test.moc"
