// vt28c71 log against the simulated sensor: the record it writes (to a file or standard output)
// read back with a reader of the test's own, the summary, the status line on a terminal only, and
// the file that SIGINT, SIGTERM and SIGKILL leave behind.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <optional>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/cli/clirunner.h"
#include "tests/support/recordfilereader.h"
#include "tests/support/simprocess.h"

using testsupport::CliRun;
using testsupport::RecordFile;

namespace {

// The poll the tool sends to address 1, as the record writes it. record() compares each row's
// request with this text, so a test that polls another address needs another string.
const QString ReadRequest = QStringLiteral("01 03 00 00 00 02 C4 0B");
// How long a run that gets its answers may wait for each (a loaded machine is slow to answer).
constexpr int GenerousWaitMs = 5000;

// Every row's time after the one before, and elapsed_s never falling.
void VerifyTimesRise(const RecordFile& record) {
    // Starts at the second row, so a record of no rows or one row passes. A failed QVERIFY returns
    // from this helper only: the test is marked failed, but the caller carries on.
    for (qsizetype row = 1; row < record.rows.size(); ++row) {
        // Compared as text, so this relies on a time format that sorts in the order of the clock.
        QVERIFY(record.field(row - 1, "time") <= record.field(row, "time"));
        QVERIFY(record.field(row - 1, "elapsed_s").toDouble() <= record.field(row, "elapsed_s").toDouble());
    }
}

// Reads the whole file again on each call, so stopped() can use it to watch a record grow. Errors
// in the record are not looked at here; a test that cares must check ok() itself.
qsizetype RowsIn(const QString& path) {
    return testsupport::ReadRecordFile(path).rows.size();
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the _data slot of the same name,
// with init() before every row. The tests need different simulator options, so each one starts
// m_sim itself before it runs the tool.
class CliLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void record_data();
    void record();
    void durationAndInterval();
    void intervalKeepsItsSchedule();
    void quietLeavesOnlyData();
    void statusLineOnlyOnATerminal();
    void outputs_data();
    void outputs();
    void stopped_data();
    void stopped();
    void outputThatCannotBeWritten();

private:
    // Called after m_sim.start() and added to the end of the tool's arguments. The run that needs
    // a missing port leaves this out and passes its own -p.
    QStringList port() const { return {QStringLiteral("-p"), m_sim.portPath()}; }

    testsupport::SimProcess m_sim;
    // Optional so that init() can replace it: destroying a QTemporaryDir removes the folder and
    // what is in it.
    std::optional<QTemporaryDir> m_dir;
};

// emplace() destroys the last folder before it makes the new one. The tests use fixed names such
// as run.csv, and the tool refuses to overwrite a file without --force, so a shared folder would
// make the second row of record() fail.
void CliLog::init() {
    m_dir.emplace(); // a fresh folder for each run's files
    QVERIFY(m_dir->isValid());
}

void CliLog::record_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<int>("exitCode");
    // An empty list means that the order is not known, and record() then asks only for a mix.
    QTest::addColumn<QStringList>("results"); // each row's result, in order
    // A regular expression searched for in standard error; without ^ or $ it may match anywhere in
    // the text.
    QTest::addColumn<QString>("err");

