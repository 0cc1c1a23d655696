// vt28c71 read and log with several modules on one bus and several ports: against buses of modules
// written here in Python (bus_slaves.py, which logs each request with its time, so the order of
// requests and the silence between frames are measured on the line), and against the simulated bus.
// Timeouts are generous wherever a module answers, so that a loaded machine never turns a slow
// answer into a silent module.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/cli/clirunner.h"
#include "tests/support/recordfilereader.h"
#include "tests/support/simprocess.h"

namespace {

// One request as the Python bus saw it arrive.
struct Request {
    // The script's own number for the bus. severalPortsAtOnce() uses it directly as an index into
    // arrays of two, so it has to be 0 or 1.
    int bus = 0;
    int address = 0;
    // Same clock as lineActiveAt. Its zero point means nothing here, so just differences between
    // two such times are used.
    double arrived = 0;      // monotonic seconds
    double lineActiveAt = 0; // the line's last frame before it
};

// How often each address appears in a record's address column.
QMap<QString, int> AddressCounts(const testsupport::RecordFile& record) {
    // operator[] enters a zero for a new key and ++ makes it one, so an address without rows has
    // no entry at all. A comparison with an expected map therefore also fails when a row of an
    // unexpected address turns up.
    QMap<QString, int> counts;
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        ++counts[record.field(row, QStringLiteral("address"))];
    }
    return counts;
}

} // namespace

// One Python process, started in initTestCase(), serves all the tests, so its output carries over
// from one test to the next. init() gives each test a fresh folder and throws away the requests
// logged so far; a test that counts requests calls takeRequests() after its run of the program has
// ended.
class CliBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void requestsInTurnWithTheSilence_data();
    void requestsInTurnWithTheSilence();
    void silentModuleIsAskedLessOften();
    void sharedAddressIsNamed_data();
    void sharedAddressIsNamed();
    void severalPortsAtOnce();
    void statusLinePerModule();
    void folderForTheRecords();
    void readPrintsEveryModule();
    void simulatedBus();
    void scanFindsEveryModule();
    void setAddressRefusesATakenOne();
    void badListsAreRefused_data();
    void badListsAreRefused();

private:
    // The requests the Python bus logged since the last call.
    QList<Request> takeRequests();

    // Its standard output carries the ready line first and then one line per request;
    // initTestCase() takes the first and takeRequests() the others.
    QProcess m_bus;
    // In the order of the --bus arguments: m_ports[0] leads to addresses 1 to 4, of which 3 is
    // silent and 4 answers twice, and m_ports[1] leads to 5 and 6. The expected counts and texts
    // below follow from this layout.
    QStringList m_ports;
    // Output read but not yet parsed. Between calls it holds at most the start of a line whose
    // newline has not come in.
    QByteArray m_log;
    // Optional because a QTemporaryDir cannot be assigned: emplace() in init() destroys the
    // previous test's folder with its files and then makes a new one.
    std::optional<QTemporaryDir> m_dir;
};

// Starts both buses and waits until the script has said which ports they are on. When a check in
// here fails, Qt Test does not run the test functions, so none of them meets an empty m_ports.
void CliBus::initTestCase() {
    // Standard error goes straight to the test's own, so a Python traceback can be seen, while
    // standard output stays readable for the request lines.
    m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_bus.start(QStringLiteral("python3"),
                {QStringLiteral(VT_BUS_SLAVES), QStringLiteral("--bus"),
                 QStringLiteral("1,2,3:silent,4:twice"), QStringLiteral("--bus"), QStringLiteral("5,6")});
    QVERIFY(m_bus.waitForStarted());
    // Ends on the first whole line or as soon as the script has stopped, so a script that fails at
    // once does not cost the full 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning, 60000);
    // A script that died without output gives an empty line, which splits into one empty word, and
    // the next comparison fails on that.
    const QList<QByteArray> ready = m_bus.readLine().trimmed().split(' ');
    QCOMPARE(ready.value(0), QByteArray("ready"));
    // The word ready and one path for each of the two buses; the indexing below rests on this.
    QCOMPARE(ready.size(), 3);
    m_ports = {QString::fromUtf8(ready[1]), QString::fromUtf8(ready[2])};
}

void CliBus::cleanupTestCase() {
    // kill() does not wait, and a QProcess destroyed while its process still runs complains, so
    // the end is awaited as well.
    m_bus.kill();
    m_bus.waitForFinished();
}

