// The whole program below the window: the real controller and serial component talking Modbus RTU
// over a pseudo-terminal to the simulated module, started as a separate process for each test.
#include <QTemporaryDir>
#include <QTest>

#include "protocol/hextext.h"
#include "serial/ttyport.h"
#include "tests/support/controllerrig.h"
#include "tests/support/modbusreference.h"
#include "tests/support/simprocess.h"

using controller::MainView;
using testsupport::Bytes;
using testsupport::ControllerRig;
using testsupport::FixedValues;
using testsupport::MeasurementReply;
using testsupport::Pm10Tenths;
using testsupport::Pm25Tenths;
using testsupport::PortOpen;
using testsupport::SimProcess;
using testsupport::WithReferenceCrc;
using Field = MainView::Field;
using Lamp = MainView::Lamp;

namespace {
constexpr int Patience = 10000; // ms; replies come within milliseconds, but CI machines are busy

const QString PortClosedMessage = QStringLiteral("打开串口出错，请确定串口是否已被占用");
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void init() { qunsetenv("VT28C71_PORTS"); }

    void startUpOpensCom1() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues), qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);

        rig.form.Form_Load();

        QVERIFY(PortOpen(port));
        QCOMPARE(rig.view.messageTexts(), QStringList());
        QCOMPARE(rig.form.CommNum, 1);
        QVERIFY(rig.form.PollEnabled);
        // Start-up shows no lamp: the red one stays in front although the port is open.
        QCOMPARE(rig.view.lampsShown(), QList<Lamp>());
    }

    void startUpWithoutCom1() {
        QTemporaryDir dir;
        qputenv("VT28C71_PORTS", dir.filePath(QStringLiteral("no-such-port")).toLocal8Bit());
        serial::TtyPort port;
        ControllerRig rig(port);

        rig.form.Form_Load();

        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.view.messageTexts(), QStringList());
        QVERIFY(rig.form.PollEnabled);
        QCOMPARE(rig.view.lamp(), Lamp::imgNotConnected);
    }

    void singleReadShowsTheValues() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues), qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();

        rig.form.comDoOnce_Click();
        QCOMPARE(rig.view.text(Field::txtCommand), QStringLiteral("01 03 00 00 00 02 C4 0B "));

        QTRY_COMPARE_WITH_TIMEOUT(rig.probe.count(), 1, Patience);
        QCOMPARE(rig.view.text(Field::txtValue0), QStringLiteral("12.3"));
        QCOMPARE(rig.view.text(Field::txtValue1), QStringLiteral("45.6"));
        QCOMPARE(rig.view.text(Field::txtState), QStringLiteral(" 01 03 04 00 7B 01 C8 8A 2C"));
        QCOMPARE(rig.view.lampsShown(), (QList<Lamp>{Lamp::ImgYellow, Lamp::imgConnected}));
        QCOMPARE(rig.probe.records().first().code, serial::comEvReceive);
        QCOMPARE(rig.form.RecCount, 1);
        QCOMPARE(rig.view.caption(MainView::Caption::lblErrCounter), QStringLiteral("1"));
        QCOMPARE(rig.view.messageTexts(), QStringList());
    }

    void changeAddressThenReadItAndPollThere() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues), qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();

        rig.view.setText(Field::txtSetID0, QStringLiteral("1"));
        rig.view.setText(Field::txtSetID1, QStringLiteral("2"));
        rig.form.cmdChangeID_Click();
        QCOMPARE(rig.view.text(Field::txtCommand), QStringLiteral("01 06 0B 00 00 02 0A 2F "));
        // The module echoes the request from its old address; the new one is in byte 5.
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.text(Field::txtStationID), QStringLiteral("2"), Patience);
        QCOMPARE(rig.view.text(Field::txtSetID0), QStringLiteral("2"));
        QCOMPARE(rig.view.text(Field::txtState), QStringLiteral(" 01 06 0B 00 00 02 0A 2F"));

        // Make the read visible: both address fields hold something else until its reply comes.
        rig.view.setText(Field::txtSetID0, QStringLiteral("9"));
        rig.view.setText(Field::txtStationID, QStringLiteral("9"));
        const int before = rig.probe.count();
        rig.form.cmdReadAdd_Click();
        QCOMPARE(rig.view.text(Field::txtCommand), QStringLiteral("FA 03 00 00 00 01 91 81 "));
        QTRY_COMPARE_WITH_TIMEOUT(rig.probe.count(), before + 1, Patience);
        QCOMPARE(rig.view.text(Field::txtSetID0), QStringLiteral("2"));
        QCOMPARE(rig.view.text(Field::txtStationID), QStringLiteral("2"));
        QVERIFY2(rig.view.text(Field::txtState).startsWith(QStringLiteral(" 02 03")),
                 qPrintable(rig.view.text(Field::txtState)));

        // The next poll goes to address 2, where the module now answers. Two replies have been
        // counted against no poll, so a single read would be held back; the cyclic start resets the
        // counters and its first tick polls.
        rig.view.setText(Field::txtTimerSet, QStringLiteral("100"));
        rig.form.cmdOneM_Click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.probe.count(), before + 2, Patience);
        rig.form.cmdStopOnce_Click();
        QCOMPARE(rig.view.text(Field::txtCommand), QStringLiteral("02 03 00 00 00 02 C4 38 "));
        QCOMPARE(rig.view.text(Field::txtState),
                 protocol::ReceiveText(MeasurementReply(2, Pm25Tenths, Pm10Tenths)));
        QCOMPARE(rig.view.text(Field::txtValue0), QStringLiteral("12.3"));
        QCOMPARE(rig.view.text(Field::txtValue1), QStringLiteral("45.6"));
        QCOMPARE(rig.view.lamp(), Lamp::imgConnected);
        QCOMPARE(rig.view.messageTexts(), QStringList());
    }

    void cyclicReadingAnswersEveryPoll() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues), qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();

        rig.view.setText(Field::txtTimerSet, QStringLiteral("50"));
        rig.form.cmdOneM_Click();
        QCOMPARE(rig.view.timerInterval(), 50);
        QVERIFY(rig.view.timerTicking());
        QTest::qWait(2000); // the length of the run, not a wait for a condition
        rig.form.cmdStopOnce_Click();
        QVERIFY(!rig.view.timerTicking());

        // Every poll sent gets its reply: once the last one is in, the event count has caught up.
        const int sent = rig.view.writes(Field::txtCommand);
        QVERIFY2(sent >= 10, qPrintable(QStringLiteral("only %1 polls in 2 s at 50 ms").arg(sent)));
        QTRY_COMPARE_WITH_TIMEOUT(rig.probe.count(), sent, Patience);
        QCOMPARE(rig.polls(), 1 + sent);
        QCOMPARE(rig.events(), rig.polls());
        QCOMPARE(rig.form.RecCount, 1 + sent);

        const QString reply = protocol::ReceiveText(MeasurementReply(1, Pm25Tenths, Pm10Tenths));
        for (const testsupport::CommRecord& record : rig.probe.records()) {
            QCOMPARE(record.code, serial::comEvReceive);
            QCOMPARE(record.state, reply);
            QCOMPARE(record.value0, QStringLiteral("12.3"));
            QCOMPARE(record.value1, QStringLiteral("45.6"));
        }
        QCOMPARE(rig.view.messageTexts(), QStringList());
        qInfo("cyclic 50 ms for 2 s: %d polls, %d replies, longest handler %.3f ms", sent, rig.probe.count(),
              double(rig.probe.longestWallNs()) / 1e6);
    }

    // The module goes away while a poll is out: nothing crashes, the component reports a lost device,
    // and the next request finds the port closed and says so.
    void simulatorVanishesMidPoll_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("killIt");
        QTest::newRow("killed while its reply is delayed")
            << (FixedValues + QStringList{QStringLiteral("--delay"), QStringLiteral("2000")}) << 0 << true;
        QTest::newRow("hangs up after 3 replies")
            << (FixedValues + QStringList{QStringLiteral("--hangup"), QStringLiteral("3")}) << 3 << false;
    }
    void simulatorVanishesMidPoll() {
        QFETCH(QStringList, options);
        QFETCH(int, answered);
        QFETCH(bool, killIt);
        SimProcess sim;
        QVERIFY2(sim.start(options), qPrintable(sim.error()));
        sim.mapToCom1();
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();

        for (int request = 1; request <= answered; ++request) {
            rig.form.comDoOnce_Click();
            QTRY_COMPARE_WITH_TIMEOUT(rig.probe.countOf(serial::comEvReceive), request, Patience);
        }
        if (killIt) {
            rig.form.comDoOnce_Click(); // its reply is on its way when the module goes
            sim.kill();
        }
        const auto lost = [&] { return rig.probe.countOther(serial::comEvReceive) > 0; };
        QTRY_VERIFY_WITH_TIMEOUT(lost(), Patience);
        QCOMPARE(rig.probe.count(), rig.form.RecCount);
        QTRY_VERIFY_WITH_TIMEOUT(!PortOpen(port), Patience);
        QCOMPARE(rig.view.messageTexts(), QStringList());

        rig.form.comDoOnce_Click();
        QCOMPARE(rig.view.messageTexts(), QStringList{PortClosedMessage});
        QCOMPARE(rig.view.lamp(), Lamp::imgNotConnected);
        QVERIFY(!rig.form.PollEnabled);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
