// vt28c71 test on the simulated bus with short plan times: a batch of 8 with a silent module, one
// reading 30 % high and a frozen one; the faults that end a test early (a module silent mid-test, the
// line hung up, the adapter pulled, a full disk, a signal); references of each kind; serial numbers
// that would break a file name, a page or a spreadsheet; the exit status of each.

#include <csignal>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "master/stationlog.h"
#include "tests/cli/clirunner.h"
#include "tests/support/simprocess.h"

namespace {

// Short enough for a test, long enough for a frozen module to show it: readings every quarter second.
const QByteArray ShortPlan = R"({"warm_up_s": 1, "test_s": 4, "poll_interval_s": 0.25})";
// The air high enough that 30 % more lies outside ±(10 ug/m3 + 10 %) of it.
QStringList RaisedAir(int modules) {
    // Three modules, say, give six strings: "--module", "1:offset=60", "--module", "2:offset=60"
    // and so on. A reading 30 % over x leaves the band once 0.3x > 10 + 0.1x, that is for x above
    // 50, which an offset of 60 clears.
    QStringList options;
    for (int address = 1; address <= modules; ++address) {
        options << QStringLiteral("--module") << QStringLiteral("%1:offset=60").arg(address);
    }
    return options;
}

// Built by Station::finish once the program has ended. The log stays empty when the station log
// could not be opened, so check its size before indexing a record.
struct StationRun {
    testsupport::CliRun run;
    QList<QStringList> log; // the station log's records, its header first
    QStringList files;      // the station folder's files
};

// A temporary folder with the plan in it and, beside the plan, the path of the station folder.
// That folder is not created here, so what finish lists in it comes from the program under test.
// Everything is removed with the object, so read the reports while it is still in scope.
class Station {
public:
    Station() {
        QFile plan(m_dir.filePath(QStringLiteral("plan.json")));
        // The file closes at the end of the constructor, which puts the plan on disk before any
        // program is started with it.
        if (plan.open(QIODevice::WriteOnly)) {
            plan.write(ShortPlan);
        }
    }
    QString path() const { return m_dir.filePath(QStringLiteral("station")); }
    QString planPath() const { return m_dir.filePath(QStringLiteral("plan.json")); }
    QString file(const QString& name) const { return QDir(path()).filePath(name); }

