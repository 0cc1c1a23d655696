// Measurement polling: the single read's validation, frames, thresholds and sequence of calls; the
// two counters; the port-closed path; its skip-on-error failures; the cyclic start, stop and tick
// against the state table; every writer of PollEnabled; ticks during the single read's boxes.
// Expected frames were worked out by hand and with an independent CRC-16/MODBUS implementation.
#include <QTest>

#include "tests/controller/controllerharness.h"

using namespace controller;
using Field = MainView::Field;
using Caption = MainView::Caption;
using List = MainView::List;
using Lamp = MainView::Lamp;

namespace {
// Shown both by the button and by a tick that find the port closed.
const QString PortClosedText = QStringLiteral("打开串口出错，请确定串口是否已被占用");

QString Written(const serial::FakeSerialPort& port) {
    return QString::fromLatin1(port.written().toHex(' ').toUpper());
}

// The four fields of a request, typed by the operator.
void TypeRequest(ControllerHarness& h, const QString& station, const QString& function, const QString& start,
                 const QString& count) {
    // Each of these writes is recorded as a window event as well, so a test that compares the
    // trace calls mark() after filling in the request.
    h.type(Field::txtStationID, station);
    h.type(Field::txtFunID, function);
    h.type(Field::txtStartID, start);
    h.type(Field::txtDataLength, count);
}
} // namespace

// Most tests build a fresh ControllerHarness, run start-up, call mark() and then compare the trace
// or the final state of window, port and controller. Ticks are made by calling Timer2_Timer()
// directly, so no test waits for a real interval.
class TestPolling : public QObject {
    Q_OBJECT
private slots:
    // ---- single read ----

