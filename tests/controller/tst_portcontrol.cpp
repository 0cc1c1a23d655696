// Port control: the port selection (skip-on-error, silent), the baud selection, the open button
// (guarded block with its warning) and the close button, each against its sequence of component
// calls, with the failures that matter.
#include <QTest>

#include "tests/controller/controllerharness.h"

using namespace controller;
using Field = MainView::Field;
using List = MainView::List;
using Lamp = MainView::Lamp;

namespace {
// The one warning shared by the open button and a failed baud reopen. The cause of a failure is
// never in this text; the tests look for it in the message's detail.
const QString OpenFailureText = QStringLiteral("串口已打开或被占用！");
const QString OpenFailureTitle = QStringLiteral("出错提示");
} // namespace

// QTest runs each private slot as a test of its own, and a slot ending in _data fills the table
// for the test it is named after. Each test builds its own harness, so a failure set on one port
// component cannot leak into the next test.
class TestPortControl : public QObject {
    Q_OBJECT
private slots:
    // ---- port selection ----

    void selectionWhileOpen() {
        ControllerHarness h;
        h.startUp();
        // Cleared first, so that the true checked below can only come from the selection itself.
        h.ctl.PollEnabled = false;
        // List indexes start at 0 and port numbers at 1, so index 4 selects COM5.
        h.choose(List::Combo1, 4);
        // The old port is closed before the number changes, and the number is read back before the
        // settings go out. RThreshold and InputMode are the calls of OpenOnComm, which follows the
        // open.
        QCOMPARE(h.portCalls(),
                 QStringList({"PortOpen?", "PortOpen=false", "CommPort=5", "CommPort?", "Settings=9600,N,8,1",
                              "PortOpen?", "PortOpen=true", "RThreshold=1", "InputMode=1"}));
        QCOMPARE(h.ctl.CommNum, 5);
        QCOMPARE(h.port.commPortValue(), 5);
        QVERIFY(h.port.isOpen());
        QVERIFY(h.ctl.PollEnabled);
        QVERIFY(h.view.messages().isEmpty());
    }

    void selectingTheOpenPortReopensIt() {
        ControllerHarness h;
        h.startUp();
        // Index 0 is port 1, the one start-up opened. The selection does not compare old and new
        // numbers, so the port goes through a full close and open.
        h.choose(List::Combo1, 0);
        QVERIFY(h.portCalls().contains("PortOpen=false"));
        QVERIFY(h.portCalls().contains("PortOpen=true"));
        QVERIFY(h.port.isOpen());
        QCOMPARE(h.ctl.CommNum, 1);
    }

    void portThatCannotOpenIsSilent() {
        ControllerHarness h;
        h.startUp();
        // Only the open of port 7 fails; its number is still accepted, which is why CommNum ends
        // at 7 with the port closed.
        h.port.setUnavailable(7);
        h.ctl.PollEnabled = false;
        h.choose(List::Combo1, 6);
        QVERIFY(!h.port.isOpen());
        QCOMPARE(h.ctl.CommNum, 7);
        QVERIFY(h.ctl.PollEnabled);
        QVERIFY(h.view.messages().isEmpty());
        // The lamp value dates from before the selection: the trace has no lamp call, so the
        // selection neither shows success nor failure there.
        QCOMPARE(h.view.lamp(), Lamp::imgNotConnected);
        QVERIFY(!h.trace().join('\n').contains("lamp="));
        // OpenOnComm runs after the failed open all the same.
        QCOMPARE(h.portCalls().mid(h.portCalls().indexOf("PortOpen=true")),
                 QStringList({"PortOpen=true", "RThreshold=1", "InputMode=1"}));
    }

    void noSelectionAsksForAPort() {
        ControllerHarness h;
        h.startUp();
        h.ctl.PollEnabled = false;
        // Index -1 means nothing is selected. The close comes before that check, so the port that
        // was open is lost even though no new one is chosen.
        h.choose(List::Combo1, -1);
        QCOMPARE(h.portCalls(), QStringList({"PortOpen?", "PortOpen=false"}));
        QCOMPARE(h.view.messages().size(), 1);
        QCOMPARE(h.view.messages()[0].text, QString("请选择端口"));
        QCOMPARE(h.view.messages()[0].title, QString());
        QCOMPARE(h.view.messages()[0].icon, MainView::Icon::None);
        // The message ends the selection early, before the last step that would switch polling on.
        QVERIFY(!h.ctl.PollEnabled);
    }

    void refusedPortNumberKeepsThePortUsedBefore() {
        ControllerHarness h;
        h.startUp();
        // A failed operation is still recorded, so "CommPort=10" shows in the trace although the
        // component keeps port 1. The read-back then returns 1, and the following steps reopen
        // that port.
        h.port.failOperation("CommPort=");
        h.choose(List::Combo1, 9);
        QCOMPARE(h.ctl.CommNum, 1);
        QCOMPARE(h.port.commPortValue(), 1);
        QVERIFY(h.port.isOpen());
        QCOMPARE(h.portCalls(), QStringList({"PortOpen?", "PortOpen=false", "CommPort=10", "CommPort?",
                                             "Settings=9600,N,8,1", "PortOpen?", "PortOpen=true",
                                             "RThreshold=1", "InputMode=1"}));
    }