void CliBus::init() {
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    takeRequests(); // what earlier tests left
}

// Returns the requests in the order of their lines and takes them out of m_log, so a second call
// gives what came after the first. Call it once the program has ended: it waits for output a
// single time, for at most 200 ms, and a quiet bus gives an empty list.
QList<Request> CliBus::takeRequests() {
    // The bus prints each request as it arrives; the program has ended, so let its lines come in.
    m_bus.waitForReadyRead(200);
    m_log += m_bus.readAllStandardOutput();
    QList<Request> requests;
    // One past the last newline. Without a newline lastIndexOf() gives -1, so end is 0 and nothing
    // is parsed. When one whole line is followed by a piece such as "request 0", the line is
    // parsed and the piece waits in m_log for its rest.
    const qsizetype end = m_log.lastIndexOf('\n') + 1;
    for (const QByteArray& line : m_log.first(end).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // Five words: the tag, the bus, the address, the arrival and the line's last activity.
        // Other lines are dropped, as is the empty piece that split() leaves behind the last
        // newline.
        if (words.size() == 5 && words[0] == "request") {
            requests.append({words[1].toInt(), words[2].toInt(), words[3].toDouble(), words[4].toDouble()});
        }
    }
    m_log.remove(0, end);
    return requests;
}

void CliBus::requestsInTurnWithTheSilence_data() {
    QTest::addColumn<QString>("gap");
    QTest::addColumn<double>("silenceMs");
    // 3.5 characters of 10 bits at 9600 baud; --gap adds its milliseconds.
    QTest::newRow("the RTU silence") << QStringLiteral("0") << 3.5 * 10 / 9600 * 1000;
    // 35 bits take 3.646 ms at 9600 baud, so this row asks for 18.646 ms. The 3.5 makes the whole
    // product a double; integers alone would lose the fraction in the division.
    QTest::newRow("with --gap 15") << QStringLiteral("15") << 3.5 * 10 / 9600 * 1000 + 15;
}

// Runs twelve rounds over two modules and checks the same run from both ends: the bus's log for
// order and spacing, the record file for what the program wrote.
void CliBus::requestsInTurnWithTheSilence() {
    QFETCH(QString, gap);
    QFETCH(double, silenceMs);
    const QString file = m_dir->filePath(QStringLiteral("bus.csv"));
    // The list is 2,1 and not 1,2, so that sorted addresses would fail the order check below. With
    // an interval of 0 the rounds follow without a pause of their own, which tests the silence
    // between rounds as well as within them.
    const testsupport::CliRun run =
        testsupport::RunCli({QStringLiteral("log"), QStringLiteral("--timeout"), QStringLiteral("1000"),
                             QStringLiteral("-p"), m_ports[0], QStringLiteral("-a"), QStringLiteral("2,1"),
                             QStringLiteral("--interval"), QStringLiteral("0"), QStringLiteral("--count"),
                             QStringLiteral("12"), QStringLiteral("--gap"), gap, QStringLiteral("-o"), file});
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    const QList<Request> requests = takeRequests();
    // 12 rounds of 2 modules. The exact count also fails on a repeated request.
    QCOMPARE(requests.size(), 24);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QCOMPARE(requests[i].address, i % 2 == 0 ? 2 : 1); // in the list's order, round after round
        // The first request has no earlier frame of this run to be measured from.
        if (i > 0) {
            // From the moment the reply was written (before the program could see it) to the next
            // request's arrival: never less than the silence.
            const double quietMs = (requests[i].arrived - requests[i].lineActiveAt) * 1000;
            QVERIFY2(quietMs >= silenceMs, qPrintable(QStringLiteral("request %1 came %2 ms after the "
                                                                     "line's last frame")
                                                          .arg(i)
                                                          .arg(quietMs)));
        }
    }
    const testsupport::RecordFile record = testsupport::ReadRecordFile(file);
    QVERIFY2(record.ok(), qPrintable(record.error));
    QCOMPARE(record.comment(QStringLiteral("modules")), QStringLiteral("2,1"));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    QCOMPARE(AddressCounts(record),
             (QMap<QString, int>{{QStringLiteral("1"), 12}, {QStringLiteral("2"), 12}}));
}

