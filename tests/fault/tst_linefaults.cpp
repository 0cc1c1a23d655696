// The simulated module misbehaving on purpose while the controller reads cyclically through the real
// serial component: lost, corrupted, noisy, split and slow replies, a flood of garbage, and a module
// that hangs up and comes back. Whatever the line does, nothing crashes, every OnComm is counted,
// every receive text is the bytes that came, and reading goes on.
#include <QTemporaryDir>
#include <QTest>

#include "protocol/hextext.h"
#include "serial/ttyport.h"
#include "tests/support/controllerrig.h"
#include "tests/support/modbusreference.h"
#include "tests/support/replyoracle.h"
#include "tests/support/simprocess.h"

using controller::MainView;
using testsupport::CommRecord;
using testsupport::ControllerRig;
using testsupport::PortOpen;
using testsupport::SimProcess;
using Field = MainView::Field;
using Lamp = MainView::Lamp;

namespace {
// The simulator's fixed values, with its faults drawn from a fixed seed.
const QStringList FixedValues =
    testsupport::FixedValues + QStringList{QStringLiteral("--seed"), QStringLiteral("11")};
constexpr int Patience = 30000; // ms; generous for a loaded machine and AddressSanitizer
constexpr std::int64_t HandlerBoundNs = 50'000'000;
constexpr int FloodBytes = 1048576;

const QString PortClosedMessage = QStringLiteral("打开串口出错，请确定串口是否已被占用");
const QString GoodReply = protocol::ReceiveText(testsupport::MeasurementReply(1, 123, 456));

double Ms(std::int64_t ns) {
    return double(ns) / 1e6;
}

// The good replies after the first receive event that was not one.
int GoodAfterFirstFault(const QList<CommRecord>& records) {
    int good = 0;
    bool faultSeen = false;
    for (const CommRecord& record : records) {
        if (record.code == serial::comEvReceive && record.state == GoodReply) {
            good += faultSeen ? 1 : 0;
        } else {
            faultSeen = true;
        }
    }
    return good;
}

// What holds for every OnComm whatever the line did: the event was counted by the controller, a
// receive text is a well-formed hex text of the bytes taken, a measurement reply was decoded from
// exactly those bytes, and the handler stayed short.
void CheckEveryRecord(const ControllerRig& rig) {
    for (qsizetype i = 0; i < rig.probe.records().size(); ++i) {
        const CommRecord& record = rig.probe.records().at(i);
        const QByteArray where = "event " + QByteArray::number(i) + " (code " +
                                 QByteArray::number(record.code) + ", txtState \"" +
                                 record.state.left(60).toLatin1() + "\")";
        QVERIFY2(record.cpuNs < HandlerBoundNs, where.constData());
        QVERIFY2(record.waiting <= serial::TtyPort::ReceiveBufferSize, where.constData());
        if (record.code == serial::comEvReceive) {
            QVERIFY2(record.shownBytes >= 0, where.constData());
            QVERIFY2(record.shownBytes <= serial::TtyPort::ReceiveBufferSize, where.constData());
            QVERIFY2(record.decodedAsShown.value_or(false),
                     (where + " shows " + record.value0.toLatin1() + " / " + record.value1.toLatin1())
                         .constData());
        }
    }
    // cmdOneM set the count to 1 and the probe was cleared then.
    QCOMPARE(rig.form.RecCount, 1 + rig.probe.count());
    QCOMPARE(rig.view.caption(MainView::Caption::lblErrCounter), QString::number(rig.form.RecCount));
}

// Differs from the good reply in exactly one byte, as the module's corruption does.
bool OneByteChanged(const QString& state) {
    const std::optional<QByteArray> shown = testsupport::ParseReceiveText(state);
    const std::optional<QByteArray> good = testsupport::ParseReceiveText(GoodReply);
    if (!shown || shown->size() != good->size()) {
        return false;
    }
    int changed = 0;
    for (qsizetype i = 0; i < shown->size(); ++i) {
        changed += shown->at(i) != good->at(i) ? 1 : 0;
    }
    return changed == 1;
}

void StartCyclicReading(ControllerRig& rig, int interval = 50) {
    rig.view.setText(Field::txtTimerSet, QString::number(interval));
    rig.probe.clear();
    rig.form.cmdOneM_Click();
    QVERIFY(rig.view.timerTicking());
}
} // namespace