    // vt28c71 test on port with the short plan, this station's folder and a generous timeout.
    QStringList arguments(const QString& port, const QStringList& more) const {
        // The station's name holds a blank on purpose: whoever passes these through a shell has to
        // quote them. The extra options come last, so a caller can add a second -p to the one
        // given here.
        return QStringList{"test", "-p", port, "--plan", planPath(), "--station-dir", path(), "--timeout", "1000",
                           "--station", "line 1", "--operator", "Li"} +
               more;
    }
    // Reads the folder and the log as they stand at the call, so the program must have ended
    // first. It is separate from test() for runs that need a shell or an environment of their own.
    StationRun finish(const testsupport::CliRun& run) const {
        StationRun result{run, {}, QDir(path()).entryList(QDir::Files, QDir::Name)};
        QFile log(file(QStringLiteral("station-log.csv")));
        if (log.open(QIODevice::ReadOnly)) {
            result.log = master::ParseCsv(QString::fromUtf8(log.readAll()));
        }
        return result;
    }
    // A caller looks at run.finished before it trusts the exit code or the log.
    StationRun test(const QString& port, const QStringList& more) const {
        return finish(testsupport::RunCli(arguments(port, more)));
    }

private:
    QTemporaryDir m_dir;
};

// Positions in a log record, from Time at 0 to Failed at 8. The enum is unscoped so that a value
// indexes a QStringList directly. Its order has to follow the columns the program writes: a column
// inserted there shifts every later value here.
enum LogColumn { Time, Kind, StationName, Operator, Serial, Port, Address, Verdict, Failed };

// A file that cannot be opened reads as an empty string, so a check for some text in it fails as a
// check and not as a crash.
QString Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Both output streams in one text, for the message of a failed check.
QString Diagnose(const StationRun& run) {
    return QString::fromUtf8(run.run.out + run.run.err);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot of the same name ending in _data. The class has no fields: simulators and folders are
// locals, so they go away even when a failed check returns early, and no test leans on another.
class CliTest : public QObject {
    Q_OBJECT
private slots:
    void batchOfEight();
    void endedEarly_data();
    void endedEarly();
    void abortedBeforeFailed();
    void references_data();
    void references();
    void unsafeSerialNumbers();
    void reportsInTheChosenLanguage_data();
    void reportsInTheChosenLanguage();
    void usage_data();
    void usage();
};

void CliTest::batchOfEight() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(QStringList{"--modules", "1-8", "--module", "3:silent", "--module", "5:high=1.3", "--module",
                                   "7:frozen"} +
                       RaisedAir(8)),
             qPrintable(sim.error()));
    Station station;
    // With the batch's own median as the reference, the one high unit does not drag the reference
    // along with it, as it would an average.
    const StationRun run = station.test(sim.portPath(), {"-a", "1-8", "--serial", "S1,S2,S3,S4,S5,S6,S7,S8",
                                                         "--reference-median"});
    QVERIFY2(run.run.finished, qPrintable(Diagnose(run)));
    // The exit statuses these tests pin down: 0 when every unit passes, 1 for wrong arguments, 5
    // when a unit fails, 6 when a fault aborts the test, 130 and 143 for the two signals.
    QCOMPARE(run.run.exitCode, 5);
    // The criteria each unit misses, joined by semicolons in the order the log gives them. The
    // silent S3 has no readings to compare, so it misses both references besides the reply rate.
    // S7 still answers, and its frozen value lies within the band, so it misses only "frozen".
    const QMap<QString, QString> expected{{"S1", ""},
                                          {"S2", ""},
                                          {"S3", "reply_rate;reference_pm2_5;reference_pm10"},
                                          {"S4", ""},
                                          {"S5", "reference_pm2_5;reference_pm10"},
                                          {"S6", ""},
                                          {"S7", "frozen"},
                                          {"S8", ""}};
    // One header and eight units. This has to hold before the loop indexes the records.
    QCOMPARE(run.log.size(), 1 + 8);
    QCOMPARE(run.log.first().join(u','), QString::fromLatin1(master::StationLogHeader));
    // Record 0 is the header, so record i belongs to serial number Si at address i. That also
    // checks that the log keeps the order of the addresses.
    for (qsizetype i = 1; i < run.log.size(); ++i) {
        const QStringList& line = run.log[i];
        QCOMPARE(line[Kind], QStringLiteral("test"));
        QCOMPARE(line[Serial], QStringLiteral("S%1").arg(i));
        QCOMPARE(line[Address], QString::number(i));
        QCOMPARE(line[StationName], QStringLiteral("line 1"));
        QCOMPARE(line[Failed], expected.value(line[Serial]));
        QCOMPARE(line[Verdict], expected.value(line[Serial]).isEmpty() ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
        // The serial number, two blanks and the port's path must stand together in the output, so
        // its spacing is part of what is checked.
        QVERIFY(run.run.out.contains(QStringLiteral("S%1  ").arg(i).toUtf8() + sim.portPath().toUtf8()));
    }
    // Each unit's report twice, and the port's record with every module in it.
    QCOMPARE(run.files.filter(QStringLiteral(".html")).size(), 8);
    QCOMPARE(run.files.filter(QStringLiteral(".json")).size(), 8);
    const QStringList records = run.files.filter(QRegularExpression(QStringLiteral("^batch .*\\.csv$")));
    QCOMPARE(records.size(), 1);
    QVERIFY(Read(station.file(records.first())).contains(u"# modules: 1-8\n"));
    // The blank after S7 is part of the file name, where it ends the serial number.
    const QString frozen = Read(station.file(run.files.filter(QStringLiteral("S7 ")).filter(u".json").first()));
    QVERIFY2(frozen.contains(u"\"verdict\": \"FAIL\""), qPrintable(frozen));
    const QString high = Read(station.file(run.files.filter(QStringLiteral("S5 ")).filter(u".html").first()));
    // The criteria missed stand before those met.
    QVERIFY(high.indexOf(u"reference_pm10") < high.indexOf(u"reply_rate"));
    QVERIFY(high.contains(u"<svg"));
}

// Each row is one fault. The verdict and the failed column describe the last unit; endedEarly
// derives from them what the first unit must show.
void CliTest::endedEarly_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QString>("shell"); // a shell line before the program: limits, a signal
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("failed");

