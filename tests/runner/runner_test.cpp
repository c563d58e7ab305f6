// The Linux runner as a user starts it: exit codes, the arguments the engine receives, the order
// in which the plug-ins are registered, what each publishes, and the web engine readied in time.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString errorOutput;
};

Run runRunner(const QString& program, const QStringList& arguments, const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVLO_RUNNER_CLOSE_AFTER_MS"), QStringLiteral("200"));
    env.insert(QStringLiteral("BREVLO_ENGINE_TRACE"), QStringLiteral("1"));
    for (const QString& entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// What follows the prefix on each line of the engine's trace that has it, in order.
QStringList traced(const QString& output, const QString& prefix)
{
    QStringList found;
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(prefix))
            found.append(line.mid(prefix.size()));
    }
    return found;
}

} // namespace

class RunnerTest : public QObject {
    Q_OBJECT

private slots:
    void exitsWithZeroAfterTheWindowCloses()
    {
        const Run run = runRunner(QStringLiteral(RUNNER_PATH), {});
        QCOMPARE(run.exitCode, 0);
    }

    void exitsWithOneWithoutItsModule()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("brevlo"));
        QVERIFY(QFile::copy(QStringLiteral(RUNNER_PATH), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ExeOwner | QFile::ReadOwner));
        QDir(folder.path()).mkdir(QStringLiteral("data"));

        const Run run = runRunner(copy, {});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.errorOutput.contains(QLatin1String("entry arguments")));
    }

    // The ID token would travel in the clear to that address.
    void refusesToStartWithAPlainHttpBackendElsewhere()
    {
        const Run run = runRunner(QStringLiteral(RUNNER_PATH), {},
                                  {QStringLiteral("BREVLO_BACKEND_URL=http://backend.example.com/api")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errorOutput.contains(QLatin1String("brevlo cannot start: The setting backendUrl is "
                                                        "\"http://backend.example.com/api\"")),
                 qPrintable(run.errorOutput));
    }

    void argumentsReachTheEngineUnchanged()
    {
        const QStringList arguments{
            QStringLiteral("plain"),     QStringLiteral("two words"), QStringLiteral("Ikeja ₦ ünïcödé"),
            QStringLiteral("-platform"), QStringLiteral(""),          QStringLiteral("\"quoted\"")};
        const Run run = runRunner(QStringLiteral(RUNNER_PATH), arguments);
        QCOMPARE(run.exitCode, 0);

        const QStringList traces = traced(run.errorOutput, "engine: entry arguments ");
        QCOMPARE(traces.size(), 1);
        const QJsonArray received = QJsonDocument::fromJson(traces.first().toUtf8()).array();
        QCOMPARE(received.toVariantList(), QVariant(arguments).toList());
    }

    void registersThePluginsInTheirFixedOrder()
    {
        const Run run = runRunner(QStringLiteral(RUNNER_PATH), {});
        QCOMPARE(run.exitCode, 0);
        const QStringList expected{"brevlo.firestore",     "brevlo.file_selection",       "brevlo.firebase_auth",
                                   "brevlo.firebase_core", "brevlo.file_storage",         "brevlo.receipt_printer",
                                   "brevlo.geolocation",   "brevlo.local_authentication", "brevlo.permissions",
                                   "brevlo.bluetooth_le",  "brevlo.url_launcher",         "brevlo.web_view"};
        QCOMPARE(traced(run.errorOutput, "engine: plug-in "), expected);
    }

    // Each service under its own plug-in's name, in the table's order; the five plug-ins that no
    // screen calls on publish nothing.
    void publishesEachServiceUnderItsPluginsName()
    {
        const Run run = runRunner(QStringLiteral(RUNNER_PATH), {});
        QCOMPARE(run.exitCode, 0);
        const QStringList expected{"brevlo.firestore firebase::Firestore",
                                   "brevlo.file_selection file_selection::DialogFileSelector",
                                   "brevlo.firebase_auth firebase::Auth",
                                   "brevlo.firebase_core firebase::FirebaseApp",
                                   "brevlo.receipt_printer receipt_printer::ReceiptPrinterLibrary",
                                   "brevlo.bluetooth_le receipt_printer::LoadedPrinters",
                                   "brevlo.url_launcher url_launcher::UrlLauncher"};
        QCOMPARE(traced(run.errorOutput, "engine: published "), expected);
    }

    // The map page and the web page screen need the web engine readied before the application
    // object: only then does the engine start with a shared OpenGL context.
    void readiesTheWebEngineBeforeTheApplicationObject()
    {
        const Run run = runRunner(QStringLiteral(RUNNER_PATH), {});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(traced(run.errorOutput, "engine: OpenGL contexts shared "), QStringList{"1"});
    }
};

QTEST_GUILESS_MAIN(RunnerTest)
#include "runner_test.moc"
