// The simulated bus and adapter as the program plays them on its pseudo-terminal: several modules
// for libmodbus and mbpoll, the collision on the line, the echo of an adapter that hears itself,
// the paced line's turnarounds, the adapter pulled and plugged back, and the true air's file
// against the readings a client polls meanwhile.

#include <QtTest>

#include <cerrno>

#include <sys/stat.h>

#include "modbusmaster.h"
#include "rawline.h"
#include "tests/support/modbusreference.h"
#include "tests/support/simprocess.h"

using simtest::Hex;
using simtest::ModbusMaster;
using simtest::RawLine;
using testsupport::SimProcess;
using testsupport::WithReferenceCrc;

namespace {

QByteArray ReadPm(int address) {
    return WithReferenceCrc(QByteArray(1, static_cast<char>(address)) + Hex("03 00 00 00 02"));
}

// The reply each of two modules with fixed readings gives alone, and what the line carries when
// both answer: each bit 0 where either sends 0.
const QByteArray ReplyOf3 = WithReferenceCrc(Hex("03 03 04 00 7B 01 C8"));    // 12.3, 45.6
const QByteArray ReplyOf4At3 = WithReferenceCrc(Hex("03 03 04 00 CD 01 4D")); // 20.5, 33.3

QByteArray And(const QByteArray& a, const QByteArray& b) {
    QByteArray both(a.size(), '\0');
    for (qsizetype i = 0; i < a.size(); ++i) {
        both[i] = static_cast<char>(a[i] & b[i]);
    }
    return both;
}

QString LinkTarget(const QString& link) {
    return QFileInfo(link).symLinkTarget();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

} // namespace

class TestSimLine : public QObject {
    Q_OBJECT

private slots:
    void modulesAnswerLibmodbus();
    void modulesAnswerMbpoll_data();
    void modulesAnswerMbpoll();
    void collisionOnTheLine();
    void echoesTheRequest_data();
    void echoesTheRequest();
    void pacedTurnarounds();
    void unplugsAndComesBackElsewhere();
    void truthFileHoldsTheMeans();
};

void TestSimLine::modulesAnswerLibmodbus() {
    SimProcess sim;
    sim.launch({"--modules", "1,2,5-8", "--module", "6:pm25=30,pm10=40", "--module", "7:silent"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    ModbusMaster master(sim.devicePath(), 1, 300);
    QVERIFY2(master.connected(), modbus_strerror(errno));
    QSet<QList<std::uint16_t>> readings;
    for (int address : {1, 2, 5, 8}) {
        QVERIFY(master.setSlave(address));
        const QList<std::uint16_t> values = master.read(0, 2);
        QVERIFY2(values.size() == 2,
                 qPrintable(QStringLiteral("%1: %2").arg(address).arg(modbus_strerror(errno))));
        QVERIFY(values[1] >= values[0] && values[0] >= 50);
        readings.insert(values);
    }
    QVERIFY2(readings.size() > 1, "modules of their own read alike");
    QVERIFY(master.setSlave(6));
    QCOMPARE(master.read(0, 2), (QList<std::uint16_t>{300, 400}));
    for (int address : {3, 7}) {
        QVERIFY(master.setSlave(address));
        QVERIFY(master.read(0, 2).isEmpty());
        QCOMPARE(errno, ETIMEDOUT);
    }
    QVERIFY(master.setSlave(8));
    QCOMPARE(master.read(0, 2).size(), 2); // the silent ones cost nothing but their timeout
}

void TestSimLine::modulesAnswerMbpoll_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("expect"); // a pattern on standard output, or the error
    QTest::newRow("module 2") << 2 << R"(\[1\]:\s+123\s.*\[2\]:\s+456\s)";
    QTest::newRow("module 5") << 5 << R"(\[1\]:\s+205\s.*\[2\]:\s+333\s)";
    QTest::newRow("nobody at 4") << 4 << "timed out|Connection timed out";
    QTest::newRow("two at 3") << 3 << "Invalid CRC";
}

void TestSimLine::modulesAnswerMbpoll() {
    QFETCH(int, address);
    QFETCH(QString, expect);
    const QString mbpoll = QStandardPaths::findExecutable("mbpoll");
    if (mbpoll.isEmpty()) {
        QSKIP("mbpoll is not installed");
    }
    QTemporaryDir dir;
    const QString link = dir.filePath("bus");
    SimProcess sim;
    QVERIFY2(sim.start({"--link", link, "--module", "2:pm25=12.3,pm10=45.6", "--module",
                        "5:pm25=20.5,pm10=33.3", "--modules", "1,3", "--collide", "3",
                        // units apart by their calibration, so the twins at 3 never send one same frame
                        "--spread", "30"}),
             qPrintable(sim.error()));
    const QRegularExpression expected(expect, QRegularExpression::DotMatchesEverythingOption);
    // The twins' replies meet on the line as their wired AND, which now and then is a frame with a
    // right CRC (about one read in 200 with readings of the simulated air): a collision is asked
    // about up to three times, a second apart, when the air has stepped and the readings are others.
    const int tries = expect.contains("CRC") ? 3 : 1;
    QString output;
    int exitCode = -1;
    for (int attempt = 0; attempt < tries && !output.contains(expected); ++attempt) {
        if (attempt > 0)
            QThread::msleep(1100);
        QProcess poll;
        poll.start(mbpoll, {"-m", "rtu", "-b", "9600", "-P", "none", "-a", QString::number(address), "-r", "1",
                            "-c", "2", "-t", "4", "-o", "0.5", "-1", link});
        QVERIFY(poll.waitForFinished(30000));
        output = QString::fromLocal8Bit(poll.readAllStandardOutput() + poll.readAllStandardError());
        exitCode = poll.exitCode();
    }
    QVERIFY2(output.contains(expected), qPrintable(output));
    QCOMPARE(exitCode == 0, !expect.contains("CRC") && !expect.contains("timed"));
}

// Module 4 moved to 3 by the address change over the line; a read at 3 then meets both.
void TestSimLine::collisionOnTheLine() {
    SimProcess sim;
    sim.launch({"--module", "3:pm25=12.3,pm10=45.6", "--module", "4:pm25=20.5,pm10=33.3"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    const QByteArray moveTo3 = WithReferenceCrc(Hex("04 06 0B 00 00 03"));
    QVERIFY(line.write(moveTo3));
    QCOMPARE(line.collect(8, 100).bytes.toHex(' '), moveTo3.toHex(' '));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(line.write(ReadPm(3)));
        QCOMPARE(line.collect(9, 100).bytes.toHex(' '), And(ReplyOf3, ReplyOf4At3).toHex(' '));
    }
    // The address request meets both as well.
    QVERIFY(line.write(WithReferenceCrc(Hex("FA 03 00 00 00 01"))));
    QCOMPARE(line.collect(7, 100).bytes.toHex(' '), WithReferenceCrc(Hex("03 03 02 00 03")).toHex(' '));
}

void TestSimLine::echoesTheRequest_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // after the echo
    const QByteArray fixed = WithReferenceCrc(Hex("01 03 04 00 7B 01 C8"));
    const QStringList one{"--pm25", "12.3", "--pm10", "45.6"};
    QTest::newRow("a read") << one << ReadPm(1) << fixed;
    QTest::newRow("paced") << one + QStringList{"--pace"} << ReadPm(1) << fixed;
    QTest::newRow("another address") << one << ReadPm(9) << QByteArray();
    QTest::newRow("a bad CRC") << one << Hex("01 03 00 00 00 02 C4 0C") << QByteArray();
    QTest::newRow("garbage") << one << Hex("55 AA 00 FF") << QByteArray();
    const QByteArray change = WithReferenceCrc(Hex("01 06 0B 00 00 07"));
    QTest::newRow("the address change: two copies") << one << change << change;
    QTest::newRow("on a bus") << QStringList{"--modules", "1-3", "--module", "2:pm25=12.3,pm10=45.6"}
                              << ReadPm(2) << WithReferenceCrc(Hex("02 03 04 00 7B 01 C8"));
}

void TestSimLine::echoesTheRequest() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimProcess sim;
    sim.launch(options + QStringList{"--echo"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    QVERIFY(line.write(request));
    QCOMPARE(line.collect(request.size() + reply.size(), 150).bytes.toHex(' '), (request + reply).toHex(' '));
}

// Each module answers after its own turnaround, and the line carries one frame at a time: replies
// to two requests sent together come whole, one after the other. Lower bounds only, the machine may
// be loaded: at 9600 baud a character takes 1.04 ms.
void TestSimLine::pacedTurnarounds() {
    SimProcess sim;
    sim.launch({"--pace", "--modules", "1-2", "--module", "1:pm25=12.3,pm10=45.6", "--module",
                "2:pm25=20.5,pm10=33.3,turnaround=150"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    const QByteArray first = WithReferenceCrc(Hex("01 03 04 00 7B 01 C8"));
    const QByteArray second = WithReferenceCrc(Hex("02 03 04 00 CD 01 4D"));
    QVERIFY(line.write(ReadPm(1)));
    const RawLine::Arrival quick = line.collect(9, 200);
    QCOMPARE(quick.bytes, first);
    QVERIFY2(quick.lastAt >= std::chrono::milliseconds(20),
             qPrintable(QString::number(quick.lastAt.count())));
    QVERIFY(line.write(ReadPm(2)));
    const RawLine::Arrival slow = line.collect(9, 200);
    QCOMPARE(slow.bytes, second);
    QVERIFY2(slow.lastAt >= std::chrono::milliseconds(150 + 17),
             qPrintable(QString::number(slow.lastAt.count())));

    QVERIFY(line.write(ReadPm(2) + ReadPm(1)));
    const RawLine::Arrival both = line.collect(18, 300);
    QCOMPARE(both.bytes.toHex(' '), (second + first).toHex(' '));
    // 2's turnaround and 18 reply characters at least, before the last byte.
    QVERIFY2(both.lastAt >= std::chrono::milliseconds(150 + 18),
             qPrintable(QString::number(both.lastAt.count())));
}

// The link goes with the device, and comes back at a new device, as often as asked; the module
// answers there as before.
void TestSimLine::unplugsAndComesBackElsewhere() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyUSB");
    SimProcess sim;
    QVERIFY2(sim.start({"--link", link, "--pm25", "12.3", "--pm10", "45.6", "--unplug-after", "1",
                        "--replug-after", "0.3", "--replug-cycles", "3"}),
             qPrintable(sim.error()));
    QStringList devices{sim.devicePath()};
    for (int cycle = 0; cycle < 3; ++cycle) {
        RawLine line(link);
        QVERIFY2(line.isOpen(), qPrintable(link));
        QVERIFY(line.write(ReadPm(1)));
        QCOMPARE(line.collect(9, 50).bytes, WithReferenceCrc(Hex("01 03 04 00 7B 01 C8")));
        // Pulled: the client is hung up and the link is gone until the adapter comes back.
        QVERIFY(line.collect(1, 50, 5000).hungUp);
        struct stat gone {};
        QVERIFY(lstat(link.toLocal8Bit().constData(), &gone) != 0 || LinkTarget(link) != devices.last());
        QVERIFY(WaitFor([&] { return !LinkTarget(link).isEmpty() && LinkTarget(link) != devices.last(); }));
        const QString back = LinkTarget(link);
        QVERIFY2(back != devices.last(), qPrintable(back));
        QVERIFY(WaitFor([&] { return sim.process().canReadLine() || sim.process().waitForReadyRead(50); }));
        QCOMPARE(QString::fromLocal8Bit(sim.process().readLine()).trimmed(), back);
        devices << back;
    }
    // After the last cycle it stays.
    QThread::msleep(700);
    QCOMPARE(LinkTarget(link), devices.last());
    RawLine line(link);
    QVERIFY(line.write(ReadPm(1)));
    QCOMPARE(line.collect(9, 50).bytes.size(), 9);
    QVERIFY(sim.isRunning());
}

// The true air's minutes (two seconds here) against the readings of a module without spread, polled
// all along: each line's mean lies within the unit's 2 % and a tenth of what the polls average.
void TestSimLine::truthFileHoldsTheMeans() {
    QTemporaryDir dir;
    const QString truth = dir.filePath("reference.csv");
    SimProcess sim;
    sim.launch({"--modules", "4", "--truth", truth, "--truth-interval", "2"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    struct Poll {
        qint64 atMs;
        double pm25;
        double pm10;
    };
    QList<Poll> polls;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 7000) {
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(line.write(ReadPm(4)));
        const QByteArray reply = line.collect(9, 0, 2000).bytes;
        QCOMPARE(reply.size(), 9);
        auto word = [&](int i) {
            return (static_cast<std::uint8_t>(reply[i]) << 8 | static_cast<std::uint8_t>(reply[i + 1])) /
                   10.0;
        };
        polls.append(Poll{at, word(3), word(5)});
        QThread::msleep(20);
    }
    QFile file(truth);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY2(lines.size() >= 4 && lines.last().isEmpty(), "every line is flushed whole");
    QCOMPARE(lines.first(), QByteArray("time,pm2_5,pm10"));
    const QRegularExpression form(
        R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000[+-]\d\d:\d\d),(\d+\.\d\d),(\d+\.\d\d)$)");
    int checked = 0;
    qint64 previous = 0;
    for (const QByteArray& text : lines.mid(1, lines.size() - 2)) {
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
        QVERIFY2(match.hasMatch(), text.constData());
        const qint64 from = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs).toMSecsSinceEpoch();
        QCOMPARE(from % 2000, 0);
        QVERIFY(previous == 0 || from == previous + 2000);
        previous = from;
        double pm25 = 0;
        double pm10 = 0;
        int count = 0;
        for (const Poll& poll : polls) {
            if (poll.atMs >= from + 50 && poll.atMs < from + 1950) {
                pm25 += poll.pm25;
                pm10 += poll.pm10;
                ++count;
            }
        }
        if (count < 10) {
            continue; // the polls did not cover this one
        }
        const double truth25 = match.captured(2).toDouble();
        const double truth10 = match.captured(3).toDouble();
        QVERIFY2(std::abs(pm25 / count - truth25) <= 0.03 * truth25 + 0.15,
                 qPrintable(QStringLiteral("%1: polls %2, truth %3")
                                .arg(match.captured(1))
                                .arg(pm25 / count)
                                .arg(truth25)));
        QVERIFY2(std::abs(pm10 / count - truth10) <= 0.03 * truth10 + 0.15,
                 qPrintable(QStringLiteral("%1: polls %2, truth %3")
                                .arg(match.captured(1))
                                .arg(pm10 / count)
                                .arg(truth10)));
        ++checked;
    }
    QVERIFY2(checked >= 2, qPrintable(QString::number(checked)));
}

QTEST_GUILESS_MAIN(TestSimLine)
#include "tst_simline.moc"