    // The module stops at 2.5 s, within a plan of 1 s warm-up and 4 s test. The line still serves
    // the other module, so this is a FAIL of one unit and not an ABORTED test.
    QTest::newRow("a module silent mid-test")
        << QStringList{"--modules", "1-2", "--module", "2:stop-after=2.5"} << QString() << 5 << "FAIL" << "reply_rate";
    QTest::newRow("the line hung up") << QStringList{"--modules", "1-2", "--hangup", "20"} << QString() << 6
                                      << "ABORTED" << "line-lost";
    // Replugging after 60 s comes long after the 5 s plan is over, so the adapter stays away for
    // the rest of the run.
    QTest::newRow("the adapter pulled")
        << QStringList{"--modules", "1-2", "--unplug-after", "2.5", "--replug-after", "60"} << QString() << 6
        << "ABORTED" << "line-lost";
    // The record outgrows the largest file this run may write: as a full disk does, mid-test.
    QTest::newRow("a full disk") << QStringList{"--modules", "1-2"} << "trap '' XFSZ; ulimit -f 3;" << 6 << "ABORTED"
                                 << "write-failed";
    // Inside the parentheses $$ is still the outer shell's process number, and exec puts the
    // program in that same process, so the signal reaches the program itself. After 3 s the
    // warm-up of 1 s is over and the test is under way. The 130 is 128 + 2, the number of SIGINT.
    QTest::newRow("SIGINT") << QStringList{"--modules", "1-2"} << "(sleep 3; kill -INT $$) & exec" << 130 << "ABORTED"
                            << "stopped";
    // As for SIGINT, with 128 + 15 for SIGTERM.
    QTest::newRow("SIGTERM") << QStringList{"--modules", "1-2"} << "(sleep 3; kill -TERM $$) & exec" << 143
                             << "ABORTED" << "stopped";
}

void CliTest::endedEarly() {
    QFETCH(QStringList, simulator);
    QFETCH(QString, shell);
    QFETCH(int, exitCode);
    QFETCH(QString, verdict);
    QFETCH(QString, failed);
    // Declared before the simulator and so destroyed after it: the folder outlives the process
    // that has its link there.
    QTemporaryDir links;
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(simulator + QStringList{"--link", links.filePath(QStringLiteral("line"))}),
             qPrintable(sim.error()));
    Station station;
    QStringList arguments = station.arguments(sim.portPath(), {"-a", "1-2", "--serial", "U1,U2"});
    for (QString& argument : arguments) {
        argument = u'\'' + argument + u'\'';
    }
    QProcess shellRun;
    // The row's shell text goes in front of the program. With the file limit, the empty trap makes
    // the shell ignore SIGXFSZ, and a started program inherits that: a write past the limit then
    // returns an error instead of killing the process. After exec no shell is left to turn a
    // signal into 128 + n, so the program has to return 130 or 143 itself.
    shellRun.start(QStringLiteral("bash"),
                   {"-c", shell + u' ' + testsupport::CliBinary() + u' ' + arguments.join(u' ')});
    QVERIFY(shellRun.waitForFinished(60000));
    // The wait above has already established that the run finished, hence the fixed true.
    testsupport::CliRun cli{true, shellRun.exitCode(), shellRun.readAllStandardOutput(),
                            shellRun.readAllStandardError()};
    const StationRun run = station.finish(cli);
    QCOMPARE(run.run.exitCode, exitCode);
    // Both units get a record even when the test is aborted.
    QCOMPARE(run.log.size(), 1 + 2);
    // The module that stops is the second; every other fault ends both alike.
    const QStringList& judged = run.log.last();
    QCOMPARE(judged[Verdict], verdict);
    // Only the beginning is compared, since further criteria or details may follow.
    QVERIFY2(judged[Failed].startsWith(failed), qPrintable(judged[Failed]));
    if (verdict == QLatin1String("FAIL")) {
        QCOMPARE(run.log[1][Verdict], QStringLiteral("PASS"));
    } else {
        QCOMPARE(run.log[1][Verdict], verdict);
    }
    // What the record holds up to the fault stays, line by line whole.
    const QStringList records = run.files.filter(QRegularExpression(QStringLiteral("^batch .*\\.csv$")));
    QCOMPARE(records.size(), 1);
    const QString record = Read(station.file(records.first()));
    // A write cut off by the file limit could leave half a line; the record must still end with a
    // whole one. An empty record fails here too.
    QVERIFY(record.endsWith(u'\n'));
    // At least one good reading shows that the fault struck after measuring had begun, not at the
    // start.
    QVERIFY2(record.count(u",ok,") >= 1, qPrintable(record.left(2000)));
}

