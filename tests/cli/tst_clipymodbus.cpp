// vt28c71 against a Modbus slave no one here wrote: Debian's python3-pymodbus serial server
// (pymodbus_slave.py) on one end of a pseudo-terminal pair that socat makes.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/cli/clirunner.h"

// Drives the real vt28c71 program over a pseudo-terminal pair whose far end is served by pymodbus.
// initTestCase() starts socat, waits for both ends, starts the server and stores the near end in
// m_port, which runs() then passes to the program for each row of runs_data(). The server keeps
// running between rows, so a row must leave it answering as before. cleanupTestCase() takes the
// processes down in reverse order.
class CliAgainstPymodbus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void runs_data();
    void runs();

private:
    static QString PythonWithPymodbus();
    void stop(QProcess& process);

    // Holds the two links socat makes. It is declared before the processes so that it is destroyed
    // after them, and the folder outlives whatever still uses it.
    QTemporaryDir m_dir;
    QProcess m_socat;
    QProcess m_slave;
    QString m_port;
};

// Tries a real import in each candidate and returns the first that manages it, or an empty string,
// which initTestCase() turns into a skip.
QString CliAgainstPymodbus::PythonWithPymodbus() {
    // The Debian interpreter is the one python3-pymodbus installs into; a python3 earlier on PATH
    // (a virtual environment, pyenv) may not see it.
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pymodbus, serial_asyncio")});
        // A candidate that cannot be started also ends up here with waitForFinished() false, so
        // the loop moves on to the next one.
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            return python;
        }
    }
    return {};
}

void CliAgainstPymodbus::initTestCase() {
    const QString python = PythonWithPymodbus();
    if (python.isEmpty()) {
        QSKIP("python3 cannot import pymodbus and serial_asyncio: install python3-pymodbus and "
              "python3-serial-asyncio (scripts/install-deps does)");
    }
    QVERIFY(m_dir.isValid());
    const QString ours = m_dir.filePath(QStringLiteral("master-side"));
    const QString theirs = m_dir.filePath(QStringLiteral("slave-side"));
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The numbers of pseudo-terminals are given out at run time, so links provide names known
    // beforehand. Raw mode keeps binary frames unaltered, and echo=0 keeps a request from coming
    // back to its sender as if it were a reply.
    m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + ours,
                                            QStringLiteral("pty,raw,echo=0,link=") + theirs});
    QVERIFY2(m_socat.waitForStarted(), "socat does not start: install socat (scripts/install-deps does)");
    // A started process has not necessarily made its links yet, so wait for both before anything
    // opens them.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ours) && QFileInfo::exists(theirs), 30000);

    m_slave.setProcessChannelMode(QProcess::SeparateChannels);
    m_slave.start(python, {QStringLiteral(VT_PYMODBUS_SLAVE), theirs});
    QVERIFY(m_slave.waitForStarted());
    // The second condition ends the wait early when the server dies; the line read next is then
    // not "ready", and its error output becomes the failure message.
    QTRY_VERIFY_WITH_TIMEOUT(m_slave.canReadLine() || m_slave.state() == QProcess::NotRunning, 60000);
    QVERIFY2(m_slave.readLine().trimmed() == "ready", m_slave.readAllStandardError().constData());
    m_port = ours;
}

// Asks politely first and kills after 10 seconds. A process that never started is left alone, so
// this also works after a skipped or failed initTestCase().
void CliAgainstPymodbus::stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
}

void CliAgainstPymodbus::cleanupTestCase() {
    // The server goes first, while the terminal it has open still exists.
    stop(m_slave);
    stop(m_socat);
}

void CliAgainstPymodbus::runs_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The registers hold tenths: 007B is 123, hence 12.3, and 01C8 is 456, hence 45.6.
    const QString readings = QStringLiteral("PM2\\.5 12\\.3 ug/m3  PM10 45\\.6 ug/m3");
    QTest::newRow("read") << QStringList{"read"} << 0 << "^" + readings + "\\n$"
                          << "^$";
    QTest::newRow("read json")
        << QStringList{"read", "--format", "json"} << 0
        << R"(^\{"time":"[-0-9T:.+]+","address":1,"baud":9600,"pm2_5":12\.3,"pm10":45\.6,"result":"ok",)"
           R"("round_trip_ms":[0-9.]+,"flags":\[\]\}\n$)"
        << "^$";
    QTest::newRow("read csv")
        << QStringList{"read", "--format", "csv"} << 0
        << "^time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\\n"
           "[-0-9T:.+]+,0\\.000,1,12\\.3,45\\.6,ok,[0-9.]+,,01 03 00 00 00 02 C4 0B,"
           "01 03 04 00 7B 01 C8 8A 2C\\n$"
        << "^$";
    QTest::newRow("exception")
        << QStringList{"read", "-a", "2"} << 4 << "^$"
        << "^vt28c71: the module answered with exception 02 \\(illegal data address\\) "
           "\\(port [^ ]+, 9600 baud, address 2\\); ";
    QTest::newRow("no unit 3") << QStringList{"read", "-a", "3", "--timeout", "300"} << 2 << "^$"
                               << "^vt28c71: no reply within 300 ms \\(port [^ ]+, 9600 baud, address 3\\); ";
    // A standard slave knows nothing of the module's address request at 250.
    QTest::newRow("address request")
        << QStringList{"address", "--timeout", "300"} << 2 << "^$"
        << "^vt28c71: no reply within 300 ms \\(port [^ ]+, 9600 baud, the address "
           "request at 250\\); check the baud rate";
    // It echoes the write to 0x0B00 but keeps answering at 1: the read at the new address tells.
    QTest::newRow("set-address not taken")
        << QStringList{"set-address", "7", "--timeout", "300"} << 2 << "^$"
        << "^vt28c71: the module confirmed the change from 1 to 7, but reading at 7 "
           "gave no reply within 300 ms \\(port [^ ]+, 9600 baud, address 7\\)";
    // Addresses 3 and 4 stay silent and leave no line; an exception still counts as a module
    // found, so address 2 is listed.
    QTest::newRow("scan")
        << QStringList{"scan", "--to", "4", "-b", "9600", "--timeout", "1000"} << 0
        << "^address 1 at 9600 baud: " + readings +
               "\\naddress 2 at 9600 baud: answers with exception 02 \\(illegal data address\\)\\n$"
        << "^$";
    QTest::newRow("log") << QStringList{"log", "--count", "3", "--interval", "0"} << 0
                         << "(?s)^# VT28C71-DS record\\n.*\\ntime,elapsed_s,[a-z_0-9,]+\\n"
                            "([^\\n]+,1,12\\.3,45\\.6,ok,[^\\n]+\\n){3}$"
                         << "^3 exchanges in [0-9:]+ \\(.*\\)\\n  results: ok 3\\n";
}

void CliAgainstPymodbus::runs() {
    QFETCH(QStringList, arguments);
    if (!arguments.contains(QLatin1String("--timeout"))) {
        // Rows that get their answers wait generously: a loaded machine is slow to answer.
        arguments << QStringLiteral("--timeout") << QStringLiteral("5000");
    }
    // The operator appends to arguments itself and returns it, so the port follows whatever the
    // row and the default wait put there.
    const testsupport::CliRun run = testsupport::RunCli(arguments << QStringLiteral("-p") << m_port);
    QVERIFY(run.finished);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The texts are checked before the exit status, so a failing run shows what it printed and not
    // just a number.
    QVERIFY2(QRegularExpression(out).match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
    QTEST(run.exitCode, "exitCode");
}

QTEST_GUILESS_MAIN(CliAgainstPymodbus)
#include "tst_clipymodbus.moc"