    const QStringList fixed = testsupport::FixedValues;
    const QStringList fiveOk(5, QStringLiteral("ok"));
    QTest::newRow("to a file") << fixed << QStringList{"log", "--count", "5", "--interval", "0"} << true << 0
                               << fiveOk
                               << "^5 exchanges in 0:0[0-9] \\([^)]+ at 9600 8N1\\)\\n  results: ok 5\\n";
    QTest::newRow("to standard output") << fixed << QStringList{"log", "--count", "5", "--interval", "0"}
                                        << false << 0 << fiveOk << "^5 exchanges in ";
    // Only the tool is told the speed; this row adds no simulator option for it.
    QTest::newRow("at 19200 baud") << fixed << QStringList{"log", "--count", "2", "-b", "19200"} << true << 0
                                   << QStringList{"ok", "ok"} << "at 19200 8N1\\)";
    // The simulator answers as address 5 while the tool still asks address 1, so every poll runs
    // into its 200 ms timeout.
    QTest::newRow("no reply") << fixed + QStringList{"--address", "5"}
                              << QStringList{"log", "--count", "3", "--interval", "0", "--timeout", "200"}
                              << true << 2 << QStringList(3, "no-reply")
                              << "results: no-reply 3\\n(.|\\n)*\\nvt28c71: no reply within 200 ms \\(port ";
    // --count counts polls, not attempts: 2 polls with 1 retry each make 4 exchanges, and each has
    // its own row.
    QTest::newRow("each retry recorded")
        << fixed + QStringList{"--drop", "1"}
        << QStringList{"log", "--count", "2", "--interval", "0", "--timeout", "200", "--retries", "1"} << true
        << 2 << QStringList(4, "no-reply") << "results: no-reply 4\\n";
    // The simulator hangs up after three replies, like an adapter pulled out: one error line, after the
    // summary.
    QTest::newRow("the line lost")
        << fixed + QStringList{"--hangup", "3"} << QStringList{"log", "--count", "10", "--interval", "0"}
        << true << 3 << QStringList{"ok", "ok", "ok", "no-reply"}
        << "(?s)^4 exchanges in [^\\n]+\\n  results: ok 3, no-reply 1\\n.*\\nvt28c71: the port "
           "failed: the device went away \\(adapter unplugged or the line hung up\\) "
           "\\(port [^ ]+, 9600 baud, address 1\\); [^\\n]+\\n$";
    // Some polls succeed here, so the exit code is 0 despite the CRC errors. The optional group in
    // the pattern lets other results stand between the two counts.
    QTest::newRow("a bad CRC now and then")
        << fixed + QStringList{"--corrupt", "0.5", "--seed", "7"}
        << QStringList{"log", "--count", "40", "--interval", "0", "--timeout", "300"} << true << 0
        << QStringList{} << "results: ok [0-9]+, (.*, )?crc-error [0-9]+";
}

// Runs the tool to its end with one row's options, checks its messages and exit code, then reads
// the record back from wherever it went and checks it field by field.
void CliLog::record() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, arguments);
    QFETCH(bool, toFile);
    QVERIFY2(m_sim.start(simulator), qPrintable(m_sim.error()));
    const QString path = m_dir->filePath(QStringLiteral("run.csv"));
    if (toFile) {
        arguments << QStringLiteral("--output") << path;
    }
    // Rows about silence bring their own short timeout, which must stay: four unanswered attempts
    // take about 0.8 s at 200 ms, but would take 20 s at 5000 ms.
    if (!arguments.contains(QLatin1String("--timeout"))) {
        arguments << QStringLiteral("--timeout") << QString::number(GenerousWaitMs);
    }
    const CliRun run = testsupport::RunCli(arguments + port());
    QVERIFY(run.finished);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    // Checked before the exit code, so that a run that went wrong shows its own message in the
    // test log.
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
    QCOMPARE(run.exitCode, exitCode);

    const RecordFile record = toFile ? testsupport::ReadRecordFile(path) : testsupport::ParseRecord(run.out);
    QVERIFY2(record.ok(), qPrintable(record.error));
    QCOMPARE(record.comments.value(0), QStringLiteral("VT28C71-DS record"));
    QVERIFY(record.comment(QStringLiteral("program")).startsWith(QLatin1String("vt28c71 ")));
    // The tool was given portPath(), but the record must name devicePath().
    QCOMPARE(record.comment(QStringLiteral("port")), m_sim.devicePath());
    QCOMPARE(
        record.columns,
        QString("time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply").split(u','));
    QFETCH(QStringList, results);
    QStringList seen;
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        const QString result = record.field(row, "result");
        seen.append(result);
        QCOMPARE(record.field(row, "request"), ReadRequest);
        QCOMPARE(record.field(row, "address"), QStringLiteral("1"));
        if (result == QLatin1String("ok")) {
            QCOMPARE(record.field(row, "pm2_5"), QStringLiteral("12.3"));
            QCOMPARE(record.field(row, "pm10"), QStringLiteral("45.6"));
            // The same values as the two readings above: 00 7B is 123 and 01 C8 is 456, in tenths
            // 12.3 and 45.6. A change to FixedValues changes all three texts.
            QCOMPARE(record.field(row, "reply"), QStringLiteral("01 03 04 00 7B 01 C8 8A 2C"));
        } else {
            // A failed exchange leaves the reading empty, so that it cannot pass for a measured
            // zero.
            QVERIFY(record.field(row, "pm2_5").isEmpty());
        }
    }
    if (results.isEmpty()) {
        // A mix, whatever else the garbled bytes came to.
        QCOMPARE(seen.size(), 40);
        QVERIFY(seen.contains("ok") && seen.contains("crc-error"));
    } else {
        // Compares length as well as order. The loop above passes on a record without rows, so
        // this is what catches missing or extra ones.
        QCOMPARE(seen, results);
    }
    VerifyTimesRise(record);
}