void CliTest::abortedBeforeFailed() {
    // Two ports at once: on one a module fails, the other's line is hung up.
    testsupport::SimProcess failing;
    QVERIFY2(failing.start({"--modules", "1-2", "--module", "2:silent"}), qPrintable(failing.error()));
    testsupport::SimProcess hangingUp;
    QVERIFY2(hangingUp.start({"--modules", "1-2", "--hangup", "12"}), qPrintable(hangingUp.error()));
    Station station;
    // The addresses 1-2 apply to each port, which makes four units. The serial numbers are dealt
    // out port by port: F1 and F2 to the first, H1 and H2 to the second.
    const StationRun run = station.test(failing.portPath(), {"-p", hangingUp.portPath(), "-a", "1-2", "--serial",
                                                             "F1,F2,H1,H2"});
    QVERIFY2(run.run.finished, qPrintable(Diagnose(run)));
    // A failed unit alone would give 5; the aborted port outranks it.
    QCOMPARE(run.run.exitCode, 6);
    QCOMPARE(run.log.size(), 1 + 4);
    QStringList verdicts;
    for (qsizetype i = 1; i < run.log.size(); ++i) {
        verdicts.append(run.log[i][Serial] + u' ' + run.log[i][Verdict]);
    }
    // The hung-up line does not spoil the other port: F1 still passes, and F2 fails on its own
    // account.
    QCOMPARE(verdicts, (QStringList{"F1 PASS", "F2 FAIL", "H1 ABORTED", "H2 ABORTED"}));
    // One record file per port.
    QCOMPARE(run.files.filter(QRegularExpression(QStringLiteral("^batch .*\\.csv$"))).size(), 2);
}

void CliTest::references_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("failedOfSecond");

    // Module 9 stays out of the batch, which is 1-3, and serves only as a reference. An offset of
    // 40 exceeds 10 + 10 % for any air below 300 ug/m3, so unit 2 misses both references.
    const QStringList three{"--modules", "1-3,9", "--module", "2:offset=40"};
    QTest::newRow("a module on the bus") << three << QStringList{"--reference-address", "9"} << 5
                                         << "reference_pm2_5;reference_pm10";
    // Of three readings with one raised, the middle one belongs to a sound module.
    QTest::newRow("the batch's median") << three << QStringList{"--reference-median"} << 5
                                        << "reference_pm2_5;reference_pm10";
    // TRUTH stands for a path that does not exist until the test runs; references() puts it in.
    QTest::newRow("a reference file") << three + QStringList{"--truth-interval", "1"}
                                      << QStringList{"--reference", "TRUTH"} << 5 << "reference_pm2_5;reference_pm10";
    // No module is raised here: all three units miss the references because there is nothing to
    // compare them with.
    QTest::newRow("a reference module that is silent")
        << QStringList{"--modules", "1-3,9", "--module", "9:silent"} << QStringList{"--reference-address", "9"} << 5
        << "reference_pm2_5;reference_pm10";
    // The same raised module as above goes unnoticed, as only a comparison can show an offset.
    QTest::newRow("no reference at all: every unit passes")
        << three << QStringList{} << 0 << "";
}

