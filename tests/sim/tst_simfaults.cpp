// The simulator's deliberate misbehaviour, seen by a raw client on its pseudo-terminal: each option
// against the reply to one poll, the hang-up, and the seed that makes faults repeat.

#include <QtTest>

#include <chrono>

#include "rawline.h"
#include "tests/support/simprocess.h"

using namespace std::chrono_literals;
using simtest::Hex;
using simtest::RawLine;
using testsupport::FixedValues;
using testsupport::SimProcess;

namespace {

const QByteArray Poll = Hex("01 03 00 00 00 02 C4 0B");
const QByteArray PollReply = Hex("01 03 04 00 7B 01 C8 8A 2C");

int DifferingBytes(const QByteArray& a, const QByteArray& b) {
    int count = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

} // namespace

class TestSimFaults : public QObject {
    Q_OBJECT

private slots:
    void shapesTheReply_data();
    void shapesTheReply();
    void hangsUpAfterReplies_data();
    void hangsUpAfterReplies();
    void faultsRepeatWithSeed();
};

void TestSimFaults::shapesTheReply_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("minBytes");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<bool>("endsInReply"); // else: the reply with exactly one byte changed
    QTest::addColumn<int>("minReads");
    QTest::addColumn<int>("minMilliseconds"); // from the request to the last byte
    QTest::newRow("no fault") << QStringList() << 9 << 9 << true << 1 << 0;
    QTest::newRow("no fault at probability 0")
        << QStringList{"--drop", "0", "--corrupt", "0", "--noise", "0"} << 9 << 9 << true << 1 << 0;
    QTest::newRow("drop 1") << QStringList{"--drop", "1"} << 0 << 0 << false << 0 << 0;
    QTest::newRow("corrupt 1") << QStringList{"--corrupt", "1.0"} << 9 << 9 << false << 1 << 0;
    QTest::newRow("noise 1") << QStringList{"--noise", "1"} << 10 << 25 << true << 1 << 0;
    QTest::newRow("split") << QStringList{"--split"} << 9 << 9 << true << 2 << 0;
    QTest::newRow("flood 5000") << QStringList{"--flood", "5000"} << 5009 << 5009 << true << 1 << 0;
    QTest::newRow("flood 200000") << QStringList{"--flood=200000"} << 200009 << 200009 << true << 1 << 0;
    QTest::newRow("delay 400") << QStringList{"--delay", "400"} << 9 << 9 << true << 1 << 400;
    // 8 request characters, 3.5 of turnaround and 9 reply characters, 10 bits each at 1200 baud: 171 ms.
    QTest::newRow("pace at 1200 baud")
        << QStringList{"--pace", "--baud", "1200"} << 9 << 9 << true << 1 << 165;
    // The same at 11 bits a character: 188 ms.
    QTest::newRow("pace at 1200 baud, even parity")
        << QStringList{"--pace", "--baud", "1200", "--parity", "even"} << 9 << 9 << true << 1 << 182;
    QTest::newRow("pace at 1200 baud, two stop bits")
        << QStringList{"--pace", "--baud", "1200", "--stop-bits", "2"} << 9 << 9 << true << 1 << 182;
}

void TestSimFaults::shapesTheReply() {
    QFETCH(QStringList, options);
    QFETCH(int, minBytes);
    QFETCH(int, maxBytes);
    QFETCH(bool, endsInReply);
    QFETCH(int, minReads);
    QFETCH(int, minMilliseconds);
    SimProcess sim;
    sim.launch(FixedValues + options + QStringList{"--seed", "3"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    QVERIFY(line.write(Poll));
    const RawLine::Arrival arrival = line.collect(minBytes, 500);
    QVERIFY2(arrival.bytes.size() >= minBytes && arrival.bytes.size() <= maxBytes,
             qPrintable(QString::number(arrival.bytes.size())));
    QVERIFY2(arrival.reads.size() >= minReads, qPrintable(QString::number(arrival.reads.size())));
    QVERIFY(arrival.lastAt >= std::chrono::milliseconds(minMilliseconds));
    if (maxBytes == 0) {
        return;
    }
    if (endsInReply) {
        QCOMPARE(arrival.bytes.right(PollReply.size()).toHex(' '), PollReply.toHex(' '));
    } else {
        QCOMPARE(arrival.bytes.size(), PollReply.size());
        QCOMPARE(DifferingBytes(arrival.bytes, PollReply), 1);
    }
    // The next request is answered in the same way: the flood comes only once.
    QVERIFY(line.write(Poll));
    const qsizetype again = line.collect(9, 500).bytes.size();
    QVERIFY(again >= 9 && again <= (options.contains("--noise") ? 25 : 9));
}

void TestSimFaults::hangsUpAfterReplies_data() {
    QTest::addColumn<int>("replies");
    QTest::newRow("after 1") << 1;
    QTest::newRow("after 3") << 3;
}

void TestSimFaults::hangsUpAfterReplies() {
    QFETCH(int, replies);
    QTemporaryDir dir;
    const QString link = dir.filePath("sensor");
    SimProcess sim;
    sim.launch(FixedValues + QStringList{"--link", link, "--hangup", QString::number(replies)});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(link);
    QVERIFY(line.isOpen());
    // A request without a reply does not count.
    QVERIFY(line.write(Hex("02 03 00 00 00 02 C4 38")));
    for (int i = 0; i < replies; ++i) {
        QVERIFY(line.write(Poll));
        const RawLine::Arrival arrival = line.collect(PollReply.size(), i + 1 < replies ? 300 : 0);
        QCOMPARE(arrival.bytes.toHex(' '), PollReply.toHex(' '));
        QVERIFY(!arrival.hungUp);
    }
    QVERIFY(line.collect(1, 0, 10000).hungUp);
    QVERIFY(sim.process().waitForFinished(10000));
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimFaults::faultsRepeatWithSeed() {
    // Everything the line carries for eight polls. Compared as one stream, so that an answer that
    // comes late on a slow machine cannot make two equal runs look different.
    auto transcript = [](const char* seed) {
        SimProcess sim;
        sim.launch(FixedValues +
                   QStringList{"--seed", seed, "--drop", "0.3", "--corrupt", "0.4", "--noise", "0.4"});
        QByteArray stream;
        if (!sim.waitForDevice()) {
            return stream;
        }
        RawLine line(sim.devicePath());
        for (int i = 0; i < 8; ++i) {
            line.write(Poll);
            stream += line.collect(0, 200).bytes;
        }
        return stream + line.collect(0, 500).bytes;
    };
    const QByteArray first = transcript("5");
    QVERIFY(!first.isEmpty());
    QCOMPARE(transcript("5").toHex(' '), first.toHex(' '));
    QVERIFY(transcript("6") != first);
    QVERIFY(first != PollReply.repeated(8)); // the faults did happen
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