// Checks the limits that hold on a slow machine too, rather than an exact number of rows, since a
// late poll may skip slots.
void CliLog::durationAndInterval() {
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const QString path = m_dir->filePath(QStringLiteral("paced.csv"));
    const CliRun run = testsupport::RunCli(
        QStringList{"log", "--duration", "1.2", "--interval", "300", "--output", path} + port());
    QCOMPARE(run.exitCode, 0);
    const RecordFile record = testsupport::ReadRecordFile(path);
    QVERIFY2(record.ok(), qPrintable(record.error));
    // However slow the machine: no poll starts after the end, none before its slot of the schedule,
    // and no two in one slot.
    QVERIFY(!record.rows.isEmpty());
    // Slots are counted from the first poll, while the 1.2 s limit below applies to elapsed_s as
    // it stands.
    const double first = record.field(0, "elapsed_s").toDouble();
    qint64 lastSlot = -1;
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        const double elapsed = record.field(row, "elapsed_s").toDouble();
        QVERIFY(elapsed < 1.2);
        // The 1.5 ms forgives rounding and a slightly early start: 0.299 s after the first poll
        // gives 0.3005 / 0.3, slot 1, while 0.298 s gives slot 0 and fails as a second poll in
        // that slot.
        const auto slot = static_cast<qint64>(std::floor((elapsed - first + 0.0015) / 0.3));
        QVERIFY2(slot > lastSlot, qPrintable(QStringLiteral("row %1 at %2 s").arg(row).arg(elapsed)));
        lastSlot = slot;
    }
}

// Polls keep the schedule of the first: however many have gone before, they start as far into
// their slots as the first ones did, so the run does not drift.
void CliLog::intervalKeepsItsSchedule() {
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const QString path = m_dir->filePath(QStringLiteral("scheduled.csv"));
    constexpr int Polls = 100;
    // In seconds, the same 40 ms as the --interval argument below; change both together.
    constexpr double Interval = 0.04;
    const CliRun run =
        testsupport::RunCli(QStringList{"log", "--count", QString::number(Polls), "--interval", "40",
                                        "--timeout", QString::number(GenerousWaitMs), "-o", path} +
                            port());
    QCOMPARE(run.exitCode, 0);
    const RecordFile record = testsupport::ReadRecordFile(path);
    QVERIFY2(record.ok(), qPrintable(record.error));
    // The slices of 20 below need the full 100 rows.
    QCOMPARE(record.rows.size(), Polls);
    // Where in its slot each poll started: late ones on a busy machine now and then, but no drift,
    // which would move the later polls further into their slots than the early ones.
    const double first = record.field(0, "elapsed_s").toDouble();
    QList<double> inSlot;
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        const double since = record.field(row, "elapsed_s").toDouble() - first;
        // The 0.0125 is a part of a slot, 0.5 ms here. A poll at 0.1197 s counts as 0.3 ms early
        // for slot 3, not as 39.7 ms late in slot 2, which would upset the median.
        inSlot.append(since - Interval * std::floor(since / Interval + 0.0125));
    }
    // Takes a copy because it sorts. Of 20 values it returns the eleventh, so up to nine late
    // polls cannot pull it up. The list must not be empty.
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    const double early = median(inSlot.mid(0, 20));
    const double late = median(inSlot.mid(Polls - 20));
    // The two medians lie about 80 polls apart, so a drift of 0.2 ms a poll would add up to 16 ms,
    // beyond the 10 ms allowed.
    QVERIFY2(late - early < Interval / 4,
             qPrintable(QStringLiteral("the first polls %1 ms into their slots, the last %2 ms")
                            .arg(early * 1000)
                            .arg(late * 1000)));
}

// Uses a terminal on purpose: there the tool would show both status line and summary, so an empty
// error stream proves that -q silences both.
void CliLog::quietLeavesOnlyData() {
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const CliRun run =
        testsupport::RunCliOnTerminal(QStringList{"-q", "log", "--count", "2", "--interval", "0", "--timeout",
                                                  QString::number(GenerousWaitMs)} +
                                      port());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(testsupport::ParseRecord(run.out).rows.size(), 2);
}