void CliTest::references() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, failedOfSecond);
    QTemporaryDir dir;
    const QString truth = dir.filePath(QStringLiteral("truth.csv"));
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(simulator + QStringList{"--truth", truth}), qPrintable(sim.error()));
    // QFETCH made a local copy, so the replacement leaves the table's row alone. Rows without the
    // word pass through unchanged.
    options.replaceInStrings(QStringLiteral("TRUTH"), truth);
    Station station;
    const StationRun run = station.test(sim.portPath(), QStringList{"-a", "1-3", "--serial", "R1,R2,R3"} + options);
    QVERIFY2(run.run.finished, qPrintable(Diagnose(run)));
    QCOMPARE(run.run.exitCode, exitCode);
    QCOMPARE(run.log.size(), 1 + 3);
    // Record 0 is the header, so record 2 is the second unit.
    QCOMPARE(run.log[2][Failed], failedOfSecond);
    // With a silent reference nobody passes; otherwise the others do.
    const QString others = simulator.contains(QStringLiteral("9:silent")) ? failedOfSecond : QString();
    QCOMPARE(run.log[1][Failed], others);
    QCOMPARE(run.log[3][Failed], others);
}

void CliTest::unsafeSerialNumbers() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start({"--modules", "1-4"}), qPrintable(sim.error()));
    Station station;
    // In turn: a quotation mark, markup, a path that climbs out of the folder, and a formula. None
    // may hold a comma, since commas separate the serial numbers in the option.
    const QStringList serials{"q\"uote", "<script>alert(1)</script>", "../../escape", "=cmd|' /C calc'!A0"};
    const StationRun run = station.test(sim.portPath(), {"-a", "1-4", "--serial", serials.join(u',')});
    QVERIFY2(run.run.finished, qPrintable(Diagnose(run)));
    // Such serial numbers are accepted and tested like others, not refused.
    QCOMPARE(run.run.exitCode, 0);
    // Every file stays in the station's folder, named without a quote, a slash or a leading dot.
    QVERIFY(!QFileInfo::exists(QDir(station.path()).filePath(QStringLiteral("../../escape"))));
    for (const QString& name : run.files) {
        QVERIFY2(!name.contains(u'"') && !name.contains(u'<') && !name.contains(u'/') && !name.startsWith(u'.'),
                 qPrintable(name));
    }
    QCOMPARE(run.files.filter(u".html").size(), 4);
    // In the file name the angle brackets have become underscores, which picks out the second
    // unit's page.
    const QString page = Read(station.file(run.files.filter(QStringLiteral("_script_")).filter(u".html").first()));
    // This covers the whole page, so a report cannot have a plain script element of its own
    // without failing here.
    QVERIFY(!page.contains(u"<script>"));
    QVERIFY(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"));
    // The log gives each back as typed, but for the apostrophe that keeps a spreadsheet from running it.
    QCOMPARE(run.log.size(), 1 + 4);
    // The field goes through the log's writer and back through ParseCsv, so the quotation mark
    // tests the two together.
    QCOMPARE(run.log[1][Serial], serials[0]);
    QCOMPARE(run.log[2][Serial], serials[1]);
    QCOMPARE(run.log[3][Serial], serials[2]);
    QCOMPARE(run.log[4][Serial], u'\'' + serials[3]);
}

