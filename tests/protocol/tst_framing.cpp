// CRC and frame vectors come from independent sources: the CRC-16/MODBUS check value of the
// catalogue of parametrised CRCs ("123456789" -> 0x4B37), the example request of the Modbus serial
// line guide (11 03 00 6B 00 03 -> 76 87), and frames worked out by hand and read back with a Modbus
// master, never from the function under test. The tests' own reference CRC is checked against the
// same vectors.
#include <QTest>

#include "protocol/crc16.h"
#include "protocol/hextext.h"
#include "protocol/requestframe.h"
#include "tests/support/modbusreference.h"

namespace {
std::vector<std::uint8_t> FromHex(const QByteArray& hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}
QByteArray Hex(const protocol::RequestFrame& frame) {
    return protocol::ToByteArray(frame).toHex(' ').toUpper();
}
} // namespace

class TestFraming : public QObject {
    Q_OBJECT
private slots:
    void crc16_data() {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<int>("j");
        QTest::addColumn<int>("hiByte");
        QTest::addColumn<int>("loByte");
        QTest::newRow("31..39 j=8 -> 4B37") << QByteArray("313233343536373839") << 8 << 0x37 << 0x4B;
        QTest::newRow("00x6 -> 1B00") << QByteArray("000000000000") << 5 << 0x00 << 0x1B;
        QTest::newRow("FFx6 -> 9401") << QByteArray("FFFFFFFFFFFF") << 5 << 0x01 << 0x94;
        QTest::newRow("j=-1 -> FFFF") << QByteArray("0103") << -1 << 0xFF << 0xFF;
        QTest::newRow("FA 03 00 00 00 01 -> 8191") << QByteArray("FA0300000001") << 5 << 0x91 << 0x81;
        QTest::newRow("01 03 00 00 00 02 -> 0BC4") << QByteArray("010300000002") << 5 << 0xC4 << 0x0B;
        QTest::newRow("11 03 00 6B 00 03 -> 8776") << QByteArray("1103006B0003") << 5 << 0x76 << 0x87;
        // Every byte value once, so that every step of a byte-wise CRC is taken; the value is
        // pymodbus's computeCRC over the same bytes.
        QByteArray everyByte;
        for (int value = 0; value < 256; ++value)
            everyByte.append(char(value));
        QTest::newRow("00..FF -> DE6C") << everyByte.toHex() << 255 << 0x6C << 0xDE;
        QTest::newRow("bytes after j ignored") << QByteArray("0103000000029999") << 5 << 0xC4 << 0x0B;
    }
    void crc16() {
        QFETCH(QByteArray, hex);
        QFETCH(int, j);
        const auto bytes = FromHex(hex);
        const protocol::CrcBytes crc = protocol::Crc16(bytes, static_cast<std::int16_t>(j));
        QTEST(crc.HiByte, "hiByte");
        QTEST(static_cast<int>(crc.LoByte), "loByte");

        QFETCH(int, hiByte);
        QFETCH(int, loByte);
        const QByteArray covered = QByteArray::fromHex(hex).first(j + 1);
        QCOMPARE(testsupport::ReferenceCrc(covered), loByte << 8 | hiByte);
    }

