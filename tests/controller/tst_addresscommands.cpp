// Address commands: the change-address validation (with addresses that do not fit the frame byte
// rejected before anything changes), both frames and their sequences of calls, open and closed.
// Expected frames come from an independent CRC-16/MODBUS implementation.
#include <QTest>

#include "tests/controller/controllerharness.h"

using namespace controller;
using Field = MainView::Field;
using Lamp = MainView::Lamp;

namespace {
// The first text belongs to the current address in txtSetID0, the second to the new address in
// txtSetID1. They are compared whole, punctuation included.
const QString FormatCurrent = QStringLiteral("你输入的原设备地址格式有误!");
const QString FormatNew = QStringLiteral("你输入的目标设备地址格式有误!");
// The two range texts differ only in the final exclamation mark, and the rows below depend on it:
// 0 and 0.5 give the one without, while negative values, a target of 251 and a current address of
// 256 give the one with it.
const QString RangeNoMark = QStringLiteral("请指定正确的设备地址，正确值范围为1-250");
const QString Range = QStringLiteral("请指定正确的设备地址，正确值范围为1-250!");

// Covers everything written since the port was created, as upper-case hex with single spaces and
// none at the end. SendText and txtCommand do end in a space, hence the different expected
// strings.
QString Written(const serial::FakeSerialPort& port) {
    return QString::fromLatin1(port.written().toHex(' ').toUpper());
}
} // namespace