// The windows' language, chosen in any program, is the reports' too; what vt28c71 says stays English.
void CliTest::reportsInTheChosenLanguage_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<bool>("chinese");
    // An empty settings file leaves the reports in Chinese: that is the default.
    QTest::newRow("nothing chosen") << QByteArray() << QStringList{"VT28C71-DS 测试报告", "应答率", "合格"} << true;
    QTest::newRow("English chosen") << QByteArray("[General]\nlanguage=en\n")
                                    << QStringList{"VT28C71-DS test report", "Reply rate", "met"} << false;
}

void CliTest::reportsInTheChosenLanguage() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, says);
    QFETCH(bool, chinese);
    testsupport::SimProcess sim;
    QVERIFY2(sim.start({"--modules", "1"}), qPrintable(sim.error()));
    QTemporaryDir config;
    // QFile creates the file but not the folder it lies in.
    QDir(config.path()).mkpath(QStringLiteral("vt28c71"));
    QFile file(config.filePath(QStringLiteral("vt28c71/vt28c71.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    // Closing writes the settings out before the program starts and reads them.
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program at the temporary settings, so the language chosen by whoever runs the
    // tests has no influence. Only the child's environment changes.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    Station station;
    const StationRun run = station.finish(
        testsupport::RunCli(station.arguments(sim.portPath(), {"-a", "1", "--serial", "L1"}), environment));
    QVERIFY2(run.run.finished, qPrintable(Diagnose(run)));
    QCOMPARE(run.run.exitCode, 0);
    const QString page = Read(station.file(run.files.filter(u".html").first()));
    for (const QString& words : says)
        QVERIFY2(page.contains(words), qPrintable(words));
    // The range of the common Chinese characters, U+4E00 to U+9FFF. A single one left in the
    // English report fails the next check.
    static const QRegularExpression han(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"));
    QCOMPARE(page.contains(han), chinese);
    // Holds for both rows: the console output stays free of Chinese even when the report is in it.
    QVERIFY2(!han.match(QString::fromUtf8(run.run.out + run.run.err)).hasMatch(), qPrintable(Diagnose(run)));
}

// Each row leaves out the port and pairs wrong arguments with a piece of the message expected on
// standard error.
void CliTest::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no serial numbers") << QStringList{"test", "-a", "1-2"} << "--serial";
    QTest::newRow("fewer serial numbers than modules")
        << QStringList{"test", "-a", "1-3", "--serial", "A,B"} << "2 serial numbers for 3 modules";
    // Without -a the batch is a single module, hence "for 1 modules".
    QTest::newRow("more than modules") << QStringList{"test", "--serial", "A,B"} << "2 serial numbers for 1 modules";
    // The trailing comma makes a second, empty serial number. The count of two fits the modules,
    // so the complaint is about the empty one.
    QTest::newRow("an empty serial number") << QStringList{"test", "-a", "1-2", "--serial", "A,"} << "none empty";
    QTest::newRow("two references")
        << QStringList{"test", "--serial", "A", "--reference-median", "--reference-address", "9"} << "one of";
    // Address 2 lies within 1-3: a unit cannot be measured against itself.
    QTest::newRow("the reference among the units")
        << QStringList{"test", "-a", "1-3", "--serial", "A,B,C", "--reference-address", "2"} << "one of the modules";
    QTest::newRow("a plan that is no plan")
        << QStringList{"test", "--serial", "A", "--plan", "/nonexistent/plan.json"} << "plan";
}

// No simulator runs, so the complaint has to come from the arguments alone. A log may be absent or
// hold at most one line, which leaves room for the header but for no unit.
void CliTest::usage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QTemporaryDir station;
    const testsupport::CliRun run = testsupport::RunCli(arguments + QStringList{"--station-dir", station.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(says), run.err.constData());
    // Nothing tested, nothing logged.
    QVERIFY(!QFileInfo::exists(QDir(station.path()).filePath(QStringLiteral("station-log.csv"))) ||
            Read(QDir(station.path()).filePath(QStringLiteral("station-log.csv"))).count(u'\n') <= 1);
}

// A main function with a QCoreApplication, so the tests run without a display. The moc file has to
// be included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_clitest.moc"