void CliLog::statusLineOnlyOnATerminal() {
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const QStringList arguments =
        QStringList{
            "log", "--count", "3", "--interval", "200", "--timeout", QString::number(GenerousWaitMs)} +
        port();
    const CliRun piped = testsupport::RunCli(arguments);
    QCOMPARE(piped.exitCode, 0);
    // The status line is redrawn with a carriage return, so none may turn up in piped output.
    QVERIFY2(!piped.err.contains('\r'), piped.err.constData());
    const CliRun shown = testsupport::RunCliOnTerminal(arguments);
    QCOMPARE(shown.exitCode, 0);
    // The escape at the end, ESC [K, clears the rest of the line, so a shorter status leaves
    // nothing of a longer one behind.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("\\rPM2\\.5 12\\.3  PM10 45\\.6 ug/m3 \\| ok [123] \\| 0:0[0-9]\\x1b\\[K"))
                 .match(QString::fromUtf8(shown.err))
                 .hasMatch(),
             shown.err.constData());
    // Taken away before the summary.
    QVERIFY(shown.err.contains("\r\x1b[K3 exchanges in "));

    // With the record on the same terminal: taken away before each of its lines too.
    const CliRun both =
        testsupport::RunCliOnTerminal(arguments, QProcessEnvironment::systemEnvironment(), 60000, true);
    QCOMPARE(both.exitCode, 0);
    const QString seen = QString::fromUtf8(both.err);
    QVERIFY2(seen.contains(QStringLiteral("\x1b[K")), both.err.constData());
    // After a status line the next character must be a carriage return; anything else would be a
    // row written on to the end of the status.
    QVERIFY2(!QRegularExpression(QStringLiteral("\\| 0:0[0-9]\\x1b\\[K[^\\r]")).match(seen).hasMatch(),
             both.err.constData());
    // The reply is the last column, so these bytes with a line end mark a whole row, one for each
    // of the three polls.
    QCOMPARE(both.err.count("01 03 04 00 7B 01 C8 8A 2C\n"), 3);
}

// A caught signal ends the tool with 128 plus its number: 143 for SIGTERM (15), 130 for SIGINT
// (2). SIGKILL cannot be caught, and stopped() returns before it would compare the -1.
void CliLog::stopped_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM while polling") << int(SIGTERM) << 0 << 143;
    QTest::newRow("SIGINT while polling") << int(SIGINT) << 0 << 130;
    // The signal arrives during a minute's wait and has to cut it short, as stopped() allows only
    // 30 s for the exit.
    QTest::newRow("SIGTERM between polls") << int(SIGTERM) << 60000 << 143;
    QTest::newRow("SIGKILL while polling") << int(SIGKILL) << 0 << -1;
}

// Starts the tool without a count, waits until rows are in the file, sends the signal and checks
// that the record is still whole. It uses QProcess directly because it has to act while the tool
// runs.
void CliLog::stopped() {
    QFETCH(int, signal);
    QFETCH(int, interval);
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const QString path = m_dir->filePath(QStringLiteral("stopped.csv"));
    QProcess log;
    log.start(testsupport::CliBinary(),
              QStringList{"log", "--interval", QString::number(interval), "--timeout",
                          QString::number(GenerousWaitMs), "--output", path} +
                  port());
    QVERIFY(log.waitForStarted());
    // Some exchanges closed; with a minute's interval, the first one.
    const qsizetype wanted = interval == 0 ? 20 : 1;
    QTRY_VERIFY_WITH_TIMEOUT(RowsIn(path) >= wanted, 30000);
    // Counted again, since more rows may have come in after the wait was met. Every row seen here
    // must still be there after the signal.
    const qsizetype closedBefore = RowsIn(path);
    // Also guards the kill below: processId() is 0 once the process has ended, and kill() with 0
    // signals the test's own process group.
    QVERIFY2(log.state() == QProcess::Running,
             qPrintable(QStringLiteral("log ended before the signal, exit %1: %2")
                            .arg(log.exitCode())
                            .arg(QString::fromUtf8(log.readAllStandardError()))));
    ::kill(static_cast<pid_t>(log.processId()), signal);
    QVERIFY(log.waitForFinished(30000));

    const RecordFile record = testsupport::ReadRecordFile(path);
    QVERIFY2(record.ok(), qPrintable(record.error));
    QVERIFY(record.rows.size() >= closedBefore);
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        QCOMPARE(record.field(row, "result"), QStringLiteral("ok"));
    }
    VerifyTimesRise(record);
    // A killed process prints no summary and has no exit code of its own, so the record checked
    // above is all there is to test.
    if (signal == SIGKILL) {
        QCOMPARE(log.exitStatus(), QProcess::CrashExit);
        return;
    }
    QCOMPARE(log.exitStatus(), QProcess::NormalExit);
    QTEST(log.exitCode(), "exitCode");
    const QString err = QString::fromUtf8(log.readAllStandardError());
    // Stops at the singular, so it fits both "1 exchange" and "20 exchanges". The number must
    // agree with the rows in the file.
    QVERIFY2(err.startsWith(QStringLiteral("%1 exchange").arg(record.rows.size())), qPrintable(err));
    QVERIFY2(
        err.contains(QStringLiteral("  record: %1 (%2 exchanges)\n").arg(path).arg(record.rows.size())) ||
            err.contains(QStringLiteral("  record: %1 (%2 exchange)\n").arg(path).arg(record.rows.size())),
        qPrintable(err));
}