    void unreadablePortNumberKeepsCommNum() {
        ControllerHarness h;
        h.startUp();
        // CommNum is filled from the read-back and not from the list index, so failing this read
        // leaves it at 1 while index 2 has already set the component to port 3.
        h.port.failOperation("CommPort?");
        h.choose(List::Combo1, 2);
        QCOMPARE(h.ctl.CommNum, 1);
        QCOMPARE(h.port.commPortValue(), 3); // the component took the number; the field did not
    }

    // A PortOpen that cannot be read: the port is set closed all the same in step 1, and the test
    // before the open ends the selection as if the port were open.
    void unreadablePortOpenClosesAndEnds() {
        ControllerHarness h;
        h.startUp();
        h.port.failOperation("PortOpen?");
        h.ctl.PollEnabled = false;
        h.choose(List::Combo1, 1);
        QCOMPARE(h.portCalls(), QStringList({"PortOpen?", "PortOpen=false", "CommPort=2", "CommPort?",
                                             "Settings=9600,N,8,1", "PortOpen?"}));
        QVERIFY(!h.port.isOpen());
        QCOMPARE(h.ctl.CommNum, 2);
        // Still false because the early end also skips the step that enables polling; compare a
        // failed open, after which polling is enabled.
        QVERIFY(!h.ctl.PollEnabled);
        QVERIFY(h.view.messages().isEmpty());
    }

    // OpenOnComm ends at its first failure; the selection goes on to its last step.
    void failingOpenOnCommStillEnablesPolling() {
        ControllerHarness h;
        h.startUp();
        h.port.failOperation("RThreshold=");
        h.ctl.PollEnabled = false;
        h.choose(List::Combo1, 1);
        // The trace is cut to start at the open. If that call were missing, indexOf would give -1
        // and mid the whole list, so the comparison would still fail. InputMode is absent because
        // RThreshold failed before it.
        QCOMPARE(h.portCalls().mid(h.portCalls().indexOf("PortOpen=true")),
                 QStringList({"PortOpen=true", "RThreshold=1"}));
        QVERIFY(h.ctl.PollEnabled);
        QVERIFY(h.view.messages().isEmpty());
    }

    // ---- baud selection ----

    void baudWhileClosed() {
        ControllerHarness h;
        // Set before start-up, so that start-up cannot open port 1 and the baud choice meets a
        // closed port.
        h.port.setUnavailable(1);
        h.startUp();
        h.ctl.PollEnabled = false;
        h.choose(List::Combo2, 3);
        // With the port closed the new rate is only written to the settings; nothing is opened,
        // and the rate is there for the next open.
        QCOMPARE(h.portCalls(), QStringList({"PortOpen?", "Settings=19200,N,8,1"}));
        QCOMPARE(h.ctl.CommRate, 19200);
        QVERIFY(!h.port.isOpen());
        QVERIFY(!h.ctl.PollEnabled);
        QVERIFY(!h.trace().join('\n').contains("lamp="));
    }

    void baudWhileOpenReopens() {
        ControllerHarness h;
        h.startUp();
        h.ctl.PollEnabled = false;
        h.choose(List::Combo2, 0);
        // The settings are changed between close and reopen, never on the open port. Index 0 gives
        // 2400.
        QCOMPARE(h.portCalls(),
                 QStringList({"PortOpen?", "PortOpen=false", "Settings=2400,N,8,1", "PortOpen=true"}));
        QCOMPARE(h.ctl.CommRate, 2400);
        QCOMPARE(h.port.settingsValue(), QString("2400,N,8,1"));
        QVERIFY(h.port.isOpen());
        // Unlike a port selection, a baud selection leaves polling as it found it.
        QVERIFY(!h.ctl.PollEnabled);
        QVERIFY(!h.trace().join('\n').contains("lamp="));
        QVERIFY(h.view.messages().isEmpty());
    }

    void failedBaudReopenIsReported() {
        ControllerHarness h;
        h.startUp();
        // Port 1 is open at this moment and stays so; the mark takes effect only when the baud
        // selection closes the port and tries to open it again.
        h.port.setUnavailable(1); // e.g. taken by another program while closed
        h.choose(List::Combo2, 1);
        QVERIFY(!h.port.isOpen());
        // The new rate is kept although the reopen failed: index 1 has already been stored as
        // 4800.
        QCOMPARE(h.ctl.CommRate, 4800);
        const QStringList trace = h.trace();
        QCOMPARE(trace.mid(trace.indexOf("PortOpen=true")),
                 QStringList({"PortOpen=true", "lamp=imgNotConnected", "message=" + OpenFailureText}));
        QCOMPARE(h.view.messages().size(), 1);
        QCOMPARE(h.view.messages()[0].title, OpenFailureTitle);
        QCOMPARE(h.view.messages()[0].icon, MainView::Icon::Warning);
        QCOMPARE(h.view.messages()[0].detail, QString("COM1: device busy or missing"));
    }