// Polls two answering modules together with silent module 3 and checks that the program backs off
// from 3 without losing a round of 1 and 2. The record, standard error and the bus's log are
// checked separately.
void CliBus::silentModuleIsAskedLessOften() {
    const QString file = m_dir->filePath(QStringLiteral("silent.csv"));
    // 25 rounds are enough to see the step of ten twice, while the five unanswered requests cost
    // about 5 × 600 ms, or 3 s.
    const testsupport::CliRun run = testsupport::RunCli(
        {QStringLiteral("log"), QStringLiteral("-p"), m_ports[0], QStringLiteral("-a"), QStringLiteral("1-3"),
         QStringLiteral("--interval"), QStringLiteral("0"), QStringLiteral("--count"), QStringLiteral("25"),
         QStringLiteral("--timeout"), QStringLiteral("600"), QStringLiteral("-o"), file});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2); // a module never answered
    // Asked in each of the first three rounds, then once every ten: rounds 13 and 23.
    const testsupport::RecordFile record = testsupport::ReadRecordFile(file);
    QVERIFY2(record.ok(), qPrintable(record.error));
    // After round 23 the next request to 3 would fall in round 33, beyond the 25 asked for. A
    // round that leaves 3 out writes no row for it, hence 5 rows and not 25.
    QCOMPARE(
        AddressCounts(record),
        (QMap<QString, int>{{QStringLiteral("1"), 25}, {QStringLiteral("2"), 25}, {QStringLiteral("3"), 5}}));
    QVERIFY2(run.err.contains("module 3 did not answer 3 rounds in a row: asked once every 10 rounds"),
             run.err.constData());
    QVERIFY2(
        run.err.contains("no reply within 600 ms (port " + m_ports[0].toUtf8() + ", 9600 baud, address 3)"),
        run.err.constData());
    // The closing bracket belongs to the search: the timeout message ends in the address, so this
    // looks for a timeout reported for module 1.
    QVERIFY(!run.err.contains("address 1)"));
    int requestsTo3 = 0;
    for (const Request& request : takeRequests()) {
        requestsTo3 += request.address == 3 ? 1 : 0;
    }
    // The bus agrees with the record: an unanswered request is not sent a second time within its
    // round.
    QCOMPARE(requestsTo3, 5);
}

// read asks each module once and log goes round five times; the warning has to come from both
// commands.
void CliBus::sharedAddressIsNamed_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("read") << QStringList{QStringLiteral("read")};
    QTest::newRow("log") << QStringList{QStringLiteral("log"), QStringLiteral("--count"), QStringLiteral("5"),
                                        QStringLiteral("--interval"), QStringLiteral("0")};
}

void CliBus::sharedAddressIsNamed() {
    // Two answers to each request at 4, one after the other: no AND of two drivers on the line.
    QFETCH(QStringList, arguments);
    arguments << QStringLiteral("-p") << m_ports[0] << QStringLiteral("-a") << QStringLiteral("1,2,4")
              << QStringLiteral("--timeout") << QStringLiteral("1000");
    // The options were appended behind the command, so first() is still the command.
    if (arguments.first() == QLatin1String("log")) {
        arguments << QStringLiteral("-o") << m_dir->filePath(QStringLiteral("shared.csv"));
    }
    const testsupport::CliRun run = testsupport::RunCli(arguments);
    QVERIFY(run.finished);
    // A doubtful address gives the same status as a module that does not answer.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("two modules may share address 4"), run.err.constData());
    // A module that answers once must not be suspected because its neighbour on the bus answers
    // twice.
    QVERIFY(!run.err.contains("share address 1"));
    QVERIFY(!run.err.contains("share address 2"));
}

