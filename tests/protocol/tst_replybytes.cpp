// Whole frames of any length (their CRC, the replies a module builds) and what the tool's receive
// handler reads from the bytes of one receive event. Frames are named by their hex; every CRC was
// worked out apart from the code under test.
#include <QTest>

#include "protocol/modbus.h"
#include "protocol/receivedbytes.h"
#include "protocol/rtuframe.h"

namespace {
// fromHex skips characters that are not hex digits, so the frames can be written with blanks.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}
// Gives the same form as the row names, upper case with single blanks, so the two can be compared
// directly.
QByteArray Spaced(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper();
}
} // namespace

class TestReplyBytes : public QObject {
    Q_OBJECT
private slots:
    void builtReplies_data() {
        QTest::addColumn<QByteArray>("built");
        using namespace protocol;
        // 123 is 00 7B and 456 is 01 C8, high byte first in the frame.
        const std::uint16_t two[] = {123, 456};
        const std::uint16_t address[] = {0x11};
        QTest::newRow("01 03 04 00 7B 01 C8 8A 2C") << ReadReply(1, FunctionReadHolding, two);
        QTest::newRow("01 04 04 00 7B 01 C8 8B 9B") << ReadReply(1, FunctionReadInput, two);
        QTest::newRow("11 03 02 00 11 B9 8B") << ReadReply(0x11, FunctionReadHolding, address);
        QTest::newRow("01 03 00 20 F0") << ReadReply(1, FunctionReadHolding, {});
        // An exception reply carries the function with its top bit set, 03 becoming 83, then the
        // code in place of data.
        QTest::newRow("01 83 02 C0 F1") << ExceptionReply(1, FunctionReadHolding, ExceptionIllegalAddress);
        QTest::newRow("01 86 03 02 61") << ExceptionReply(1, FunctionWriteSingle, ExceptionIllegalValue);
    }
    // The row name is the expected frame, so renaming a row changes what is tested.
    void builtReplies() {
        QFETCH(QByteArray, built);
        QCOMPARE(Spaced(built), QByteArray(QTest::currentDataTag()));
    }

    void validCrc_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("request") << Hex("01 03 00 00 00 02 C4 0B") << true;
        QTest::newRow("request, CRC bytes swapped") << Hex("01 03 00 00 00 02 0B C4") << false;
        QTest::newRow("reply") << Hex("01 03 04 00 7B 01 C8 8A 2C") << true;
        QTest::newRow("one byte changed") << Hex("01 03 04 00 7C 01 C8 8A 2C") << false;
        QTest::newRow("CRC of one byte") << Hex("01 7E 80") << true;
        // FF FF is the CRC of no bytes at all, so the CRC alone would match; the frame is refused
        // because nothing precedes it.
        QTest::newRow("CRC alone") << Hex("FF FF") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        // 254 bytes and two of CRC make 256, the longest frame accepted. One byte more is refused
        // below although its CRC is appended the same way.
        QByteArray longest(254, '\0');
        protocol::AppendCrc(longest);
        QTest::newRow("256 bytes") << longest << true;
        QByteArray tooLong(255, '\0');
        protocol::AppendCrc(tooLong);
        QTest::newRow("257 bytes") << tooLong << false;
    }
    void validCrc() {
        QFETCH(QByteArray, frame);
        QTEST(protocol::HasValidCrc(frame), "valid");
    }

    // The readings take the bytes as they came: no check of anything, and a byte that did not come
    // gives no reading (addresses) or repeats the byte read before (registers).
    void receivedReadings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("answering"); // -1: none
        QTest::addColumn<int>("changed");   // -1: none
        QTest::addColumn<int>("steps");
        QTest::addColumn<QList<int>>("registers"); // the first steps, up to three
        const auto row = [](const char* name, const char* hex, int answering, int changed, int steps,
                            QList<int> registers) {
            QTest::newRow(name) << Hex(hex) << answering << changed << steps << registers;
        };
        row("measurement", "01 03 04 00 7B 01 C8 8A 2C", 1, 0x00, 2, {123, 456});
        row("byte count 8", "01 03 08 00 0A 00 14 00 1E 00 28 AB 12", 1, 0x00, 4, {10, 20, 30});
        // Steps are half the byte count, rounded down: 3 / 2 gives 1.
        row("byte count 3: one step", "01 03 03 00 0A 00 AB 12", 1, 0x00, 1, {10});
        row("byte count 0", "01 03 00 AB 12", 1, 0xAB, 0, {});
        // High and low byte are held separately. With both missing, the second step gives 00 7B
        // again; in the next row only the low byte is missing, so 01 joins the old 7B.
        row("ends after byte 4: the first register again", "01 03 04 00 7B", 1, 0x00, 2, {123, 123});
        row("ends after byte 5: its low byte repeated", "01 03 04 00 7B 01", 1, 0x00, 2, {123, 0x017B});
        // Without a byte count there is still one step, and it reads 0 because no earlier byte
        // exists to repeat.
        row("two bytes: one step on zeros", "01 03", 1, -1, 1, {0});
        row("nothing", "", -1, -1, 1, {0});
        row("FFFF", "01 03 02 FF FF B9 F4", 1, 0xFF, 1, {0xFFFF});
        row("address reply", "11 03 02 00 11 B9 8B", 0x11, 0x00, 1, {0x11});
        // The new address is taken from byte 5 here. Byte 2 is still read as a byte count: 0B is
        // 11, hence five steps, and the third pairs ED with the kept 4B.
        row("change echo: byte 5", "01 06 0B 00 00 05 4B ED", 1, 5, 5, {0x0000, 0x054B, 0xED4B});
        row("change echo cut short: byte 3", "01 06 0B 00 00", 1, 0, 5, {0, 0, 0});
        row("another reply to a change: byte 3", "01 06 02 05 AA BB", 1, 5, 1, {0x05AA});
        // Byte 5 holds 05, but with 0C in byte 2 the answer comes from byte 3, which is 0.
        row("echo of another register: byte 3", "01 06 0C 00 00 05 AA BB", 1, 0, 6, {0x0000, 0x05AA, 0xBBAA});
    }
    void receivedReadings() {
        QFETCH(QByteArray, bytes);
        // -1 lies outside 0 to 255, so a missing byte stays distinct from address 0.
        const auto orNone = [](std::optional<std::uint8_t> byte) { return byte ? int(*byte) : -1; };
        QTEST(orNone(protocol::AnsweringAddress(bytes)), "answering");
        QTEST(orNone(protocol::ChangedAddress(bytes)), "changed");
        protocol::RegisterSteps steps(bytes);
        QTEST(steps.count(), "steps");
        QList<int> registers;
        // count() must stay at the total while next() moves on, since the bound is evaluated again
        // on each pass.
        for (int k = 0; k < std::min(steps.count(), 3); ++k) {
            registers.append(steps.next());
        }
        QTEST(registers, "registers");
    }
};

QTEST_APPLESS_MAIN(TestReplyBytes)
#include "tst_replybytes.moc"
