// vt28c71 assign on a station's line: fresh modules, each a new simulator at the default address,
// plugged in one after another while the program keeps the port open; two modules at once, a module
// that keeps its address, one that is lost after the change; the station log they leave.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "master/stationlog.h"
#include "tests/cli/clirunner.h"
#include "tests/support/moduleswap.h"
#include "tests/support/simprocess.h"

namespace {

// A generous bound for one module's turn on a loaded machine; never the expected time.
constexpr int ModuleTurnMs = 60000;

QList<QStringList> LogRecords(const QString& directory) {
    QFile file(QDir(directory).filePath(QStringLiteral("station-log.csv")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return master::ParseCsv(QString::fromUtf8(file.readAll()));
}

// Runs the program until its output holds `lines` lines or it ends.
bool WaitForLines(QProcess& process, QByteArray& out, int lines) {
    QDeadlineTimer deadline(ModuleTurnMs);
    while (out.count('\n') < lines && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        QCoreApplication::processEvents();
    }
    return out.count('\n') >= lines;
}

// Runs the event loop (the line's relay lives on it) until the program ends.
bool WaitForEnd(QProcess& process) {
    QDeadlineTimer deadline(ModuleTurnMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForFinished(20);
        QCoreApplication::processEvents();
    }
    return process.state() == QProcess::NotRunning;
}

void WriteLog(const QString& directory, const QStringList& lines) {
    QFile file(QDir(directory).filePath(QStringLiteral("station-log.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(master::StationLogHeader) + '\n' + lines.join(u'\n').toUtf8() + '\n');
}

} // namespace

class CliAssign : public QObject {
    Q_OBJECT
private slots:
    void fiveFreshModulesOneByOne();
    void faultsAreSaidAndLogged_data();
    void faultsAreSaidAndLogged();
    void fullDiskSendsNothing();
    void usage_data();
    void usage();
};

void CliAssign::fiveFreshModulesOneByOne() {
    testsupport::ModuleSwap line;
    QVERIFY(line.ok());
    QTemporaryDir station;
    // Given before: 11 (so it is skipped); 12 was refused by its module, so it is free.
    WriteLog(station.path(), {"2026-12-30T09:00:00.000+08:00,assign,s,,,COM1,11,PASS,,,,,,",
                              "2026-12-30T09:01:00.000+08:00,assign,s,,,COM1,12,FAIL,not-taken,,,,,"});
    QProcess assign;
    assign.setStandardErrorFile(station.filePath(QStringLiteral("err.txt")));
    assign.start(testsupport::CliBinary(),
                 {"assign", "--start", "10", "--count", "5", "-p", line.linePath(), "--station-dir",
                  station.path(), "--station", "line 3", "--operator", "=2+3,\"Li\""});
    QVERIFY(assign.waitForStarted());
    QByteArray out;
    for (int module = 1; module <= 5; ++module) {
        QVERIFY2(line.plug(testsupport::FixedValues), qPrintable(line.error()));
        const bool printed = WaitForLines(assign, out, module);
        QVERIFY2(printed, out.constData());
        line.unplug();
        if (module < 5) {
            // The operator takes the module off; the next one comes once the line was heard silent.
            QVERIFY(line.waitUnheard(3));
        }
    }
    QVERIFY(WaitForEnd(assign));
    QFile errFile(station.filePath(QStringLiteral("err.txt")));
    QVERIFY(errFile.open(QIODevice::ReadOnly));
    const QString err = QString::fromUtf8(errFile.readAll());
    QCOMPARE(assign.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("10\n12\n13\n14\n15\n"));
    QVERIFY2(
        err.contains(QStringLiteral("the module at 1 now answers at 15 (PM2.5 12.3 ug/m3  PM10 45.6 ug/m3)")),
        qPrintable(err));

    const QList<QStringList> records = LogRecords(station.path());
    QCOMPARE(records.size(), 1 + 2 + 5);
    for (int i = 3; i < records.size(); ++i) {
        const QStringList& record = records.at(i);
        QCOMPARE(record.size(), 14);
        QCOMPARE(record.at(1), QStringLiteral("assign"));
        QCOMPARE(record.at(2), QStringLiteral("line 3"));
        QCOMPARE(record.at(3), QStringLiteral("'=2+3,\"Li\"")); // never a formula in a spreadsheet
        QCOMPARE(record.at(5), line.linePath());
        QCOMPARE(record.at(7), QStringLiteral("PASS"));
        QVERIFY(QDateTime::fromString(record.at(0), Qt::ISODateWithMs).isValid());
    }
    QCOMPARE(records.at(3).at(6), QStringLiteral("10"));
    QCOMPARE(records.at(7).at(6), QStringLiteral("15"));
}

void CliAssign::faultsAreSaidAndLogged_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("address"); // of the log's new line
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QString>("next"); // the address the next run offers
    QTest::newRow("two modules at once")
        << QStringList{"--modules", "1,2"} << 2 << "more than one module answers: the answer came garbled"
        << ""
        << "collision"
        << "21";
    QTest::newRow("two at one address")
        << QStringList{"--collide", "1"} << 2 << "more than one module answers"
        << ""
        << "collision"
        << "21";
    QTest::newRow("keeps its address") << QStringList{"--module", "1:keeps-address"} << 2
                                       << "the module did not take the address 21: it still answers at 1 "
                                          ".*set that module aside \\(21 stays "
                                          "free\\); the station log keeps the addresses given so far: 20"
                                       << "21"
                                       << "not-taken"
                                       << "21";
    QTest::newRow("read-back fails")
        << QStringList{"--module", "1:silent-after-change"} << 2
        << "the module at 1 was given 21 \\(it confirmed the change\\), but reading it back there gave no "
           "reply.*"
           "21 counts as given; the station log keeps the addresses given so far: 20,21"
        << "21"
        << "read-back"
        << "22";
}

void CliAssign::faultsAreSaidAndLogged() {
    QFETCH(QStringList, simulator);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, address);
    QFETCH(QString, failed);
    QFETCH(QString, next);
    QTemporaryDir station;
    WriteLog(station.path(), {"2026-12-30T09:00:00.000+08:00,assign,s,,,COM1,20,PASS,,,,,,"});
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(simulator), qPrintable(sim.error()));
    const testsupport::CliRun run = testsupport::RunCli(
        {"assign", "--start", "20", "-p", sim.portPath(), "--station-dir", station.path()});
    QVERIFY(run.finished);
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());

    const QList<QStringList> records = LogRecords(station.path());
    QCOMPARE(records.size(), 3); // nothing lost, one line added
    QCOMPARE(records.at(1).at(6), QStringLiteral("20"));
    QCOMPARE(records.at(2).at(6), address);
    QCOMPARE(records.at(2).at(7), QStringLiteral("FAIL"));
    QCOMPARE(records.at(2).at(8), failed);

    // The next module is offered the first address still free.
    sim.stop();
    testsupport::SimProcess fresh;
    QVERIFY2(fresh.start(testsupport::FixedValues), qPrintable(fresh.error()));
    const testsupport::CliRun again = testsupport::RunCli(
        {"assign", "--start", "20", "--count", "1", "-p", fresh.portPath(), "--station-dir", station.path()});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(QString::fromUtf8(again.out), next + u'\n');
}

// A log that cannot be written is found before any module is touched.
void CliAssign::fullDiskSendsNothing() {
    QTemporaryDir station;
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), station.filePath(QStringLiteral("station-log.csv"))));
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
    const testsupport::CliRun run = testsupport::RunCli(
        {"assign", "--start", "30", "--count", "1", "-p", sim.portPath(), "--station-dir", station.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("No space left on device"), run.err.constData());
    QVERIFY2(run.err.contains("choose another --station-dir"), run.err.constData());
    const testsupport::CliRun address = testsupport::RunCli({"address", "-p", sim.portPath()});
    QCOMPARE(address.out, QByteArray("1\n")); // still at its own address
}

void CliAssign::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("no start") << QStringList{"assign"} << "assign needs --start N";
    QTest::newRow("start 250") << QStringList{"assign", "--start", "250"}
                               << "--start needs an address from 1 to 249 \\(250 is the address request's\\)";
    QTest::newRow("count 0") << QStringList{"assign", "--start", "5", "--count", "0"}
                             << "--count needs a count";
    QTest::newRow("operator on two lines") << QStringList{"assign", "--start", "5", "--operator", "a\nb"}
                                           << "--operator needs a name on one line";
    QTest::newRow("not for read") << QStringList{"read", "--start", "5"} << "--start is no option of read";
    // plan reads its file, if any, and opens no port: the line's options are none of its own.
    QTest::newRow("plan opens no port") << QStringList{"plan", "-p", "/dev/ttyUSB0"} << "-p is no option of plan";
}

void CliAssign::usage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    const testsupport::CliRun run = testsupport::RunCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
}

QTEST_GUILESS_MAIN(CliAssign)
#include "tst_cliassign.moc"