// Port 0 carries its own list behind the colon, port 1 takes its addresses from -a. The {port} in
// -o gives each port its own record file.
void CliBus::severalPortsAtOnce() {
    const QString pattern = m_dir->filePath(QStringLiteral("{port}.csv"));
    const testsupport::CliRun run = testsupport::RunCli(
        {QStringLiteral("log"), QStringLiteral("--timeout"), QStringLiteral("1000"), QStringLiteral("-p"),
         m_ports[0] + QStringLiteral(":1,2"), QStringLiteral("-p"), m_ports[1], QStringLiteral("-a"),
         QStringLiteral("5-6"), QStringLiteral("--interval"), QStringLiteral("0"), QStringLiteral("--count"),
         QStringLiteral("100"), QStringLiteral("-o"), pattern});
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // /dev/pts/N is named pts-N in the file name.
    const QString names[] = {
        QString(m_ports[0]).replace(QStringLiteral("/dev/pts/"), QStringLiteral("pts-")),
        QString(m_ports[1]).replace(QStringLiteral("/dev/pts/"), QStringLiteral("pts-"))};
    const QMap<QString, int> expected[] = {{{QStringLiteral("1"), 100}, {QStringLiteral("2"), 100}},
                                           {{QStringLiteral("5"), 100}, {QStringLiteral("6"), 100}}};
    for (int port = 0; port < 2; ++port) {
        const testsupport::RecordFile record =
            testsupport::ReadRecordFile(m_dir->filePath(names[port] + QStringLiteral(".csv")));
        QVERIFY2(record.ok(), qPrintable(record.error));
        QCOMPARE(AddressCounts(record), expected[port]);
        QVERIFY(record.comment(QStringLiteral("port")).contains(m_ports[port]));
    }
    // Polled at the same time: each bus's first request came before the other's last.
    const QList<Request> requests = takeRequests();
    // Start values that no real time reaches: a bus without requests keeps 1e300 and 0 and so
    // fails the comparison at the end.
    double first[2] = {1e300, 1e300};
    double last[2] = {0, 0};
    for (const Request& request : requests) {
        first[request.bus] = std::min(first[request.bus], request.arrived);
        last[request.bus] = std::max(last[request.bus], request.arrived);
    }
    // 2 ports × 2 modules × 100 rounds.
    QCOMPARE(requests.size(), 400);
    // Two spans overlap when each begins before the other ends. Polled one after the other, say
    // from 0 to 9 s and from 11 to 20 s, the second would begin at 11, after the first's 9, and
    // the check would fail.
    QVERIFY(first[0] < last[1] && first[1] < last[0]);
}

// Runs the program on a terminal, so that run.err includes the status line and the sequences that
// redraw and clear it.
void CliBus::statusLinePerModule() {
    const testsupport::CliRun run = testsupport::RunCliOnTerminal(
        {QStringLiteral("log"), QStringLiteral("--timeout"), QStringLiteral("1000"), QStringLiteral("-p"),
         m_ports[0] + QStringLiteral(":1,2"), QStringLiteral("-p"), m_ports[1] + QStringLiteral(":5"),
         QStringLiteral("--interval"), QStringLiteral("200"), QStringLiteral("--count"), QStringLiteral("4"),
         QStringLiteral("-o"), m_dir->filePath(QStringLiteral("{port}.csv"))});
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // Each port's modules by address with their latest readings, the ports apart by "||".
    const QString first = QFileInfo(m_ports[0]).fileName();
    const QString second = QFileInfo(m_ports[1]).fileName();
    const QString line = QString::fromUtf8(run.err);
    // Either port may come first in the line, so the pattern has one alternative for each order. A
    // module's PM2.5 is (100 + address) / 10 and its PM10 twice that: address 5 gives 10.5/21.0.
    // The clock may show up to 0:09.
    const QRegularExpression both(
        QStringLiteral(
            "(%1: 1 10\\.1/20\\.2  2 10\\.2/20\\.4 \\| [0-9]+ exchanges \\| 0:0[0-9] \\|\\| %2: 5 "
            "10\\.5/21\\.0 \\| [0-9]+ exchanges)|(%2: 5 10\\.5/21\\.0 \\| [0-9]+ exchanges \\| 0:0[0-9] "
            "\\|\\| %1: 1 10\\.1/20\\.2  2 10\\.2/20\\.4)")
            .arg(QStringLiteral("pts-") + first, QStringLiteral("pts-") + second));
    QVERIFY2(both.match(line).hasMatch(), run.err.constData());
    // Taken away before the summaries, which come port by port.
    QVERIFY2(run.err.contains("\r\x1b[K"), run.err.constData());
    // Port 0 has two modules and port 1 has one module asked four times, so the two summaries are
    // worded differently and their places in the text show the order.
    QVERIFY(run.err.indexOf("exchanges with 2 modules (1,2)") < run.err.indexOf("4 exchanges in"));
}