class TestLineFaults : public QObject {
    Q_OBJECT
private slots:
    void init() { qunsetenv("VT28C71_PORTS"); }

    void cyclicReadingGoesOn_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("interval");        // ms between polls
        QTest::addColumn<bool>("repliesLost");    // some polls stay unanswered
        QTest::addColumn<bool>("repliesChanged"); // some receive texts are not the good reply
        QTest::addColumn<bool>("oneByteChanged"); // each of those is the good reply with one byte changed
        const auto options = [](std::initializer_list<const char*> more) {
            QStringList list = FixedValues;
            for (const char* option : more) {
                list.append(QString::fromLatin1(option));
            }
            return list;
        };
        // Each tick discards what came for the poll before, so the interval bounds every exchange. A
        // loaded machine stretches the simulator's waits (each paced byte, each pause between pieces
        // is a wake-up of its own, late by milliseconds), and a reply that the next tick overtakes
        // shows as changed. Rows whose replies take real time get ten times their length (the paced
        // reply takes some 22 ms, the split one 20 ms of pauses).
        constexpr int Fast = 50;
        constexpr int Generous = 250;
        QTest::newRow("--drop 0.3") << options({"--drop", "0.3"}) << Fast << true << false << false;
        QTest::newRow("--corrupt 0.3") << options({"--corrupt", "0.3"}) << Fast << false << true << true;
        QTest::newRow("--noise 0.3") << options({"--noise", "0.3"}) << Fast << false << true << false;
        QTest::newRow("--split") << options({"--split"}) << Generous << false << false << false;
        QTest::newRow("--pace") << options({"--pace"}) << Generous << false << false << false;
        QTest::newRow("--delay 30") << options({"--delay", "30"}) << Generous << false << false << false;
        QTest::newRow("--drop 0.2 --corrupt 0.2 --noise 0.2 --split")
            << options({"--drop", "0.2", "--corrupt", "0.2", "--noise", "0.2", "--split"}) << Generous << true
            << true << false;
    }
    void cyclicReadingGoesOn() {
        QFETCH(QStringList, options);
        QFETCH(int, interval);
        QFETCH(bool, repliesLost);
        QFETCH(bool, repliesChanged);
        QFETCH(bool, oneByteChanged);
        SimProcess sim;
        QVERIFY2(sim.start(options), qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        StartCyclicReading(rig, interval);

        // Reading goes on: good replies keep coming after the faults.
        if (repliesChanged) {
            QTRY_VERIFY_WITH_TIMEOUT(GoodAfterFirstFault(rig.probe.records()) >= 10, Patience);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(rig.probe.countShowing(GoodReply) >= 20, Patience);
        }
        if (repliesLost) {
            // Lost replies leave polls without an event; wait for some, cyclic reading goes on.
            QTRY_VERIFY_WITH_TIMEOUT(rig.view.writes(Field::txtCommand) >= rig.probe.count() + 3, Patience);
            const int goodSoFar = rig.probe.countShowing(GoodReply);
            QTRY_VERIFY_WITH_TIMEOUT(rig.probe.countShowing(GoodReply) >= goodSoFar + 5, Patience);
        }
        rig.form.cmdStopOnce_Click();

        CheckEveryRecord(rig);
        if (QTest::currentTestFailed()) {
            return;
        }
        int changed = 0;
        for (const CommRecord& record : rig.probe.records()) {
            if (record.state != GoodReply) {
                ++changed;
                if (oneByteChanged) {
                    QVERIFY2(OneByteChanged(record.state), qPrintable(record.state));
                }
            }
        }
        QCOMPARE(changed > 0, repliesChanged);
        QCOMPARE(rig.probe.countOther(serial::comEvReceive), 0);
        QCOMPARE(rig.view.messageTexts(), QStringList());
        qInfo("%s: %d polls sent, %d events, %d good, %d other; longest handler %.3f ms (cpu %.3f ms)",
              QTest::currentDataTag(), rig.view.writes(Field::txtCommand), rig.probe.count(),
              rig.probe.countShowing(GoodReply), changed, Ms(rig.probe.longestWallNs()),
              Ms(rig.probe.longestCpuNs()));
    }

    // A megabyte of garbage on the first poll, as fast as the line takes it, through the controller.
    void floodIsBoundedByTheReceiveBuffer() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues + QStringList{QStringLiteral("--flood"), QString::number(FloodBytes)}),
                 qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        testsupport::LoopProbe loop(&port);
        const std::int64_t residentBefore = testsupport::ResidentKiB();
        const std::int64_t heapBefore = testsupport::LiveHeapBytes();
        loop.start();

        StartCyclicReading(rig);
        QTRY_VERIFY_WITH_TIMEOUT(GoodAfterFirstFault(rig.probe.records()) >= 10, Patience);
        rig.form.cmdStopOnce_Click();
        loop.stop();

        CheckEveryRecord(rig);
        if (QTest::currentTestFailed()) {
            return;
        }
        qint64 shown = 0;
        for (const CommRecord& record : rig.probe.records()) {
            shown += std::max(record.shownBytes, 0);
        }
        QVERIFY2(shown > 4 * serial::TtyPort::ReceiveBufferSize, "the flood did not arrive");
        QVERIFY(loop.mostWaiting() <= serial::TtyPort::ReceiveBufferSize);
        QVERIFY2(loop.longestCpuNs() < HandlerBoundNs, qPrintable(QString::number(Ms(loop.longestCpuNs()))));
        const std::int64_t heapGrowth = loop.mostHeapBytes() - heapBefore;
        const std::int64_t residentGrowthKiB = loop.mostResidentKiB() - residentBefore;
        QVERIFY2(heapGrowth < 2 * 1024 * 1024, qPrintable(QString::number(heapGrowth)));
        if (!testsupport::UnderAddressSanitizer()) { // its allocator keeps freed blocks resident
            QVERIFY2(residentGrowthKiB < 8 * 1024, qPrintable(QString::number(residentGrowthKiB)));
        }
        QCOMPARE(rig.view.messageTexts(), QStringList());
        qInfo("flood of %d bytes: %d events (%d overflow), %lld bytes shown; longest handler %.3f ms (cpu "
              "%.3f ms), "
              "longest loop turn %.3f ms (cpu %.3f ms); most waiting %d; heap +%lld KiB, resident +%lld KiB",
              FloodBytes, rig.probe.count(), rig.probe.countOf(serial::comEventRxOver),
              static_cast<long long>(shown), Ms(rig.probe.longestWallNs()), Ms(rig.probe.longestCpuNs()),
              Ms(loop.longestWallNs()), Ms(loop.longestCpuNs()), loop.mostWaiting(),
              static_cast<long long>(heapGrowth / 1024), static_cast<long long>(residentGrowthKiB));
    }

    // The same flood with nobody taking the bytes (no receive events): the buffer fills to its bound,
    // the overflow is reported once, and the port still works afterwards.
    void floodOverflowIsReported() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues + QStringList{QStringLiteral("--flood"), QString::number(FloodBytes)}),
                 qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        QList<std::int16_t> events;
        connect(&port, &serial::SerialPort::OnComm, this, [&] { events.append(*port.CommEvent()); });
        QVERIFY(port.setCommPort(1));
        QVERIFY(port.setInputMode(1));
        QVERIFY(port.setRThreshold(0));
        QVERIFY(port.setPortOpen(true));
        testsupport::LoopProbe loop(&port);
        const std::int64_t heapBefore = testsupport::LiveHeapBytes();
        loop.start();

        const QByteArray poll = testsupport::WithReferenceCrc(testsupport::Bytes({1, 3, 0, 0, 0, 2}));
        QVERIFY(port.Output(poll));
        QTRY_COMPARE_WITH_TIMEOUT(events, QList<std::int16_t>{serial::comEventRxOver}, Patience);
        QCOMPARE(*port.InBufferCount(), serial::TtyPort::ReceiveBufferSize);
        // The rest of the flood keeps coming into the full buffer: no second report until it is read.
        QTest::qWait(500);
        QCOMPARE(events, QList<std::int16_t>{serial::comEventRxOver});
        QCOMPARE(port.Input().value().size(), serial::TtyPort::ReceiveBufferSize);

        // Once the flood has passed, a poll is answered with exactly its reply.
        QVERIFY(port.setRThreshold(9));
        bool answered = false;
        for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
            QVERIFY(port.setInBufferCount(0));
            events.clear();
            QVERIFY(port.Output(poll));
            if (!QTest::qWaitFor([&] { return !events.isEmpty(); }, 1000)) {
                continue;
            }
            const QByteArray reply = *port.Input();
            answered = reply == testsupport::MeasurementReply(1, 123, 456);
        }
        QVERIFY(answered);
        loop.stop();
        QVERIFY(loop.mostWaiting() <= serial::TtyPort::ReceiveBufferSize);
        QVERIFY2(loop.longestCpuNs() < HandlerBoundNs, qPrintable(QString::number(Ms(loop.longestCpuNs()))));
        const std::int64_t heapGrowth = loop.mostHeapBytes() - heapBefore;
        QVERIFY2(heapGrowth < 2 * 1024 * 1024, qPrintable(QString::number(heapGrowth)));
        qInfo("flood of %d bytes into an unread buffer: longest loop turn %.3f ms (cpu %.3f ms), heap +%lld "
              "KiB",
              FloodBytes, Ms(loop.longestWallNs()), Ms(loop.longestCpuNs()),
              static_cast<long long>(heapGrowth / 1024));
    }

    // The module goes away during cyclic reading and comes back on the same path; selecting the port
    // again resumes the polls.
    void moduleGoesAwayAndComesBack_data() {
        QTest::addColumn<bool>("killIt");
        QTest::newRow("hangs up after 3 replies (--hangup 3)") << false;
        QTest::newRow("killed, its link left behind") << true;
    }
    void moduleGoesAwayAndComesBack() {
        QFETCH(bool, killIt);
        QTemporaryDir dir;
        const QStringList link{QStringLiteral("--link"), dir.filePath(QStringLiteral("ttyVT0"))};
        SimProcess first;
        QVERIFY2(first.start(
                     FixedValues + link +
                     (killIt ? QStringList() : QStringList{QStringLiteral("--hangup"), QStringLiteral("3")})),
                 qPrintable(first.error()));
        first.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        StartCyclicReading(rig);

        QTRY_VERIFY_WITH_TIMEOUT(rig.probe.countShowing(GoodReply) >= 3, Patience);
        if (killIt) {
            first.kill();
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.probe.countOther(serial::comEvReceive) > 0, Patience);
        // The next tick's poll finds the port closed and says so, once; the ticks after it send nothing.
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.messageTexts(), QStringList{PortClosedMessage}, Patience);
        QVERIFY(!PortOpen(port));
        QVERIFY(!rig.form.PollEnabled);
        QCOMPARE(rig.view.lamp(), Lamp::imgNotConnected);
        const int pollsWhenClosed = rig.polls();
        const int sentWhenClosed = rig.view.writes(Field::txtCommand);
        QTest::qWait(300); // several ticks
        QVERIFY(rig.view.timerTicking());
        QCOMPARE(rig.polls(), pollsWhenClosed);
        QCOMPARE(rig.view.writes(Field::txtCommand), sentWhenClosed);
        QCOMPARE(rig.view.messageTexts().size(), 1);
        if (!killIt) {
            QVERIFY(first.waitForExit(Patience));
            QVERIFY(first.exitedCleanly());
        }

        SimProcess second;
        QVERIFY2(second.start(FixedValues + link), qPrintable(second.error()));
        rig.view.setListIndex(MainView::List::Combo1, 0);
        rig.form.Combo1_Click();
        // The selection shows no box when the open fails; the reason is the port's.
        QVERIFY2(PortOpen(port), qPrintable(port.openFailure() ? port.openFailure()->system : QStringLiteral("?")));
        QVERIFY(rig.form.PollEnabled);
        const int goodBefore = rig.probe.countShowing(GoodReply);
        QTRY_VERIFY_WITH_TIMEOUT(rig.probe.countShowing(GoodReply) >= goodBefore + 5, Patience);
        rig.form.cmdStopOnce_Click();
        QCOMPARE(rig.view.messageTexts().size(), 1);
        QCOMPARE(rig.view.text(Field::txtValue0), QStringLiteral("12.3"));
        QCOMPARE(rig.view.text(Field::txtValue1), QStringLiteral("45.6"));

        CheckEveryRecord(rig);
        if (QTest::currentTestFailed()) {
            return;
        }
        // One lost device; a poll written just before the loss was noticed may add a write error.
        QCOMPARE(rig.probe.countOf(serial::comEventDeviceLost), 1);
        QCOMPARE(rig.probe.countOther(serial::comEvReceive) - 1, rig.probe.countOf(serial::comEventIoError));
    }
};

QTEST_GUILESS_MAIN(TestLineFaults)
#include "tst_linefaults.moc"
