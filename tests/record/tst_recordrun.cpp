// The record file of the real tool, recording while it reads cyclically from the simulated sensor on
// a pseudo-terminal; the simulator drops, garbles and prefixes noise to replies. The file is read back
// with the tests' own record reader and every line checked against the bytes the simulator sent.
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "tests/support/modbusreference.h"
#include "tests/support/recordfilereader.h"
#include "tests/support/simprocess.h"

using testsupport::SimProcess;

namespace {

constexpr int Patience = 60000; // ms, for a run of a few hundred polls on a busy machine

const QString ExpectedReply = QString::fromLatin1(
    testsupport::MeasurementReply(1, testsupport::Pm25Tenths, testsupport::Pm10Tenths).toHex(' ').toUpper());

// The recording program, with its documents folder in home.
class RecordRun {
public:
    RecordRun(const QString& home, const SimProcess& sim) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("VT28C71_PORTS", sim.portPath());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~RecordRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    void start(const QStringList& args) { process.start(QStringLiteral(VT_RECORD_RUN), args); }
    // Reads output lines until one starts with prefix; its rest, or empty when the program ended.
    QString waitFor(const QString& prefix, const std::function<bool(const QString&)>& enough = {}) {
        QDeadlineTimer deadline(Patience);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(prefix + ' ')) {
                    last = line.mid(prefix.size() + 1);
                    if (!enough || enough(last))
                        return last;
                }
            }
            if (process.state() == QProcess::NotRunning)
                return {};
            process.waitForReadyRead(100);
        }
        return {};
    }
    QProcess process;
    QString last;
};

// Every line as its result says: readings exact, bytes as the simulator sent them, times rising.
void CheckRows(const testsupport::RecordFile& file, QMap<QString, int>& results) {
    QDateTime previous;
    double previousElapsed = -1;
    for (qsizetype r = 0; r < file.rows.size(); ++r) {
        auto field = [&](const char* column) { return file.field(r, QLatin1String(column)); };
        const QString where = QStringLiteral("line %1: %2").arg(r + 1).arg(file.rows[r].join(','));
        const QDateTime time = QDateTime::fromString(field("time"), Qt::ISODateWithMs);
        QVERIFY2(time.isValid(), qPrintable(where));
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$")
                     .match(field("time"))
                     .hasMatch(),
                 qPrintable(where));
        QVERIFY2(!previous.isValid() || time >= previous, qPrintable(where));
        const double elapsed = field("elapsed_s").toDouble();
        QVERIFY2(elapsed >= previousElapsed, qPrintable(where));
        previous = time;
        previousElapsed = elapsed;

        const QString result = field("result");
        const QString reply = field("reply");
        results[result]++;
        const bool reading = result == "ok";
        QCOMPARE(field("pm2_5"), reading ? QStringLiteral("12.3") : QString());
        QCOMPARE(field("pm10"), reading ? QStringLiteral("45.6") : QString());
        if (result == "noise" && field("request").isEmpty())
            continue; // bytes that came with no request open
        QCOMPARE(field("request"), QStringLiteral("01 03 00 00 00 02 C4 0B"));
        QCOMPARE(field("address"), QStringLiteral("1"));
        QCOMPARE(field("round_trip_ms").isEmpty(), reply.isEmpty());
        if (result == "ok") {
            QCOMPARE(reply, ExpectedReply);
        } else if (result == "no-reply") {
            QVERIFY2(reply.isEmpty(), qPrintable(where));
        } else if (result == "crc-error") {
            // One byte of the reply changed.
            const QStringList got = reply.split(' ');
            const QStringList want = ExpectedReply.split(' ');
            QCOMPARE(got.size(), want.size());
            int differing = 0;
            for (qsizetype i = 0; i < got.size(); ++i)
                differing += got[i] != want[i];
            QVERIFY2(differing == 1, qPrintable(where));
        } else if (result == "noise") {
            QVERIFY2(!reply.isEmpty() && reply != ExpectedReply, qPrintable(where));
        } else {
            QFAIL(qPrintable("a result the simulator's faults cannot give: " + where));
        }
    }
}

} // namespace

class TestRecordRun : public QObject {
    Q_OBJECT
private slots:
    void faultsOnTheLine() {
        SimProcess sim;
        QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--drop", "0.15", "--corrupt", "0.15",
                                                                  "--noise", "0.15", "--seed", "11"}),
                 qPrintable(sim.error()));
        QTemporaryDir home;
        RecordRun run(home.path(), sim);
        run.start({"50", "200"});
        const QString path = run.waitFor("path");
        QVERIFY2(path.startsWith(home.path() + "/Documents/VT28C71 records/vt28c71-"), qPrintable(path));
        QVERIFY(!run.waitFor("done").isEmpty());
        QVERIFY(run.process.waitForFinished(Patience));
        QCOMPARE(run.process.exitCode(), 0);

        const testsupport::RecordFile file = testsupport::ReadRecordFile(path);
        QVERIFY2(file.ok(), qPrintable(file.error));
        QCOMPARE(file.comment("port"), "COM1 = " + sim.portPath());
        QCOMPARE(file.comment("line"), QStringLiteral("9600 8N1"));
        QCOMPARE(file.rows.size(), run.last.toLongLong());
        QVERIFY(file.rows.size() >= 200);
        QMap<QString, int> results;
        CheckRows(file, results);
        if (QTest::currentTestFailed())
            return;
        // Each fault shows, at roughly the rate asked: 15 % of 200 is 30, and 5 is far below it.
        for (const char* result : {"ok", "no-reply", "crc-error", "noise"})
            QVERIFY2(results.value(result) >= 5,
                     qPrintable(QStringLiteral("%1: %2").arg(result).arg(results.value(result))));
    }

    // Killed mid-run, the tool leaves a file that parses and holds every exchange it had reported
    // closed a moment before.
    void killed() {
        SimProcess sim;
        QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--drop", "0.2", "--seed", "3"}),
                 qPrintable(sim.error()));
        QTemporaryDir home;
        RecordRun run(home.path(), sim);
        run.start({"50"});
        const QString path = run.waitFor("path");
        QVERIFY(!path.isEmpty());
        const QString closed = run.waitFor("closed", [](const QString& n) { return n.toInt() >= 40; });
        QVERIFY(!closed.isEmpty());
        ::kill(static_cast<pid_t>(run.process.processId()), SIGKILL);
        QVERIFY(run.process.waitForFinished(Patience));
        QCOMPARE(run.process.exitStatus(), QProcess::CrashExit);
        // The last report read may lag behind what came after it; none is ahead of the file.
        while (run.process.canReadLine()) {
            const QString line = QString::fromUtf8(run.process.readLine()).trimmed();
            if (line.startsWith("closed "))
                run.last = line.mid(7);
        }
        const testsupport::RecordFile file = testsupport::ReadRecordFile(path);
        QVERIFY2(file.ok(), qPrintable(file.error));
        QVERIFY2(file.rows.size() >= run.last.toLongLong(),
                 qPrintable(QStringLiteral("%1 lines, %2 reported").arg(file.rows.size()).arg(run.last)));
        QMap<QString, int> results;
        CheckRows(file, results);
    }
};

QTEST_GUILESS_MAIN(TestRecordRun)
#include "tst_recordrun.moc"
