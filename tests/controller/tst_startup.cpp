// Start-up: the defaults it writes, the order in which it configures the serial component and
// selects the two lists, and that a missing COM1 or a refused setting stops nothing.
#include <QTest>

#include "tests/controller/controllerharness.h"

using namespace controller;
using Field = MainView::Field;
using List = MainView::List;
using Lamp = MainView::Lamp;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void sequenceOfCalls() {
        ControllerHarness h;
        h.ctl.Form_Load();
        const QStringList expected = {
            "txtStationID=1",
            "Combo2.clear",
            "Combo2.add(0)=2400",
            "Combo2.add(1)=4800",
            "Combo2.add(2)=9600",
            "Combo2.add(3)=19200",
            "txtDataLength=2",
            // the baud selection, nested, with the port still closed
            "Combo2.ListIndex=2",
            "PortOpen?",
            "Settings=9600,N,8,1",
            "CommPort=1",
            "InputMode=1",
            "InputLen=0",
            "InBufferCount=0",
            "OutBufferCount=0",
            "SThreshold=0",
            "RThreshold=1",
            "InputMode=1",
            "Settings=9600,N,8,1",
            // the port selection, nested
            "Combo1.ListIndex=0",
            "PortOpen?",
            "CommPort=1",
            "CommPort?",
            "Settings=9600,N,8,1",
            "PortOpen?",
            "PortOpen=true",
            "RThreshold=1",
            "InputMode=1",
        };
        QCOMPARE(h.trace(), expected);
    }

    void valuesAfterwards() {
        ControllerHarness h;
        h.ctl.Form_Load();
        QCOMPARE(h.ctl.CommNum, 1);
        QCOMPARE(h.ctl.CommRate, 9600);
        QVERIFY(h.ctl.PollEnabled);
        QCOMPARE(h.ctl.CmdMode, 0);
        QCOMPARE(h.ctl.RecThreshold, 0);
        QCOMPARE(h.ctl.RecCount, 0);
        QCOMPARE(h.ctl.HiByte, 0);
        QCOMPARE(h.ctl.LoByte, 0);
        QVERIFY(h.ctl.SendText.isEmpty());

        QVERIFY(h.port.isOpen());
        QCOMPARE(h.port.commPortValue(), 1);
        QCOMPARE(h.port.settingsValue(), QString("9600,N,8,1"));
        QCOMPARE(h.port.threshold(), 1);
        QCOMPARE(h.port.inputMode(), 1);

        QCOMPARE(h.view.list(List::Combo2), QStringList({"2400", "4800", "9600", "19200"}));
        QCOMPARE(h.view.listIndex(List::Combo2), 2);
        QCOMPARE(h.view.listIndex(List::Combo1), 0);

        // Written by start-up...
        QCOMPARE(h.view.text(Field::txtStationID), QString("1"));
        QCOMPARE(h.view.text(Field::txtDataLength), QString("2"));
        // ...and left as the window defines them.
        QCOMPARE(h.view.text(Field::txtFunID), QString("3"));
        QCOMPARE(h.view.text(Field::txtStartID), QString("0"));
        QCOMPARE(h.view.text(Field::txtTimerSet), QString("1000"));
        QCOMPARE(h.view.text(Field::txtValue0), QString("0"));
        QCOMPARE(h.view.text(Field::txtValue1), QString("0"));
        QCOMPARE(h.view.text(Field::txtSetID0), QString("1"));
        QCOMPARE(h.view.text(Field::txtSetID1), QString("1"));
        QCOMPARE(h.view.text(Field::txtCommand), QString());
        QCOMPARE(h.view.text(Field::txtState), QString());
        QCOMPARE(h.view.caption(MainView::Caption::lblCounter), QString("0"));
        QCOMPARE(h.view.caption(MainView::Caption::lblErrCounter), QString("0"));
        QCOMPARE(h.view.lamp(), Lamp::imgNotConnected);
        QVERIFY(!h.view.timerTicking());
        QVERIFY(h.view.messages().isEmpty());
    }

    void missingCom1IsSilent() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.ctl.Form_Load();
        QVERIFY(h.view.messages().isEmpty());
        QVERIFY(!h.port.isOpen());
        QVERIFY(h.ctl.PollEnabled);
        QCOMPARE(h.ctl.CommNum, 1);
        QCOMPARE(h.view.lamp(), Lamp::imgNotConnected);
        QVERIFY(!h.view.events().join('\n').contains("lamp="));
    }

    // Start-up has no failure handling of its own: a setting the component refuses is skipped and
    // the remaining steps still run.
    void refusedSettingIsSkipped() {
        ControllerHarness h;
        h.port.failOperation("SThreshold=");
        h.port.failOperation("OutBufferCount=");
        h.ctl.Form_Load();
        QVERIFY(h.port.isOpen());
        QVERIFY(h.ctl.PollEnabled);
        QVERIFY(h.port.log().contains("RThreshold=1"));
        QVERIFY(h.view.messages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
