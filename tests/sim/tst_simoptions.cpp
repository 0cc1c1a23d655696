// The simulator's command line and its device link: refused options, the first output line, and the
// link that appears with the device and goes with it.

#include <QtTest>

#include <csignal>

#include <sys/stat.h>

#include "rawline.h"
#include "tests/support/simprocess.h"

using testsupport::SimProcess;

// Runs the simulator as a separate process and judges it from outside: by its exit status and
// code, its two output streams, and what it leaves in the file system. A slot with a _data partner
// runs once for each row that partner adds. Bad options must end in exit code 2, a path the
// simulator cannot use in exit code 1, both with nothing on standard output. The accepted runs
// wait until the device is announced and only then look at the link.
class TestSimOptions : public QObject {
    Q_OBJECT

private slots:
    void refusesBadOptions_data();
    void refusesBadOptions();
    void helpPrintsUsage();
    void refusesAnExistingTruthFile();
    void printsDeviceAndLinksIt_data();
    void printsDeviceAndLinksIt();
    void replacesAnOldLink();
    void refusesToReplaceOtherThanALink_data();
    void refusesToReplaceOtherThanALink();
};

void TestSimOptions::refusesBadOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("argument that is no option") << QStringList{"/dev/ttyS0"};
    QTest::newRow("value missing") << QStringList{"--address"};
    QTest::newRow("address 0") << QStringList{"--address", "0"};
    QTest::newRow("address 251") << QStringList{"--address", "251"};
    QTest::newRow("address not a number") << QStringList{"--address", "one"};
    QTest::newRow("address with a fraction") << QStringList{"--address", "1.5"};
    QTest::newRow("PM2.5 negative") << QStringList{"--pm25", "-1"};
    // In tenths this is 65536, one more than 16 bits can hold.
    QTest::newRow("PM10 beyond its register") << QStringList{"--pm10", "6553.6"};
    QTest::newRow("PM10 not finite") << QStringList{"--pm10=inf"};
    QTest::newRow("seed negative") << QStringList{"--seed", "-1"};
    QTest::newRow("baud 0") << QStringList{"--baud", "0"};
    QTest::newRow("drop above 1") << QStringList{"--drop", "1.5"};
    QTest::newRow("corrupt below 0") << QStringList{"--corrupt", "-0.1"};
    QTest::newRow("noise not a number") << QStringList{"--noise", "nan"};
    QTest::newRow("delay negative") << QStringList{"--delay", "-5"};
    QTest::newRow("flood not a count") << QStringList{"--flood", "lots"};
    QTest::newRow("hangup 0") << QStringList{"--hangup", "0"};
    QTest::newRow("split with a value") << QStringList{"--split=1"};
    QTest::newRow("link empty") << QStringList{"--link="};
    // The first option is good by itself; a later bad one must still stop the whole run.
    QTest::newRow("bad after good") << QStringList{"--pm25", "12.3", "--drop", "2"};
    QTest::newRow("modules: address 0") << QStringList{"--modules", "0,1"};
    QTest::newRow("modules: range backwards") << QStringList{"--modules", "5-2"};
    QTest::newRow("modules: open range") << QStringList{"--modules", "5-"};
    QTest::newRow("modules: empty item") << QStringList{"--modules", "1,,2"};
    QTest::newRow("module without settings") << QStringList{"--module", "3"};
    QTest::newRow("module: unknown setting") << QStringList{"--module", "3:sleepy"};
    QTest::newRow("module: flag with a value") << QStringList{"--module", "3:silent=1"};
    QTest::newRow("module: value missing") << QStringList{"--module", "3:gain"};
    QTest::newRow("module: gain 0") << QStringList{"--module", "3:gain=0"};
    QTest::newRow("module: turnaround negative") << QStringList{"--module", "3:turnaround=-1"};
    QTest::newRow("module: bad second setting") << QStringList{"--module", "3:frozen,high=x"};
    QTest::newRow("collide at 251") << QStringList{"--collide", "251"};
    // Both values are in order here; it is the combination that is refused.
    QTest::newRow("--address with --modules") << QStringList{"--address", "2", "--modules", "1-3"};
    QTest::newRow("spread above 50") << QStringList{"--spread", "60"};
    QTest::newRow("truth interval 0") << QStringList{"--truth-interval", "0"};
    QTest::newRow("parity mark") << QStringList{"--parity", "mark"};
    QTest::newRow("stop bits 3") << QStringList{"--stop-bits", "3"};
    QTest::newRow("unplug without a link") << QStringList{"--unplug-after", "1", "--replug-after", "1"};
    QTest::newRow("replug without unplug") << QStringList{"--link", "/tmp/x", "--replug-after", "1"};
    // The link is given so that the 0 is the only thing left to refuse.
    QTest::newRow("unplug at 0") << QStringList{"--link", "/tmp/x", "--unplug-after", "0"};
    QTest::newRow("echo with a value") << QStringList{"--echo=1"};
}