// Here -o names an existing folder, so the program has to form the file name itself.
void CliBus::folderForTheRecords() {
    const testsupport::CliRun run =
        testsupport::RunCli({QStringLiteral("log"), QStringLiteral("--timeout"), QStringLiteral("1000"),
                             QStringLiteral("-p"), m_ports[1], QStringLiteral("-a"), QStringLiteral("5,6"),
                             QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--interval"),
                             QStringLiteral("0"), QStringLiteral("-o"), m_dir->path()});
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // For /dev/pts/7 this is vt28c71-pts-7.csv.
    const QString name = QStringLiteral("vt28c71-pts-%1.csv").arg(QFileInfo(m_ports[1]).fileName());
    const testsupport::RecordFile record = testsupport::ReadRecordFile(m_dir->filePath(name));
    QVERIFY2(record.ok(), qPrintable(record.error));
    QCOMPARE(record.comment(QStringLiteral("modules")), QStringLiteral("5,6"));
    QCOMPARE(record.rows.size(), 4);
}

void CliBus::readPrintsEveryModule() {
    const testsupport::CliRun text =
        testsupport::RunCli({QStringLiteral("read"), QStringLiteral("-p"), m_ports[0], QStringLiteral("-a"),
                             QStringLiteral("1-3"), QStringLiteral("--timeout"), QStringLiteral("600")});
    QVERIFY(text.finished);
    // Status 2 for the silent module does not keep the readings of the others from being printed.
    QCOMPARE(text.exitCode, 2);
    QCOMPARE(text.out, QByteArray("address 1: PM2.5 10.1 ug/m3  PM10 20.2 ug/m3\n"
                                  "address 2: PM2.5 10.2 ug/m3  PM10 20.4 ug/m3\n"
                                  "address 3: no-reply\n"));
    const testsupport::CliRun json = testsupport::RunCli(
        {QStringLiteral("read"), QStringLiteral("--timeout"), QStringLiteral("1000"), QStringLiteral("-p"),
         m_ports[0] + QStringLiteral(":1,2"), QStringLiteral("-p"), m_ports[1] + QStringLiteral(":6"),
         QStringLiteral("--format"), QStringLiteral("json")});
    QVERIFY2(json.finished && json.exitCode == 0, json.err.constData());
    // Text that is not JSON gives an empty array and so fails the size check before an element is
    // read.
    const QJsonArray modules = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(modules.size(), 3);
    const int addresses[] = {1, 2, 6};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject module = modules[i].toObject();
        QCOMPARE(module[QStringLiteral("address")].toInt(), addresses[i]);
        // Address 6 gives 106 / 10.0 = 10.6; with a whole 10 the division would drop the fraction.
        QCOMPARE(module[QStringLiteral("pm2_5")].toDouble(), (100 + addresses[i]) / 10.0);
        // The first two entries come from port 0, the third from port 1. JSON names the port by
        // the last part of its path, "7" for /dev/pts/7, not "pts-7" as in the record's file name.
        QCOMPARE(module[QStringLiteral("port")].toString(), QFileInfo(m_ports[i < 2 ? 0 : 1]).fileName());
    }
}

void CliBus::simulatedBus() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--modules"), QStringLiteral("1-4"), QStringLiteral("--module"),
                        QStringLiteral("3:silent"), QStringLiteral("--collide"), QStringLiteral("4"),
                        QStringLiteral("--pace")}),
             qPrintable(sim.error()));
    const QString file = m_dir->filePath(QStringLiteral("sim.csv"));
    const testsupport::CliRun run = testsupport::RunCli(
        {QStringLiteral("log"), QStringLiteral("--timeout"), QStringLiteral("1000"), QStringLiteral("-p"),
         sim.portPath(), QStringLiteral("-a"), QStringLiteral("1-4"), QStringLiteral("--interval"),
         QStringLiteral("0"), QStringLiteral("--count"), QStringLiteral("14"), QStringLiteral("-o"), file});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    const testsupport::RecordFile record = testsupport::ReadRecordFile(file);
    QVERIFY2(record.ok(), qPrintable(record.error));
    QCOMPARE(record.comment(QStringLiteral("modules")), QStringLiteral("1-4"));
    // In 14 rounds the silent module is asked in rounds 1, 2, 3 and 13, so it has 4 rows. Module 4
    // stays at 14: colliding answers do not count as silence.
    QCOMPARE(AddressCounts(record), (QMap<QString, int>{{QStringLiteral("1"), 14},
                                                        {QStringLiteral("2"), 14},
                                                        {QStringLiteral("3"), 4},
                                                        {QStringLiteral("4"), 14}}));
    // Rows of address 4 pass through both branches unchecked: what a collision reads as is left
    // open here, and the warning further down covers it.
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        const QString address = record.field(row, QStringLiteral("address"));
        const QString result = record.field(row, QStringLiteral("result"));
        if (address == QLatin1String("1") || address == QLatin1String("2")) {
            QCOMPARE(result, QStringLiteral("ok"));
        } else if (address == QLatin1String("3")) {
            QCOMPARE(result, QStringLiteral("no-reply"));
        }
    }
    QVERIFY2(run.err.contains("two modules may share address 4"), run.err.constData());
    QVERIFY2(run.err.contains("module 3 did not answer 3 rounds in a row"), run.err.constData());
}