    void singleReadSequence() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtState, "old");
        h.mark();
        h.ctl.comDoOnce_Click();
        // The poll is counted before the port is checked, and the receive settings are in place
        // before the request leaves. Unlike the address commands, the single read shows the frame
        // in txtCommand after writing it.
        QCOMPARE(h.trace(), QStringList({
                                "txtState=",
                                "lblCounter=1",
                                "PortOpen?",
                                "lamp=ImgYellow",
                                "InBufferCount=0",
                                "InputLen=0",
                                "InputMode=1",
                                "RThreshold=0",
                                "RThreshold=9",
                                "Output=01 03 00 00 00 02 C4 0B",
                                "txtCommand=01 03 00 00 00 02 C4 0B ",
                            }));
        QCOMPARE(h.ctl.CmdMode, 1);
        // The threshold is the length of the expected reply: address, function and byte count, two
        // bytes for each register and two of CRC. For 2 registers that is 3 + 4 + 2 = 9.
        QCOMPARE(h.ctl.RecThreshold, 9);
        QCOMPARE(h.port.threshold(), 9);
        QCOMPARE(h.ctl.SendText, QString("01 03 00 00 00 02 C4 0B "));
        QCOMPARE(h.ctl.HiByte, 0xC4);
        QCOMPARE(h.ctl.LoByte, 0x0B);
        QCOMPARE(h.view.lamp(), Lamp::ImgYellow);
    }

    void frames_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("threshold");
        // Row names are the expected frames.
        const auto row = [](const char* frame, const char* station, const char* function, const char* start,
                            const char* count, int threshold) {
            // The row name doubles as the expected value, so its first 23 characters must be the
            // frame; a suffix in parentheses keeps rows with equal frames apart.
            QTest::newRow(frame) << station << function << start << count << threshold;
        };
        row("01 03 00 00 00 02 C4 0B", "1", "3", "0", "2", 9);
        row("01 03 00 00 00 09 85 CC", "1", "3", "0", "9", 23);
        // 9.9 is still below 10 and is cut to 9, which gives 5 + 2 * 9 = 23 bytes to wait for.
        row("01 03 00 00 00 09 85 CC (count 9.9)", "1", "3", "0", "9.9", 23);
        row("01 03 00 00 00 00 45 CA", "1", "3", "0", "0", 5);
        // A negative count passes the validation and goes out as 0, with the same frame and a
        // threshold of 5, a reply without registers.
        row("01 03 00 00 00 00 45 CA (count -3)", "1", "3", "0", "-3", 5);
        // 300 does not fit into the station byte and is sent as 00, not as its low byte 2C.
        row("00 03 00 00 00 02 C5 DA (station 300)", "300", "3", "0", "2", 9);
        row("02 03 00 00 00 02 C4 38 (station 2.9)", "2.9", "3", "0", "2", 9);
        row("01 04 00 00 00 02 71 CB", "1", "4", "0", "2", 9);
        // The function code is rounded, with halves going to the even number: 3.5 becomes 4 and,
        // in the next row, 2.5 becomes 2. The station above is cut instead, 2.9 to 2.
        row("01 04 00 00 00 02 71 CB (function 3.5)", "1", "3.5", "0", "2", 9);
        row("01 02 00 00 00 02 F9 CB (function 2.5)", "1", "2.5", "0", "2", 9);
        // Blanks around a number are accepted, and the start address is cut like the station, 1.7
        // to 1.
        row("01 03 00 01 00 02 95 CB", " 1 ", "3", "1.7", "2", 9);
    }
    void frames() {
        QFETCH(QString, station);
        QFETCH(QString, function);
        QFETCH(QString, start);
        QFETCH(QString, count);
        ControllerHarness h;
        h.startUp();
        TypeRequest(h, station, function, start, count);
        h.ctl.comDoOnce_Click();
        // Drops the suffix: 8 bytes are 16 digits and 7 spaces, 23 characters.
        const QString frame = QString::fromLatin1(QTest::currentDataTag()).left(23);
        QCOMPARE(Written(h.port), frame);
        QCOMPARE(h.view.text(Field::txtCommand), frame + ' ');
        // QTEST compares with the named column of the current row and needs the same type on both
        // sides, hence the cast to int.
        QTEST(int(h.ctl.RecThreshold), "threshold");
        QTEST(int(h.port.threshold()), "threshold");
        QVERIFY(h.view.messages().isEmpty());
    }

    void validation_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const char* station, const char* function, const char* start,
                            const char* count, const char* message) {
            QTest::newRow(name) << station << function << start << count << QString::fromUtf8(message);
        };
        // Together the first four rows fix the order of the checks: station, function, count and
        // last the start address. Each row spoils the fields from one check onward and expects the
        // message of the earliest.
        row("all non-numeric", "a", "b", "c", "d", "你输入的设备地址格式有误!");
        row("function", "1", "x", "c", "d", "你输入的功能码格式有误!");
        row("count before start", "1", "3", "c", "d", "你输入的数据长度格式有误!");
        row("start", "1", "3", "c", "2", "你输入的起始地址格式有误!");
        row("empty station", "", "3", "0", "2", "你输入的设备地址格式有误!");
        // 10 is a number but too large, so the range text appears and not the format text.
        row("count 10", "1", "3", "0", "10", "你输入的数据长度格式有误,正确的值应该为1-9!");
        // Exponent notation is read as a number, 1000, so this too is a matter of range and not of
        // format.
        row("count 1e3", "1", "3", "0", "1e3", "你输入的数据长度格式有误,正确的值应该为1-9!");
    }
    void validation() {
        QFETCH(QString, station);
        QFETCH(QString, function);
        QFETCH(QString, start);
        QFETCH(QString, count);
        ControllerHarness h;
        h.startUp();
        TypeRequest(h, station, function, start, count);
        h.type(Field::txtState, "kept");
        // Forgets the typing above, so the trace holds just what the click does.
        h.mark();
        h.ctl.comDoOnce_Click();
        QCOMPARE(h.view.messages().size(), 1);
        QTEST(h.view.messages()[0].text, "message");
        QCOMPARE(h.view.messages()[0].title, QString());
        QCOMPARE(h.view.messages()[0].icon, MainView::Icon::None);
        // Nothing but the message: a rejected request is not counted, leaves the state text and
        // does not ask the port anything.
        QCOMPARE(h.trace(), QStringList({"message=" + h.view.messages()[0].text}));
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("0"));
        QCOMPARE(h.view.text(Field::txtState), QString("kept"));
    }

    void portClosed() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        h.type(Field::txtCommand, "previous");
        // Values that a sent poll would replace with 1 and 9; finding 6 in both afterwards shows
        // that the click stopped before preparing a request.
        h.ctl.CmdMode = 6;
        h.ctl.RecThreshold = 6;
        h.mark();
        h.ctl.comDoOnce_Click();
        // The poll is counted even though it cannot be sent, and the lamp changes only after the
        // message box has been closed.
        QCOMPARE(h.trace(), QStringList({"txtState=", "lblCounter=1", "PortOpen?",
                                         "message=" + PortClosedText, "lamp=imgNotConnected"}));
        QCOMPARE(h.view.messages()[0].title, QString());
        QCOMPARE(h.view.messages()[0].icon, MainView::Icon::None);
        QVERIFY(!h.ctl.PollEnabled);
        QCOMPARE(h.ctl.CmdMode, 6);
        QCOMPARE(h.ctl.RecThreshold, 6);
        QCOMPARE(h.view.text(Field::txtCommand), QString("previous"));
        // The frame was not even built, in contrast to the address commands, which show theirs
        // with the port closed.
        QVERIFY(h.ctl.SendText.isEmpty());
    }

    // The port is really closed here, so the write fails too: both failures are skipped.
    void unreadablePortOpenCountsAsOpen() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        h.port.failOperation("PortOpen?");
        h.ctl.comDoOnce_Click();
        QVERIFY(h.view.messages().isEmpty());
        // The yellow lamp shows that the click took the open-port path. The address commands treat
        // the same failure as a closed port.
        QCOMPARE(h.view.lamp(), Lamp::ImgYellow);
        // The log lists the attempt, while written() holds only bytes the port accepted, so the
        // two differ here.
        QVERIFY(h.portCalls().contains("Output=01 03 00 00 00 02 C4 0B"));
        QVERIFY(h.port.written().isEmpty());
        QCOMPARE(h.ctl.CmdMode, 1);
        QCOMPARE(h.view.text(Field::txtCommand), QString("01 03 00 00 00 02 C4 0B "));
        QVERIFY(h.ctl.PollEnabled);
    }

    void failedOutputStillLeavesThePollPending() {
        ControllerHarness h;
        h.startUp();
        h.port.failOperation("Output");
        h.ctl.comDoOnce_Click();
        // Mode, thresholds and command text are the same as after a successful write, so a reply
        // that came would be treated as the answer to this poll.
        QCOMPARE(h.ctl.CmdMode, 1);
        QCOMPARE(h.ctl.RecThreshold, 9);
        QCOMPARE(h.port.threshold(), 9);
        QCOMPARE(h.view.text(Field::txtCommand), QString("01 03 00 00 00 02 C4 0B "));
        QVERIFY(h.view.messages().isEmpty());
    }

    void failedPropertyWritesAreSkipped() {
        ControllerHarness h;
        h.startUp();
        // One failing step before the threshold is set and one between others: the remaining steps
        // must still run, and the frame must still go out.
        h.port.failOperation("InBufferCount=");
        h.port.failOperation("InputMode=");
        h.ctl.comDoOnce_Click();
        QCOMPARE(Written(h.port), QString("01 03 00 00 00 02 C4 0B"));
        QCOMPARE(h.port.threshold(), 9);
    }

    // ---- counters ----

    void eventCountAheadStopsTheSend() {
        ControllerHarness h;
        h.startUp();
        // The click raises the poll count to 5, which is still behind 6 events, so it stops there.
        // The next click reaches 6, and equal counts are enough to send.
        h.view.setCaption(Caption::lblCounter, "4");
        h.view.setCaption(Caption::lblErrCounter, "6");
        h.mark();
        h.ctl.comDoOnce_Click();
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("5"));
        QCOMPARE(h.trace(), QStringList({"txtState=", "lblCounter=5"})); // no message, no lamp, nothing sent
        h.ctl.comDoOnce_Click();
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("6"));
        QCOMPARE(Written(h.port), QString("01 03 00 00 00 02 C4 0B"));
    }

    // The tick sets the poll count back to "0" once it exceeds 65535, and the event count with it,
    // so that events never outnumber polls because of the wrap and the single read goes on sending.
    void tickWrapsBothCounters_data() {
        QTest::addColumn<QString>("polls");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("pollsAfter");
        QTest::addColumn<QString>("eventsAfter");
        QTest::addColumn<int>("recCountAfter");
        // 65535 does not exceed the limit, so this tick just adds its poll and leaves the events
        // alone.
        QTest::newRow("65535 / 65535: no wrap") << "65535"
                                                << "65535"
                                                << "65536"
                                                << "65535" << 65535;
        // 65536 exceeds it: both counters drop to 0 and the single read that follows in the same
        // tick makes the poll count 1.
        QTest::newRow("65536 / 65536: both wrap") << "65536"
                                                  << "65536"
                                                  << "1"
                                                  << "0" << 0;
        QTest::newRow("65536 / 65537: both wrap") << "65536"
                                                  << "65537"
                                                  << "1"
                                                  << "0" << 0;
        // The event count is reset with the poll count even where it is far behind.
        QTest::newRow("65536 / 1: event count behind") << "65536"
                                                       << "1"
                                                       << "1"
                                                       << "0" << 0;
    }
    void tickWrapsBothCounters() {
        QFETCH(QString, polls);
        QFETCH(QString, events);
        ControllerHarness h;
        h.startUp();
        h.view.setCaption(Caption::lblCounter, polls);
        h.view.setCaption(Caption::lblErrCounter, events);
        // The controller keeps the event count in RecCount as well as in the label, and writing
        // the caption does not change RecCount, so both are set here.
        h.ctl.RecCount = events.toInt();
        h.mark();
        h.ctl.Timer2_Timer();
        QTEST(h.view.caption(Caption::lblCounter), "pollsAfter");
        QTEST(h.view.caption(Caption::lblErrCounter), "eventsAfter");
        QTEST(int(h.ctl.RecCount), "recCountAfter");
        // Every row expects the request to go out; had the polls wrapped alone, 1 poll against
        // 65536 events would stop the send as in eventCountAheadStopsTheSend().
        QCOMPARE(Written(h.port), QString("01 03 00 00 00 02 C4 0B"));
        const QStringList trace = h.trace();
        if (polls == "65536") {
            // One step, before the single read counts its poll.
            QCOMPARE(trace.mid(0, 4),
                     QStringList({"lblCounter=0", "lblErrCounter=0", "txtState=", "lblCounter=1"}));
        }
        // Only the cyclic start sets the counters to "1"; a wrap leaves the reply to count itself.
        h.receive(Bytes("010304007B01C88A2C"));
        // The label and RecCount must agree again once the reply has been counted, with or without
        // a wrap.
        QCOMPARE(h.view.caption(Caption::lblErrCounter), QString::number(h.ctl.RecCount));
    }

    // A day's cyclic reading at full speed: every tick sends its poll across the wrap of the
    // counters, whether or not every poll is answered.
    void longRunKeepsPolling_data() {
        QTest::addColumn<int>("missingEvery"); // every n-th reply does not come; 0: all come
        QTest::addColumn<QString>("polls");
        QTest::addColumn<QString>("events");
        // 70,000 ticks after the cyclic start's "1" and "1": the 65,536th tick finds the poll count
        // at 65536 and sets both counters to 0; the 4,465 ticks from it on count 4,465 polls, and
        // with every seventh reply missing, 638 of them (ticks 65541 to 70000) go unanswered.
        QTest::newRow("every reply") << 0 << "4465"
                                     << "4465";
        QTest::newRow("every seventh reply missing") << 7 << "4465"
                                                     << "3827";
    }
    void longRunKeepsPolling() {
        QFETCH(int, missingEvery);
        constexpr int Ticks = 70000;
        // Built without ControllerHarness, whose trace would grow with each of the 70,000 ticks
        // and whose remembered position in the port's log would not fit once clearLog() had
        // emptied it.
        serial::FakeSerialPort port;
        testsupport::RecordingView view;
        view.setKeepEvents(false);
        frmMain ctl(view, port);
        ctl.Form_Load();
        // Sets both counters to 1, the starting point for the tick numbers in the rows above.
        ctl.cmdOneM_Click();
        const QByteArray reply = Bytes("010304007B01C88A2C");
        int unsent = 0;
        int firstUnsent = 0;
        for (int tick = 1; tick <= Ticks; ++tick) {
            port.clearLog();
            const qsizetype before = port.written().size();
            ctl.Timer2_Timer();
            // A request is 8 bytes long, so any other growth means that this tick did not send its
            // poll.
            if (port.written().size() != before + 8) {
                // Keeps the number of the first such tick for the failure text, since that shows
                // whether the stop coincides with the wrap.
                firstUnsent = firstUnsent == 0 ? tick : firstUnsent;
                ++unsent;
                continue;
            }
            // Leaves this poll unanswered; events then fall behind polls, which must not hold up
            // the following ticks.
            if (missingEvery != 0 && tick % missingEvery == 0) {
                continue;
            }
            const std::int32_t events = ctl.RecCount;
            port.deliver(reply);
            testsupport::RunQueued();
            // Waits until the reply has been counted before the next tick, so that polls and
            // replies cannot pile up and the final counts are exact.
            QTRY_COMPARE(ctl.RecCount, events + 1);
        }
        QVERIFY2(
            unsent == 0,
            qPrintable(
                QString("%1 ticks sent nothing, the first of them tick %2").arg(unsent).arg(firstUnsent)));
        QTEST(view.caption(Caption::lblCounter), "polls");
        QTEST(view.caption(Caption::lblErrCounter), "events");
        QVERIFY(view.messages().isEmpty());
    }

    // ---- cyclic start, stop and tick ----

    void cyclicStart_data() {
        QTest::addColumn<bool>("running"); // before: ticking at 500 ms, or stopped
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<int>("expectedInterval");
        // The first text is for input that is not a number, the second for a number outside the
        // limits.
        const QString format = "你输入的定时时长格式有误，应该为数字，值范围为100-60000!";
        const QString range = "你输入的定时时长格式有误，应该为数字，值范围为50-60000!";
        QTest::newRow("stopped, 1000") << false << "1000" << QString() << 1000;
        QTest::newRow("running, 1000") << true << "1000" << QString() << 1000;
        QTest::newRow("stopped, 50") << false << "50" << QString() << 50;
        // Exactly halfway, so it goes to the even neighbour 50 and not to 51.
        QTest::newRow("stopped, 50.5 rounds to even") << false << "50.5" << QString() << 50;
        QTest::newRow("stopped, 60000.6 runs at 60001") << false << "60000.6" << QString() << 60001;
        QTest::newRow("stopped, abc") << false << "abc" << format << 0;
        // A refused start leaves a running timer alone: it goes on at 500 ms.
        QTest::newRow("running, abc") << true << "abc" << format << 500;
        // Rounded it would be 50 and pass, so the limit is applied to the number as typed, before
        // rounding.
        QTest::newRow("stopped, 49.9") << false << "49.9" << range << 0;
        QTest::newRow("running, 60001") << true << "60001" << range << 500;
        QTest::newRow("stopped, -100") << false << "-100" << range << 0;
    }
    void cyclicStart() {
        QFETCH(bool, running);
        QFETCH(QString, interval);
        QFETCH(QString, message);
        ControllerHarness h;
        h.startUp();
        // The running state is reached through a real cyclic start at 500 ms, so that a kept
        // interval can be told from the newly typed one.
        if (running) {
            h.type(Field::txtTimerSet, "500");
            h.ctl.cmdOneM_Click();
            QVERIFY(h.view.timerTicking());
        }
        // Values other than 1, so that the reset is visible; PollEnabled is cleared for the same
        // reason, to show that an accepted start sets it and a refused one does not.
        h.view.setCaption(Caption::lblCounter, "17");
        h.view.setCaption(Caption::lblErrCounter, "12");
        h.ctl.RecCount = 12;
        h.ctl.PollEnabled = false;
        h.type(Field::txtTimerSet, interval);
        h.mark();
        h.ctl.cmdOneM_Click();

        // The counters are reset before the interval is tested.
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("1"));
        QCOMPARE(h.view.caption(Caption::lblErrCounter), QString("1"));
        QCOMPARE(h.ctl.RecCount, 1);
        QCOMPARE(h.trace().mid(0, 2), QStringList({"lblCounter=1", "lblErrCounter=1"}));
        if (message.isEmpty()) {
            QVERIFY(h.view.messages().isEmpty());
            QVERIFY(h.ctl.PollEnabled);
            QVERIFY(h.view.timerTicking());
        } else {
            QCOMPARE(h.view.messages().size(), 1);
            QCOMPARE(h.view.messages()[0].text, message);
            QVERIFY(!h.ctl.PollEnabled);
            // After a refusal the timer is as it was: still ticking if it ran before, still idle
            // if not.
            QCOMPARE(h.view.timerTicking(), running);
        }
        QTEST(h.view.timerInterval(), "expectedInterval");
        QVERIFY(h.portCalls().isEmpty()); // no poll now; the first comes one interval later
    }

    void cyclicStop_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("running") << true;
        QTest::newRow("stopped") << false;
    }
    void cyclicStop() {
        QFETCH(bool, running);
        ControllerHarness h;
        h.startUp();
        if (running) {
            h.ctl.cmdOneM_Click();
        }
        // Leaves a poll without its reply at the moment of the stop.
        h.ctl.comDoOnce_Click();
        h.mark();
        h.ctl.cmdStopOnce_Click();
        // Stopping switches the timer off and does nothing else; mode and PollEnabled keep their
        // values, which is what lets a late reply be handled.
        QCOMPARE(h.trace(), QStringList({"Timer2.Enabled=false"}));
        QVERIFY(!h.view.timerTicking());
        QCOMPARE(h.ctl.CmdMode, 1);
        QVERIFY(h.ctl.PollEnabled);
        // The outstanding poll's reply is still handled.
        h.receive(Bytes("010304007B01C8E8E0"));
        // The first register is 007B, 123 in decimal, and is shown in tenths as 12.3.
        QCOMPARE(h.view.text(Field::txtValue0), QString("12.3"));
        QCOMPARE(h.view.lamp(), Lamp::imgConnected);
    }

    void tickRepairsTheRegisterCount() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtDataLength, "abc");
        h.mark();
        h.ctl.Timer2_Timer();
        // The repair is the tick's first step, so the single read finds a valid count of 1 and
        // shows no message; the threshold becomes 5 + 2 * 1 = 7.
        QCOMPARE(h.trace().first(), QString("txtDataLength=1"));
        QCOMPARE(Written(h.port), QString("01 03 00 00 00 01 84 0A"));
        QCOMPARE(h.port.threshold(), 7);
        QVERIFY(h.view.messages().isEmpty());
    }

    void tickWithoutPollEnabledOnlyTidiesUp() {
        ControllerHarness h;
        h.startUp();
        h.ctl.PollEnabled = false;
        h.type(Field::txtDataLength, "x");
        h.view.setCaption(Caption::lblCounter, "70000");
        h.mark();
        h.ctl.Timer2_Timer();
        // Repairing the count and wrapping the counters come before the look at PollEnabled. With
        // it false there is no poll, so the state text is not cleared and the port is not asked.
        QCOMPARE(h.trace(), QStringList({"txtDataLength=1", "lblCounter=0", "lblErrCounter=0"}));
    }

    // After a tick has found the port closed, the following ticks send and show nothing, even
    // once the open button has opened the port again; a port selection enables polling again.
    void tickThatFindsThePortClosed() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        h.ctl.cmdOneM_Click();
        h.ctl.Timer2_Timer();
        QCOMPARE(h.view.messages().size(), 1);
        QCOMPARE(h.view.messages()[0].text, PortClosedText);
        // The cyclic start set the count to 1 and the failed tick added its own poll.
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("2"));
        QVERIFY(!h.ctl.PollEnabled);

        // The second argument false makes the port available again, so the open button can
        // succeed.
        h.port.setUnavailable(1, false);
        h.ctl.cmdCom_Click();
        QVERIFY(h.port.isOpen());
        h.mark();
        h.ctl.Timer2_Timer();
        h.ctl.Timer2_Timer();
        QVERIFY(h.trace().isEmpty());
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("2"));
        // The timer itself was not stopped; the ticks keep coming and find PollEnabled false.
        QVERIFY(h.view.timerTicking());

        // Position 0 is COM1, and choose() also runs the click handler, which is where polling is
        // enabled again.
        h.choose(List::Combo1, 0);
        h.ctl.Timer2_Timer();
        // One 8-byte frame in total, so none of the three earlier ticks wrote anything.
        QCOMPARE(h.port.written().size(), 8);
    }

    // ---- PollEnabled ----

    void pollEnabledWriters() {
        ControllerHarness h;
        h.startUp();
        QVERIFY(h.ctl.PollEnabled); // start-up

        // Cleared once before the whole run of clicks below: if any of them enabled polling, the
        // check after them would fail.
        h.ctl.PollEnabled = false;
        h.ctl.cmdCom_Click();
        // Closes the port; the next click opens it again, so the requests further down can be
        // written.
        h.ctl.Command1_Click();
        h.ctl.cmdCom_Click();
        h.choose(List::Combo2, 3);
        h.ctl.cmdStopOnce_Click();
        h.ctl.cmdReadAdd_Click();
        h.ctl.cmdChangeID_Click();
        h.ctl.comDoOnce_Click(); // the click does not look at it, and sends
        QVERIFY(!h.ctl.PollEnabled);
        // The two address commands have written their frames already, so only the last 8 bytes
        // belong to the single read.
        QCOMPARE(h.port.written().right(8), Bytes("010300000002C40B"));

        h.choose(List::Combo1, 0); // port selection
        QVERIFY(h.ctl.PollEnabled);

        // Cleared again so that the cyclic start has something to change.
        h.ctl.PollEnabled = false;
        h.ctl.cmdOneM_Click(); // cyclic start
        QVERIFY(h.ctl.PollEnabled);

        h.ctl.Command1_Click();
        h.ctl.comDoOnce_Click(); // a single read that finds the port closed
        QVERIFY(!h.ctl.PollEnabled);
    }

    // ---- a validation that keeps failing during cyclic reading ----

    // Steps: "tick", "click" (the single-read button), "start" (the cyclic start), or a field typed
    // as "station=TEXT" / "count=TEXT". A tick shows a validation message once; ticks that fail
    // the same way after it show nothing and send nothing, until a tick passes or the cyclic start.
    void repeatedTickValidation_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("polls"); // polls written to the port
        const QString station = "你输入的设备地址格式有误!";
        const QString range = "你输入的数据长度格式有误,正确的值应该为1-9!";
        const QString function = "你输入的功能码格式有误!";
        QTest::newRow("shown once") << QStringList{"station=", "tick", "tick", "tick"} << QStringList{station}
                                    << 0;
        // The tick with station 1 passes and writes the one poll; after it the same message counts
        // as new and appears once more.
        QTest::newRow("a passing tick ends the silence")
            << QStringList{"station=", "tick", "tick", "station=1", "tick", "station=x", "tick", "tick"}
            << QStringList{station, station} << 1;
        QTest::newRow("another message is shown")
            << QStringList{"station=", "tick", "station=1", "count=10", "tick", "tick"}
            << QStringList{station, range} << 0;
        // Only the message shown last is held against a new one, so the station text appears again
        // after the range text has come between.
        QTest::newRow("back to the first message")
            << QStringList{"station=", "tick", "station=1", "count=10", "tick", "station=", "tick"}
            << QStringList{station, range, station} << 0;
        QTest::newRow("the cyclic start ends the silence")
            << QStringList{"station=", "tick", "tick", "start", "tick", "tick"}
            << QStringList{station, station} << 0;
        // The first tick and both clicks show the text, three in all; the last tick stays silent
        // because the clicks do not reset what the ticks remember.
        QTest::newRow("the button shows its message every time")
            << QStringList{"station=", "tick", "click", "click", "tick"}
            << QStringList{station, station, station} << 0;
        // The click sends the one poll, but only a passing tick would end the silence, so the last
        // tick shows nothing.
        QTest::newRow("a passing click does not end the silence")
            << QStringList{"count=10", "tick", "count=2", "click", "count=10", "tick"} << QStringList{range}
            << 1;
        QTest::newRow("the button alone is not silenced")
            << QStringList{"function=x", "click", "click"} << QStringList{function, function} << 0;
    }
    void repeatedTickValidation() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, messages);
        ControllerHarness h;
        h.startUp();
        // Puts the controller into cyclic reading as a user would; the steps then make the ticks
        // by hand.
        h.ctl.cmdOneM_Click();
        h.mark();
        for (const QString& step : steps) {
            if (step == "tick") {
                h.ctl.Timer2_Timer();
            } else if (step == "click") {
                h.ctl.comDoOnce_Click();
            } else if (step == "start") {
                h.ctl.cmdOneM_Click();
            } else {
                const QString name = step.section('=', 0, 0);
                // Any name other than station or count selects the function field, so a misspelt
                // step would silently type there.
                const Field field = name == "station" ? Field::txtStationID
                                    : name == "count" ? Field::txtDataLength
                                                      : Field::txtFunID;
                // Takes everything after the first equals sign; "station=" therefore empties the
                // field, which fails the number check.
                h.type(field, step.section('=', 1));
            }
        }
        QCOMPARE(h.view.messageTexts(), messages);
        QFETCH(int, polls);
        // Each poll is one 8-byte request, and no other command writes to the port in these steps.
        QCOMPARE(h.port.written().size(), 8 * polls);
    }

    // ---- ticks during the single read's message boxes ----

    void tickDuringPortClosedBoxIsDropped() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        h.ctl.cmdOneM_Click();
        h.mark();
        int boxes = 0;
        // Runs while the box counts as open, as a timer event would arrive during a modal box.
        h.view.setDuringMessage([&](const MainView::Message&) {
            if (++boxes == 1) { // only from the first box, so a tick that is not dropped cannot recurse
                h.type(Field::txtDataLength, "abc"); // a tick that ran would repair this
                h.ctl.Timer2_Timer();
            }
        });
        h.ctl.Timer2_Timer();
        QCOMPARE(boxes, 1);
        QCOMPARE(h.view.messages().size(), 1);
        // The start's 1 plus the outer tick; a nested tick that ran would have counted another
        // poll.
        QCOMPARE(h.view.caption(Caption::lblCounter), QString("2"));
        QCOMPARE(h.view.text(Field::txtDataLength), QString("abc"));
        // One look at the port, made by the outer tick before its box opened.
        QCOMPARE(h.portCalls(), QStringList({"PortOpen?"}));
    }

    void tickDuringValidationBoxIsDropped() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtStationID, "abc");
        // A marker for the nested tick: station is checked before the count, so the click reports
        // the station, and "x" survives unless a tick runs.
        h.type(Field::txtDataLength, "x");
        int boxes = 0;
        h.view.setDuringMessage([&](const MainView::Message&) {
            if (++boxes == 1) {
                h.ctl.Timer2_Timer();
            }
        });
        h.ctl.comDoOnce_Click();
        QCOMPARE(boxes, 1);
        QCOMPARE(h.view.text(Field::txtDataLength), QString("x"));

        // Once the box is closed, ticks run again.
        h.view.setDuringMessage(nullptr);
        // The station is still invalid, but the count is repaired before any validation, so its
        // change to 1 proves that the tick ran.
        h.ctl.Timer2_Timer();
        QCOMPARE(h.view.text(Field::txtDataLength), QString("1"));
    }

    // Only the single read's boxes drop ticks: one during the cyclic start's box is delivered.
    void tickDuringOtherBoxesIsDelivered() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtTimerSet, "abc");
        // Needs no guard against recursion: the request fields hold valid start-up values and the
        // port is open, so the tick shows no box of its own.
        h.view.setDuringMessage([&](const MainView::Message&) { h.ctl.Timer2_Timer(); });
        h.ctl.cmdOneM_Click();
        // The nested tick sent its poll. PollEnabled was already true from start-up, and the
        // refused cyclic start did not clear it.
        QCOMPARE(h.port.written().size(), 8);
    }
};

// A QCoreApplication is enough here too: it delivers the queued receive events and the waits of
// QTRY_COMPARE, with no display needed.
QTEST_GUILESS_MAIN(TestPolling)
#include "tst_polling.moc"