void TestSimOptions::refusesBadOptions() {
    QFETCH(QStringList, options);
    SimProcess sim;
    sim.launch(options);
    // A simulator that accepted the options would go on running, so the wait runs out and the test
    // fails here.
    QVERIFY(sim.process().waitForFinished(15000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 2);
    const QByteArray errors = sim.process().readAllStandardError();
    QVERIFY2(errors.contains("usage: vt28c71-sim ["), errors.constData());
    QVERIFY(sim.process().readAllStandardOutput().isEmpty());
}

// Usage that was asked for goes to standard output with code 0; after a refusal the same text goes
// to standard error with code 2.
void TestSimOptions::helpPrintsUsage() {
    SimProcess sim;
    sim.launch({"--help"});
    QVERIFY(sim.process().waitForFinished(15000));
    QCOMPARE(sim.process().exitCode(), 0);
    QVERIFY(sim.process().readAllStandardOutput().startsWith("usage: vt28c71-sim ["));
}

// The true air's file is never written over: the run does not start, and the file keeps its lines.
void TestSimOptions::refusesAnExistingTruthFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("reference.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("time,pm2_5,pm10\n");
    // Closed before the launch, so the buffered header is in the file when the simulator finds it.
    file.close();
    SimProcess sim;
    sim.launch({"--truth", path});
    QVERIFY(sim.process().waitForFinished(15000));
    QCOMPARE(sim.process().exitCode(), 1);
    const QByteArray errors = sim.process().readAllStandardError();
    QVERIFY2(errors.contains(path.toLocal8Bit()) && errors.contains("new file name"), errors.constData());
    QVERIFY(sim.process().readAllStandardOutput().isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("time,pm2_5,pm10\n"));
}

void TestSimOptions::printsDeviceAndLinksIt_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestSimOptions::printsDeviceAndLinksIt() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString link = dir.filePath("sensor");
    SimProcess sim;
    sim.launch({"--link", link, "--pm25", "12.3", "--pm10", "45.6"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    // The keyword struct is needed because stat also names the function called next.
    struct stat device {};
    QVERIFY2(stat(sim.devicePath().toLocal8Bit().constData(), &device) == 0, qPrintable(sim.devicePath()));
    QVERIFY(S_ISCHR(device.st_mode));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.devicePath());

    // Both signals must be handled: left at their default action they would kill the process, and
    // exitStatus() would be CrashExit instead of NormalExit.
    QVERIFY(sim.signalAndWait(signal));
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    // Asks for the link itself: exists() follows it and would also be false for a link left
    // dangling by the vanished device.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimOptions::replacesAnOldLink() {
    QTemporaryDir dir;
    const QString link = dir.filePath("sensor");
    // Points at nothing, so the simulator has to notice a link whose target is missing, which a
    // plain existence check would not see.
    QVERIFY(QFile::link("/dev/pts/does-not-exist", link));
    SimProcess sim;
    sim.launch({"--link", link});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.devicePath());
    // The link must be the sole entry, so no helper file may stay beside it. QDir::System is
    // needed because a link to a device is otherwise not listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"sensor"});
}

void TestSimOptions::refusesToReplaceOtherThanALink_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("regular file") << "file";
    QTest::newRow("directory") << "directory";
    QTest::newRow("missing folder") << "missing folder";
}

void TestSimOptions::refusesToReplaceOtherThanALink() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("sensor");
    if (kind == "file") {
        // The file is closed at the end of this block, which puts its text on disk before the
        // simulator starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    } else if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir("sensor"));
    } else {
        // Here the folders above the link are missing, so there is nothing to preserve and no
        // check after the run.
        path = dir.filePath("no/such/folder/sensor");
    }
    SimProcess sim;
    sim.launch({"--link", path});
    QVERIFY(sim.process().waitForFinished(15000));
    QCOMPARE(sim.process().exitCode(), 1);
    QVERIFY(sim.process().readAllStandardError().contains(path.toLocal8Bit()));
    QVERIFY(sim.process().readAllStandardOutput().isEmpty());
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    } else if (kind == "directory") {
        QVERIFY(QFileInfo(path).isDir());
    }
}

// No widgets are used, so a QCoreApplication is enough, and the tests run without a display.
QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