// Address 3 is silent, and 5 and 6 are on the other bus, so they print nothing. A shared address
// is reported in its own line and leaves the exit status at 0, unlike in read and log.
void CliBus::scanFindsEveryModule() {
    const testsupport::CliRun run =
        testsupport::RunCli({QStringLiteral("scan"), QStringLiteral("--timeout"), QStringLiteral("500"),
                             QStringLiteral("-p"), m_ports[0], QStringLiteral("--to"), QStringLiteral("6"),
                             QStringLiteral("-b"), QStringLiteral("9600")});
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("address 1 at 9600 baud: PM2.5 10.1 ug/m3  PM10 20.2 ug/m3\n"
                                 "address 2 at 9600 baud: PM2.5 10.2 ug/m3  PM10 20.4 ug/m3\n"
                                 "address 4 at 9600 baud: PM2.5 10.4 ug/m3  PM10 20.8 ug/m3; two modules "
                                 "answered: they share address 4\n"));
}

// Asks for module 1 to become 2 while 2 is in use on the same bus. The program has to find this
// out with a request to 2 before it writes anything.
void CliBus::setAddressRefusesATakenOne() {
    const testsupport::CliRun run = testsupport::RunCli(
        {QStringLiteral("set-address"), QStringLiteral("--timeout"), QStringLiteral("1000"),
         QStringLiteral("2"), QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-p"), m_ports[0]});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("vt28c71: a module already answers at 2 (ok)"), run.err.constData());
    // Only the question at 2 went out: no write of the address.
    const QList<Request> requests = takeRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().address, 2);
}

// Each row is turned down for its arguments alone, so the ports named here need not exist, and
// rows without -p still get the message about their list.
void CliBus::badListsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("250 in a list") << QStringList{QStringLiteral("read"), QStringLiteral("-a"),
                                                  QStringLiteral("1,250")}
                                   << QByteArray(
                                          "250 is the address request, never a module's address on a bus");
    QTest::newRow("a range backwards")
        << QStringList{QStringLiteral("log"), QStringLiteral("-a"), QStringLiteral("8-5")}
        << QByteArray("ranges from low to high (5-8, not 8-5)");
    QTest::newRow("no number") << QStringList{QStringLiteral("read"), QStringLiteral("-a"),
                                              QStringLiteral("1,x")}
                               << QByteArray("a list of addresses and ranges");
    // The rule for -a also holds for a list behind a port's colon: 0-3 runs from low to high but
    // begins at 0.
    QTest::newRow("a port's own list")
        << QStringList{QStringLiteral("read"), QStringLiteral("-p"), QStringLiteral("/dev/null:0-3")}
        << QByteArray("addresses from 1 to 249 (0 is no module's address)");
    // Different lists do not make it a different port.
    QTest::newRow("a port twice") << QStringList{QStringLiteral("read"), QStringLiteral("-p"),
                                                 QStringLiteral("/dev/a:1"), QStringLiteral("-p"),
                                                 QStringLiteral("/dev/a:2")}
                                  << QByteArray("each port once (/dev/a is given twice)");
    QTest::newRow("several ports to standard output")
        << QStringList{QStringLiteral("log"), QStringLiteral("-p"), QStringLiteral("/dev/a"),
                       QStringLiteral("-p"), QStringLiteral("/dev/b")}
        << QByteArray("with several ports, -o names a folder or a file name with {port} in it");
}

// Status 1 is for a refused command line, unlike the 2 of a module that does not answer. The
// message is searched for and not compared whole, so a row can give just its telling part.
void CliBus::badListsAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const testsupport::CliRun run = testsupport::RunCli(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// A QCoreApplication is enough for QProcess, so the tests run without a display. The class is
// declared in this source file, which is why its moc output is included behind it.
QTEST_GUILESS_MAIN(CliBus)
#include "tst_clibus.moc"
