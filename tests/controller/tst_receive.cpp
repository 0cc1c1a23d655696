// The receive handler: counting every event, the receive text, the measurement decoding (offset,
// byte count, short replies, 0xFFFF), the address replies (including the standard echo of the
// change-address write) and the events it leaves alone.
#include <limits>

#include <QTest>

#include "tests/controller/controllerharness.h"

using namespace controller;
using Field = MainView::Field;
using Caption = MainView::Caption;
using Lamp = MainView::Lamp;

namespace {
// Marks for value fields the handler has not written, and for colours it has not set.
const QString Untouched = QStringLiteral("untouched");
const QString NoColour = QStringLiteral("none");

// Turns the optional colour into a word the tables can hold. A colour other than black becomes
// "?", which no row expects, so it fails whichever row meets it.
QString Colour(const testsupport::RecordingView& view, Field field) {
    const std::optional<MainView::TextColor> colour = view.textColor(field);
    return !colour                                 ? NoColour
           : *colour == MainView::TextColor::Black ? QStringLiteral("black")
                                                   : QStringLiteral("?");
}
} // namespace

class TestReceive : public QObject {
    Q_OBJECT
private slots:
    void measurementReply() {
        ControllerHarness h;
        h.startUp();
        // The request decides how the reply is read: it leaves CmdMode at 1 and the threshold at
        // 9, that is 3 header bytes, 4 data bytes and 2 CRC bytes.
        h.ctl.comDoOnce_Click();
        h.mark();
        h.port.deliver(Bytes("010304007B01C8AB12")); // the event comes with the ninth byte
        testsupport::RunQueued();
        // The event is counted before its kind is read, and the lamp comes last. Values are
        // big-endian tenths: 00 7B is 123 and shows 12.3, 01 C8 is 456 and shows 45.6.
        QCOMPARE(h.trace(), QStringList({
                                "lblErrCounter=1",
                                "CommEvent?",
                                "Input?",
                                "InBufferCount=0",
                                "txtState= 01 03 04 00 7B 01 C8 AB 12",
                                "txtValue(0)=12.3",
                                "txtValue(0).color=black",
                                "txtValue(1)=45.6",
                                "txtValue(1).color=black",
                                "lamp=imgConnected",
                            }));
        QCOMPARE(h.ctl.RecCount, 1);
        // The handler leaves the pending request as it is.
        QCOMPARE(h.ctl.CmdMode, 1);
        QCOMPARE(h.port.threshold(), 9);
    }