void CliLog::outputs_data() {
    QTest::addColumn<QStringList>("output");  // the options that name it
    QTest::addColumn<QString>("redirection"); // of standard output, as bash writes it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("recordOnStandardOutput");
    QTest::addColumn<QString>("err");
    QTest::newRow("-o -") << QStringList{"-o", "-"} << QString() << 0 << true << "^2 exchanges in ";
    QTest::newRow("/dev/stdout") << QStringList{"--output", "/dev/stdout"} << QString() << 0 << true
                                 << "^2 exchanges in ";
    QTest::newRow("/dev/null") << QStringList{"-o", "/dev/null"} << QString() << 0 << false
                               << "  record: /dev/null \\(2 exchanges\\)\\n$";
    // Linux fails every write to /dev/full with "no space left", which stands in for a full disk.
    QTest::newRow("a full disk") << QStringList{} << ">/dev/full" << 1 << false
                                 << "^vt28c71: cannot write the record to standard output: No space left on "
                                    "device \\(port [^)]+\\); ";
}

// Where the record goes: standard output by name, devices as they are, and a full disk said so.
void CliLog::outputs() {
    QFETCH(QStringList, output);
    QFETCH(QString, redirection);
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    QProcess bash;
    // bash takes the first argument after the command text as $0 and the rest as $@, so paths need
    // no quoting of their own. exec puts the tool in the place of bash, so the exit code read
    // below is the tool's.
    bash.start(QStringLiteral("bash"),
               QStringList{"-c", "exec \"$0\" \"$@\" " + redirection, testsupport::CliBinary(), "log",
                           "--count", "2", "--interval", "0", "--timeout", QString::number(GenerousWaitMs)} +
                   output + port());
    QVERIFY(bash.waitForFinished(60000));
    QFETCH(int, exitCode);
    QCOMPARE(bash.exitCode(), exitCode);
    const QByteArray out = bash.readAllStandardOutput();
    QFETCH(bool, recordOnStandardOutput);
    // Output sent to a device does not reach this pipe, so those rows expect nothing here.
    QCOMPARE(testsupport::ParseRecord(out).rows.size(), recordOnStandardOutput ? 2 : 0);
    QFETCH(QString, err);
    const QString printed = QString::fromUtf8(bash.readAllStandardError());
    QVERIFY2(QRegularExpression(err).match(printed).hasMatch(), qPrintable(printed));
}

// Three runs in turn: an existing file is refused and left as it was, --force replaces it, and a
// port that cannot be opened leaves no new file.
void CliLog::outputThatCannotBeWritten() {
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const QString existing = m_dir->filePath(QStringLiteral("kept.csv"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("yesterday's run\n");
    file.close();
    const CliRun run = testsupport::RunCli(QStringList{"log", "--count", "1", "--output", existing} + port());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("vt28c71: cannot create the record file " + existing.toUtf8() +
                                ": the file exists ("),
             run.err.constData());
    QVERIFY(run.err.contains("add --force to replace one\n"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exit code alone would not show whether the file had been emptied before the refusal.
    QCOMPARE(file.readAll(), QByteArray("yesterday's run\n"));
    file.close();
    // --force replaces it.
    const CliRun forced =
        testsupport::RunCli(QStringList{"log", "--count", "1", "--force", "-o", existing} + port());
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(RowsIn(existing), 1);

    // The port fails after the file was made: no empty record stays behind.
    const QString fresh = m_dir->filePath(QStringLiteral("fresh.csv"));
    const CliRun noPort = testsupport::RunCli(
        QStringList{"log", "--count", "1", "--output", fresh, "-p", "/nonexistent/ttyUSB0"});
    // The same exit code as for a line lost during the run.
    QCOMPARE(noPort.exitCode, 3);
    QVERIFY(!QFile::exists(fresh));
}

QTEST_GUILESS_MAIN(CliLog)
#include "tst_clilog.moc"