    // ---- open button ----

    void openWhileClosed() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        // Lifts the mark again, so the port is closed but can now be opened by the button.
        h.port.setUnavailable(1, false);
        h.ctl.PollEnabled = false;
        h.ctl.cmdCom_Click();
        // The lamp shows connected before the open is tried, so a failed open has to set it back.
        // RThreshold and InputMode are not touched on this path.
        QCOMPARE(h.trace(),
                 QStringList({"PortOpen?", "Settings=9600,N,8,1", "lamp=imgConnected", "PortOpen=true"}));
        QVERIFY(h.port.isOpen());
        QVERIFY(h.view.messages().isEmpty());
        QVERIFY(!h.ctl.PollEnabled);
    }

    void openWhileOpenReopens() {
        ControllerHarness h;
        h.startUp();
        h.ctl.cmdCom_Click();
        // On an open port the settings are not written again; the button only closes and reopens
        // it.
        QCOMPARE(h.trace(),
                 QStringList({"PortOpen?", "lamp=imgConnected", "PortOpen=false", "PortOpen=true"}));
        QVERIFY(h.port.isOpen());
        QVERIFY(h.view.messages().isEmpty());
    }

    void openFailure_data() {
        QTest::addColumn<bool>("startOpen");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("expectedTrace");
        const QString warn = "message=" + OpenFailureText;
        // An empty failing name leaves port 1 unavailable, so the open itself fails. This is the
        // one row that reaches the last step, and its lamp goes to connected and back.
        QTest::newRow("port held by another program")
            << false << QString()
            << QStringList({"PortOpen?", "Settings=9600,N,8,1", "lamp=imgConnected", "PortOpen=true",
                            "lamp=imgNotConnected", warn});
        QTest::newRow("PortOpen unreadable")
            << true << "PortOpen?" << QStringList({"PortOpen?", "lamp=imgNotConnected", warn});
        // The settings are written before the lamp is switched, so this trace has no imgConnected
        // at all.
        QTest::newRow("settings refused")
            << false
            << "Settings=" << QStringList({"PortOpen?", "Settings=9600,N,8,1", "lamp=imgNotConnected", warn});
        // Needs an open port, since the button closes only a port that reads as open.
        QTest::newRow("close fails") << true << "PortOpen=false"
                                     << QStringList({"PortOpen?", "lamp=imgConnected", "PortOpen=false",
                                                     "lamp=imgNotConnected", warn});
    }
    void openFailure() {
        QFETCH(bool, startOpen);
        QFETCH(QString, failing);
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        // Start-up could not open the port, so a first click does it here. Its calls are dropped
        // by the mark before the click under test.
        if (startOpen) {
            h.port.setUnavailable(1, false);
            h.ctl.cmdCom_Click();
            QVERIFY(h.port.isOpen());
        }
        // Makes the port available, so that only the named operation can fail and its reason is
        // the one that must reach the detail.
        if (!failing.isEmpty()) {
            h.port.setUnavailable(1, false);
            h.port.failOperation(failing, "the reason");
        }
        h.mark();
        h.ctl.cmdCom_Click();
        QTEST(h.trace(), "expectedTrace");
        QCOMPARE(h.view.lamp(), Lamp::imgNotConnected);
        QCOMPARE(h.view.messages().size(), 1);
        const MainView::Message& message = h.view.messages()[0];
        QCOMPARE(message.text, OpenFailureText);
        QCOMPARE(message.title, OpenFailureTitle);
        QCOMPARE(message.icon, MainView::Icon::Warning);
        QCOMPARE(message.detail,
                 failing.isEmpty() ? QString("COM1: device busy or missing") : QString("the reason"));
    }

    // ---- close button ----

    void closeButton_data() {
        QTest::addColumn<bool>("startOpen");
        QTest::addColumn<QStringList>("expectedTrace");
        // The lamp goes off before the port is even read; only the close depends on the port being
        // open.
        QTest::newRow("open") << true << QStringList({"lamp=imgNotConnected", "PortOpen?", "PortOpen=false"});
        QTest::newRow("closed") << false << QStringList({"lamp=imgNotConnected", "PortOpen?"});
    }
    void closeButton() {
        QFETCH(bool, startOpen);
        ControllerHarness h;
        if (!startOpen) {
            h.port.setUnavailable(1);
        }
        h.startUp();
        // Polling and the timer are both set running beforehand, to show that the close button
        // stops neither.
        h.ctl.PollEnabled = true;
        h.view.setTimerInterval(1000);
        h.mark();
        h.ctl.Command1_Click();
        QTEST(h.trace(), "expectedTrace");
        QVERIFY(!h.port.isOpen());
        QVERIFY(h.ctl.PollEnabled);
        QVERIFY(h.view.timerTicking());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPortControl)
#include "tst_portcontrol.moc"