    // Value columns hold Untouched where the handler must not write, colour columns NoColour where
    // it must not set one. The two are separate: a step can colour a field without writing its
    // value.
    void measurementDecoding_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("value0");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("colour0");
        QTest::addColumn<QString>("colour1");
        const QString black = "black";
        QTest::newRow("start 0") << "0" << Bytes("010304007B01C8AB12") << "12.3"
                                 << "45.6" << black << black;
        QTest::newRow("start 1 fills the same fields") << "1" << Bytes("010304007B01C8AB12") << "12.3"
                                                       << "45.6" << black << black;
        // Both registers are still stepped through, so both fields turn black although neither
        // gets a value.
        QTest::newRow("start 2 fills neither")
            << "2" << Bytes("010304007B01C8AB12") << Untouched << Untouched << black << black;
        QTest::newRow("start 0.9 reads as 0") << "0.9" << Bytes("010304007B01C8AB12") << "12.3"
                                              << "45.6" << black << black;
        QTest::newRow("start non-numeric: offset 0") << "abc" << Bytes("010304007B01C8AB12") << "12.3"
                                                     << "45.6" << black << black;
        QTest::newRow("start -1 (offset -4) fills neither, even with six registers")
            << "-1" << Bytes("01030C000100020003000400050006AB12") << Untouched << Untouched << black
            << black;
        // Only 0xFFFF is replaced by 0. The second register, 0x0010, is 16 and shows 1.6.
        QTest::newRow("FFFF shows 0") << "0" << Bytes("010304FFFF0010AB12") << "0"
                                      << "1.6" << black << black;
        // One below the special value is an ordinary reading: 65534 tenths. 0x000A is 10 tenths
        // and shows "1", without a decimal.
        QTest::newRow("FFFE shows 6553.4") << "0" << Bytes("010304FFFE000AAB12") << "6553.4"
                                           << "1" << black << black;
        QTest::newRow("wrong address and CRC decoded all the same")
            << "0" << Bytes("090304000100020000") << "0.1"
            << "0.2" << black << black;
        // Two bytes make one register and so one step; the second field gets neither value nor
        // colour.
        QTest::newRow("byte count 2: PM2.5 only")
            << "0" << Bytes("010302007BAB12") << "12.3" << Untouched << black << NoColour;
        QTest::newRow("byte count 0: neither")
            << "0" << Bytes("010300AB12") << Untouched << Untouched << NoColour << NoColour;
        // Half a register makes no step, the same as a count of 0.
        QTest::newRow("byte count 1: neither")
            << "0" << Bytes("01030105AB12") << Untouched << Untouched << NoColour << NoColour;
        // The four registers are 10, 20, 30 and 40; only the first two have a field, as 1 and 2.
        QTest::newRow("byte count 8: first two registers")
            << "0" << Bytes("010308000A0014001E0028AB12") << "1"
            << "2" << black << black;
        // Byte numbers count from 0. Bytes 5 and 6 are missing, so the second step shows the first
        // register's 0x007B again.
        QTest::newRow("count 4, ends after byte 4: first value twice") << "0" << Bytes("010304007B") << "12.3"
                                                                       << "12.3" << black << black;
        // Byte 5 is there but byte 6 is not, so the low byte is still 0x7B from the first
        // register: 256 x 1 + 123 = 379, shown as 37.9.
        QTest::newRow("count 4, ends after byte 5: 256 x byte 5 + byte 4")
            << "0" << Bytes("010304007B01") << "12.3"
            << "37.9" << black << black;
        // The reply ends before its byte count. Unlike a count of 0, which makes no step, this
        // makes one step and writes 0 to the first field.
        QTest::newRow("two bytes: one step on zeros")
            << "0" << Bytes("0103") << "0" << Untouched << black << NoColour;
        QTest::newRow("no bytes: one step on zeros")
            << "0" << QByteArray() << "0" << Untouched << black << NoColour;
        QTest::newRow("no bytes, start 2: only the colour")
            << "2" << QByteArray() << Untouched << Untouched << black << NoColour;
    }
    void measurementDecoding() {
        QFETCH(QString, start);
        QFETCH(QByteArray, reply);
        ControllerHarness h;
        h.startUp();
        h.ctl.comDoOnce_Click();
        h.type(Field::txtStartID, start); // the text when the reply arrives counts
        // The marks go in after the request, so any other text found later was written by the
        // receive handler.
        h.type(Field::txtValue0, Untouched);
        h.type(Field::txtValue1, Untouched);
        h.receive(reply);
        QTEST(h.view.text(Field::txtValue0), "value0");
        QTEST(h.view.text(Field::txtValue1), "value1");
        QTEST(Colour(h.view, Field::txtValue0), "colour0");
        QTEST(Colour(h.view, Field::txtValue1), "colour1");
        // Every byte is shown as two capital hex digits with a space before it, so a reply has a
        // leading space: 01 03 gives " 01 03". An empty reply gives an empty text, hence the
        // condition.
        QCOMPARE(h.view.text(Field::txtState),
                 QString::fromLatin1(reply.toHex(' ').toUpper()).prepend(reply.isEmpty() ? "" : " "));
        QCOMPARE(h.view.lamp(), Lamp::imgConnected);
    }

    void addressReplies_data() {
        QTest::addColumn<int>("cmdMode"); // 5 change address, 6 read address
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("address"); // empty: both fields keep their text
        // A read reply gives its first byte as the address, 0x11 = 17; the bytes after it play no
        // part.
        QTest::newRow("read: first byte 0x11") << 6 << Bytes("1103020011ABCD") << "17";
        QTest::newRow("read: one byte") << 6 << Bytes("FA") << "250";
        QTest::newRow("read: no byte") << 6 << QByteArray() << QString();
        QTest::newRow("change: byte 3 is 0x05") << 5 << Bytes("01060B050005ABCD") << "5";
        // Byte 3 is 0 in this echo, so the address comes from byte 5, which is 2.
        QTest::newRow("change: standard echo, new address in byte 5")
            << 5 << Bytes("01060B0000020A2F") << "2";
        // Five bytes end before byte 5, so there is nothing to turn to and the 0 in byte 3 is
        // shown.
        QTest::newRow("change: echo cut after byte 4 reads byte 3") << 5 << Bytes("01060B0000") << "0";
        QTest::newRow("change: exception reply") << 5 << Bytes("01860203A1") << "3";
        // Without a byte 3 there is no address to show, and both fields keep their text.
        QTest::newRow("change: three bytes") << 5 << Bytes("010600") << QString();
    }
    void addressReplies() {
        QFETCH(int, cmdMode);
        QFETCH(QByteArray, reply);
        QFETCH(QString, address);
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtSetID1, "2");
        if (cmdMode == 5) {
            h.ctl.cmdChangeID_Click();
        } else {
            h.ctl.cmdReadAdd_Click();
        }
        // Filled after the click, so nothing the request itself wrote can pass for the handler's
        // work.
        h.type(Field::txtSetID0, "kept");
        h.type(Field::txtStationID, "kept");
        h.mark();
        h.receive(reply);
        const QString expected = address.isEmpty() ? QString("kept") : address;
        QCOMPARE(h.view.text(Field::txtSetID0), expected);
        QCOMPARE(h.view.text(Field::txtStationID), expected);
        // Without an address neither line is in the trace; both indexOf calls would give -1 and
        // the order check would fail.
        if (!address.isEmpty()) {
            const QStringList trace = h.trace();
            QVERIFY(trace.indexOf("txtSetID(0)=" + address) < trace.indexOf("txtStationID=" + address));
        }
        // An address reply leaves the measurement field alone.
        QCOMPARE(h.view.text(Field::txtValue0), QString("0"));
        QCOMPARE(h.view.lamp(), Lamp::imgConnected);
        QCOMPARE(h.ctl.CmdMode, cmdMode);
    }

    // No request since start-up: shown, not decoded, lamp shown.
    void noRequestYet() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtValue0, Untouched);
        h.mark();
        h.port.deliver(Bytes("010304007B01C8AB12"));
        testsupport::RunQueued();
        QCOMPARE(h.ctl.CmdMode, 0);
        QCOMPARE(h.trace(), QStringList({"lblErrCounter=1", "CommEvent?", "Input?", "InBufferCount=0",
                                         "txtState= 01 03 04 00 7B 01 C8 AB 12", "lamp=imgConnected"}));
    }

    void otherEventsOnlyCount_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("break") << int(serial::comEventBreak);
        QTest::newRow("overflow") << int(serial::comEventRxOver);
        QTest::newRow("device lost") << int(serial::comEventDeviceLost);
    }
    void otherEventsOnlyCount() {
        QFETCH(int, code);
        ControllerHarness h;
        h.startUp();
        h.ctl.comDoOnce_Click();
        // A start other than 0 shows that the event adds one to the count and does not set it.
        h.ctl.RecCount = 41;
        h.mark();
        h.port.raiseEvent(static_cast<std::int16_t>(code));
        testsupport::RunQueued();
        // No "Input?" follows, so waiting bytes are not fetched for these events.
        QCOMPARE(h.trace(), QStringList({"lblErrCounter=42", "CommEvent?"}));
        QCOMPARE(h.ctl.RecCount, 42);
        // The lamp had this colour before the mark, and only a receive event would move it to
        // connected.
        QCOMPARE(h.view.lamp(), Lamp::ImgYellow);
    }

    void unreadableEventKindIsNotTakenForAReceive() {
        ControllerHarness h;
        h.startUp();
        h.ctl.comDoOnce_Click();
        // The nine bytes do raise a receive event, but with its kind unreadable the handler stops
        // after counting: the bytes are neither read nor shown.
        h.port.failOperation("CommEvent?");
        h.mark();
        h.port.deliver(Bytes("010304007B01C8AB12"));
        testsupport::RunQueued();
        QCOMPARE(h.trace(), QStringList({"lblErrCounter=1", "CommEvent?"}));
    }

    // Skip-on-error: an Input that fails leaves no bytes, a failing buffer reset is skipped.
    void failingReadsAreSkipped() {
        ControllerHarness h;
        h.startUp();
        h.ctl.comDoOnce_Click();
        // Fails only the reset that follows the read. The bytes are already in hand, so decoding
        // goes on to the second value.
        h.port.failOperation("InBufferCount=");
        h.port.deliver(Bytes("010304007B01C8AB12"));
        testsupport::RunQueued();
        QCOMPARE(h.view.text(Field::txtValue1), QString("45.6"));

        // With no bytes the handler still runs to its end: the receive text is emptied, and the
        // one step on zeros replaces the 12.3 of the reply before with 0.
        h.port.failOperation("Input?");
        h.type(Field::txtState, "old");
        h.port.raiseEvent(serial::comEvReceive);
        testsupport::RunQueued();
        QCOMPARE(h.view.text(Field::txtState), QString());
        QCOMPARE(h.view.text(Field::txtValue0), QString("0"));
        QCOMPARE(h.view.lamp(), Lamp::imgConnected);
    }

    void recCountSaturates() {
        ControllerHarness h;
        h.startUp();
        // One below the largest 32-bit value: the first event reaches the limit, and the second
        // must stay there, since a plain increment would overflow a signed integer.
        h.ctl.RecCount = std::numeric_limits<std::int32_t>::max() - 1;
        h.port.raiseEvent(serial::comEventBreak);
        testsupport::RunQueued();
        h.port.raiseEvent(serial::comEventBreak);
        testsupport::RunQueued();
        QCOMPARE(h.ctl.RecCount, std::numeric_limits<std::int32_t>::max());
        QCOMPARE(h.view.caption(Caption::lblErrCounter), QString("2147483647"));
    }

    // Each event replaces the receive text, and a later event is decoded by the same request kind.
    void laterEventsDecodeByTheLastRequest() {
        ControllerHarness h;
        h.startUp();
        h.ctl.cmdReadAdd_Click();
        // Six bytes are enough to raise the event here. The first of them, 05, is the address.
        h.port.deliver(Bytes("050302000011"));
        testsupport::RunQueued();
        QCOMPARE(h.view.text(Field::txtSetID0), QString("5"));
        h.port.deliver(Bytes("07")); // below the threshold: no event of its own
        testsupport::RunQueued();
        // Raised by hand to have the single byte read. The read-address request is still the last
        // one, so 07 is taken as an address and not as a measurement.
        h.port.raiseEvent(serial::comEvReceive);
        testsupport::RunQueued();
        QCOMPARE(h.view.text(Field::txtState), QString(" 07"));
        QCOMPARE(h.view.text(Field::txtSetID0), QString("7"));
        // Two events, not three: the lone byte added none, which the count would have shown.
        QCOMPARE(h.ctl.RecCount, 2);
    }
};

QTEST_GUILESS_MAIN(TestReceive)
#include "tst_receive.moc"