class TestAddressCommands : public QObject {
    Q_OBJECT
private slots:
    void changeAddressSequence() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtSetID1, "2");
        h.type(Field::txtState, "old");
        h.mark();
        h.ctl.cmdChangeID_Click();
        // The whole order counts: the old state text goes first, the input is emptied and the
        // threshold set before anything is sent, and the lamp changes before the frame goes out.
        // The frame reads as address 01, function 06, register 0B00, value 0002, then the CRC.
        QCOMPARE(h.trace(), QStringList({
                                "txtState=",
                                "InBufferCount=0",
                                "InputLen=0",
                                "InputMode=1",
                                "RThreshold=0",
                                "RThreshold=6",
                                "txtCommand=01 06 0B 00 00 02 0A 2F ",
                                "PortOpen?",
                                "lamp=imgConnected",
                                "Output=01 06 0B 00 00 02 0A 2F",
                            }));
        QCOMPARE(h.ctl.CmdMode, 5);
        QCOMPARE(h.ctl.RecThreshold, 6);
        QCOMPARE(h.port.threshold(), 6);
        QCOMPARE(h.ctl.SendText, QString("01 06 0B 00 00 02 0A 2F "));
        QCOMPARE(Written(h.port), QString("01 06 0B 00 00 02 0A 2F"));
    }

    void changeAddress_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message"); // empty: accepted and sent
        QTest::addColumn<QString>("frame");
        // An empty message column is what tells changeAddress() to take its accepted branch.
        const auto accepted = [](const char* name, const char* current, const char* target,
                                 const char* frame) {
            QTest::newRow(name) << current << target << QString() << frame;
        };
        const auto rejected = [](const char* name, const char* current, const char* target,
                                 const QString& message) {
            QTest::newRow(name) << current << target << message << QString();
        };
        accepted("1 to 2", "1", "2", "01 06 0B 00 00 02 0A 2F");
        accepted("1 to 250", "1", "250", "01 06 0B 00 00 FA 0B AD");
        // Fractions are cut off, not rounded: 250.7 becomes FA (250), and further down 2.9 becomes
        // 02 and 5.5 becomes 05.
        accepted("1 to 250.7", "1", "250.7", "01 06 0B 00 00 FA 0B AD");
        // The current address may be as high as 255, while the new one stops at 250.
        accepted("255 to 1", "255", "1", "FF 06 0B 00 00 01 5F F0");
        accepted("2.9 to 5.5", "2.9", "5.5", "02 06 0B 00 00 05 4B DE");
        rejected("1 to 251", "1", "251", Range);
        rejected("1 to 0", "1", "0", RangeNoMark);
        rejected("1 to 0.5", "1", "0.5", RangeNoMark);
        // Both addresses are wrong here; the text without the mark shows that the zero is reported
        // before the 300.
        rejected("0 to 300: zero first", "0", "300", RangeNoMark);
        // With two unreadable fields only the current address is reported.
        rejected("both non-numeric", "abc", "abc", FormatCurrent);
        rejected("new non-numeric", "1", "abc", FormatNew);
        rejected("empty current", "", "2", FormatCurrent);
        // Past the tests but not a frame byte: rejected before anything changes.
        rejected("current -1", "-1", "2", Range);
        rejected("current -0.5", "-0.5", "2", Range);
        rejected("current 256", "256", "2", Range);
        rejected("new -3", "1", "-3", Range);
    }
    void changeAddress() {
        QFETCH(QString, current);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(QString, frame);
        ControllerHarness h;
        h.startUp();
        h.ctl.cmdReadAdd_Click(); // something for a rejected click to leave alone
        h.type(Field::txtState, "kept");
        h.type(Field::txtSetID0, current);
        h.type(Field::txtSetID1, target);
        h.mark();
        h.ctl.cmdChangeID_Click();
        if (message.isEmpty()) {
            QVERIFY(h.view.messages().isEmpty());
            // Eight bytes make 16 digits and 7 spaces, so the last 23 characters are the new
            // frame; the read-address frame sent earlier stands before it.
            QCOMPARE(Written(h.port).right(23), frame);
            QCOMPARE(h.view.text(Field::txtCommand), frame + ' ');
            QCOMPARE(h.ctl.CmdMode, 5);
            return;
        }
        QCOMPARE(h.view.messages().size(), 1);
        QCOMPARE(h.view.messages()[0].text, message);
        QCOMPARE(h.view.messages()[0].title, QString());
        QCOMPARE(h.view.messages()[0].icon, MainView::Icon::None);
        // The message is the sole event: the state text was not cleared and the port was not
        // touched.
        QCOMPARE(h.trace(), QStringList({"message=" + message}));
        // Mode 6, threshold 6 and the FA frame all come from the read-address click above, so a
        // rejected click that changed one of them would be noticed.
        QCOMPARE(h.ctl.CmdMode, 6);
        QCOMPARE(h.port.threshold(), 6);
        QCOMPARE(h.view.text(Field::txtState), QString("kept"));
        QCOMPARE(h.view.text(Field::txtCommand), QString("FA 03 00 00 00 01 91 81 "));
    }

    void changeAddressWithPortClosed() {
        ControllerHarness h;
        // Has to come before startUp(), so that port 1 cannot be opened during start-up.
        h.port.setUnavailable(1);
        h.startUp();
        h.type(Field::txtSetID1, "2");
        h.mark();
        h.ctl.cmdChangeID_Click();
        // Cuts off the preparation steps and keeps what follows the port check: the lamp changes
        // and no Output comes after it.
        QCOMPARE(h.trace().mid(h.trace().indexOf("PortOpen?")),
                 QStringList({"PortOpen?", "lamp=imgNotConnected"}));
        // The frame is built and shown although it cannot be sent, and the mode and threshold are
        // set as well.
        QCOMPARE(h.view.text(Field::txtCommand), QString("01 06 0B 00 00 02 0A 2F "));
        QCOMPARE(h.ctl.CmdMode, 5);
        QCOMPARE(h.port.threshold(), 6);
        QVERIFY(h.view.messages().isEmpty());
    }

    void readAddressSequence() {
        ControllerHarness h;
        h.startUp();
        h.type(Field::txtState, "old");
        h.mark();
        h.ctl.cmdReadAdd_Click();
        // The request is a constant: address FA, function 03, start 0000, count 0001. Otherwise
        // the steps and their order match those of the address change.
        QCOMPARE(h.trace(), QStringList({
                                "txtState=",
                                "InBufferCount=0",
                                "InputLen=0",
                                "InputMode=1",
                                "RThreshold=0",
                                "RThreshold=6",
                                "txtCommand=FA 03 00 00 00 01 91 81 ",
                                "PortOpen?",
                                "lamp=imgConnected",
                                "Output=FA 03 00 00 00 01 91 81",
                            }));
        QCOMPARE(h.ctl.CmdMode, 6);
        QCOMPARE(h.ctl.RecThreshold, 0); // the read-address threshold is a constant of its own
        // HiByte is the CRC byte sent first and LoByte the one after it, as the end of the frame,
        // 91 81, shows.
        QCOMPARE(h.ctl.HiByte, 0x91);
        QCOMPARE(h.ctl.LoByte, 0x81);
    }

    void readAddressIgnoresTheFields() {
        ControllerHarness h;
        h.startUp();
        h.ctl.cmdReadAdd_Click();
        h.type(Field::txtSetID0, "abc");
        h.type(Field::txtSetID1, "-7");
        h.type(Field::txtStationID, "x");
        h.ctl.cmdReadAdd_Click();
        // Two identical frames, one from before the fields were spoiled and one from after.
        QCOMPARE(Written(h.port), QString("FA 03 00 00 00 01 91 81 FA 03 00 00 00 01 91 81"));
        QVERIFY(h.view.messages().isEmpty());
    }

    void readAddressWithPortClosed() {
        ControllerHarness h;
        h.port.setUnavailable(1);
        h.startUp();
        h.ctl.cmdReadAdd_Click();
        QCOMPARE(h.view.text(Field::txtCommand), QString("FA 03 00 00 00 01 91 81 "));
        QCOMPARE(h.view.lamp(), Lamp::imgNotConnected);
        QCOMPARE(h.ctl.CmdMode, 6);
        // The log entry for a write carries the frame after "Output=", so the calls are joined
        // into one string to search for the word alone.
        QVERIFY(!h.portCalls().join('\n').contains("Output"));
        QVERIFY(h.view.messages().isEmpty());
    }

    // Without failure handling of their own, the address commands take a PortOpen that cannot be
    // read for a closed port, and skip any other failing step.
    void failuresAreSkipped() {
        ControllerHarness h;
        h.startUp();
        h.port.failOperation("RThreshold=");
        h.port.failOperation("InputLen=");
        h.ctl.cmdReadAdd_Click();
        QCOMPARE(Written(h.port), QString("FA 03 00 00 00 01 91 81"));
        QCOMPARE(h.view.lamp(), Lamp::imgConnected);

        h.port.failOperation("PortOpen?");
        h.ctl.cmdReadAdd_Click();
        // Still the 8 bytes of the first click; the second one sent nothing.
        QCOMPARE(h.port.written().size(), 8);
        QCOMPARE(h.view.lamp(), Lamp::imgNotConnected);
        QCOMPARE(h.ctl.CmdMode, 6);
    }
};

// Runs the tests under a QCoreApplication, which is enough for queued events since no widget is
// created.
QTEST_GUILESS_MAIN(TestAddressCommands)
#include "tst_addresscommands.moc"