    // The three requests' bytes 0 to 5 as the tool fills them, and the CRC bytes put in after them
    // with the CRC's low-order byte first.
    void headers_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("frame");
        using namespace protocol;
        QTest::newRow("poll") << Hex(MeasurementPollHeader(1, 3, 0, 2))
                              << QByteArray("01 03 00 00 00 02 C4 0B");
        QTest::newRow("poll, start 1, count 9")
            << Hex(MeasurementPollHeader(7, 4, 1, 9)) << QByteArray("07 04 00 01 00 09 61 AA");
        QTest::newRow("read address") << Hex(ReadAddressHeader()) << QByteArray("FA 03 00 00 00 01 91 81");
        QTest::newRow("change address")
            << Hex(ChangeAddressHeader(1, 2)) << QByteArray("01 06 0B 00 00 02 0A 2F");
    }
    void headers() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, frame);
        QCOMPARE(header, frame.left(17) + " 00 00");
        const std::vector<std::uint8_t> bytes = FromHex(frame);
        protocol::RequestFrame filled{};
        std::copy_n(FromHex(header).begin(), filled.size(), filled.begin());
        protocol::PutCrc(filled, bytes[6], bytes[7]);
        QCOMPARE(Hex(filled), frame);
    }

    void frames_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("expectedThreshold");
        using namespace protocol;
        // The row name is the expected frame, worked out by hand.
        QTest::newRow("01 03 00 00 00 02 C4 0B")
            << Hex(MeasurementPollFrame(1, 3, 0, 2)) << int(MeasurementReplyLength(2)) << 9;
        QTest::newRow("01 03 00 00 00 09 85 CC")
            << Hex(MeasurementPollFrame(1, 3, 0, 9)) << int(MeasurementReplyLength(9)) << 23;
        QTest::newRow("01 03 00 00 00 00 45 CA")
            << Hex(MeasurementPollFrame(1, 3, 0, 0)) << int(MeasurementReplyLength(0)) << 5;
        QTest::newRow("01 03 00 00 00 01 84 0A")
            << Hex(MeasurementPollFrame(1, 3, 0, 1)) << int(MeasurementReplyLength(1)) << 7;
        QTest::newRow("00 03 00 00 00 02 C5 DA")
            << Hex(MeasurementPollFrame(0, 3, 0, 2)) << int(MeasurementReplyLength(2)) << 9;
        QTest::newRow("01 04 00 00 00 02 71 CB")
            << Hex(MeasurementPollFrame(1, 4, 0, 2)) << int(MeasurementReplyLength(2)) << 9;
        QTest::newRow("07 04 00 01 00 09 61 AA")
            << Hex(MeasurementPollFrame(7, 4, 1, 9)) << int(MeasurementReplyLength(9)) << 23;
        QTest::newRow("FA 03 00 00 00 01 91 81")
            << Hex(ReadAddressFrame()) << int(AddressReplyThreshold) << 6;
        QTest::newRow("01 06 0B 00 00 02 0A 2F")
            << Hex(ChangeAddressFrame(1, 2)) << int(AddressReplyThreshold) << 6;
        QTest::newRow("00 00 00 00 00 00 00 1B")
            << Hex(MeasurementPollFrame(0, 0, 0, 0)) << int(MeasurementReplyLength(0)) << 5;
    }
    void frames() {
        QFETCH(QByteArray, frame);
        QCOMPARE(frame, QByteArray(QTest::currentDataTag()));
        QFETCH(int, threshold);
        QTEST(threshold, "expectedThreshold");
    }

    void formatHex_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "00";
        QTest::newRow("5") << 5 << "05";
        QTest::newRow("15") << 15 << "0F";
        QTest::newRow("16") << 16 << "10";
        QTest::newRow("160") << 0xA0 << "A0";
        QTest::newRow("171") << 0xAB << "AB";
        QTest::newRow("255") << 255 << "FF";
    }
    void formatHex() {
        QFETCH(int, byte);
        QTEST(protocol::FormatHex(static_cast<std::uint8_t>(byte)), "text");
    }

    // The window's echo and receive texts and the record file's form of the same bytes.
    void texts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QString>("receive");
        QTest::addColumn<QString>("record");
        QTest::newRow("none") << QByteArray() << "" << "" << "";
        QTest::newRow("one") << QByteArray::fromHex("05") << "05 " << " 05" << "05";
        QTest::newRow("several") << QByteArray::fromHex("02030FA0") << "02 03 0F A0 " << " 02 03 0F A0"
                                 << "02 03 0F A0";
        QTest::newRow("lower-case letters never") << QByteArray::fromHex("abcdef00ff") << "AB CD EF 00 FF "
                                                  << " AB CD EF 00 FF" << "AB CD EF 00 FF";
    }
    void texts() {
        QFETCH(QByteArray, bytes);
        const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
        QTEST(protocol::EchoText(raw), "echo");
        QTEST(protocol::ReceiveText(bytes), "receive");
        std::string line = "x,"; // appended after what the line holds already
        protocol::AppendHexWithBlanks(line, raw);
        QFETCH(QString, record);
        QCOMPARE(QString::fromStdString(line), "x," + record);
    }
};

QTEST_APPLESS_MAIN(TestFraming)
#include "tst_framing.moc"
