// Replies as they come back after a request, named by their hex. Every CRC was worked out apart from
// the code under test (a bit-wise CRC-16/MODBUS in another language), never by Crc16.
#include <QTest>

#include "protocol/replyparser.h"

using protocol::ReplyVerdict;

Q_DECLARE_METATYPE(ReplyVerdict)

namespace {
std::vector<std::uint8_t> FromHex(const QByteArray& hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}
protocol::RequestFrame Request(const QByteArray& hex) {
    const auto bytes = FromHex(hex);
    protocol::RequestFrame frame{};
    std::copy_n(bytes.begin(), frame.size(), frame.begin());
    return frame;
}
QList<int> Registers(const std::vector<std::uint16_t>& values) {
    return {values.begin(), values.end()};
}

const QByteArray Poll2 = "01 03 00 00 00 02 C4 0B";
const QByteArray Poll9 = "01 03 00 00 00 09 85 CC";
const QByteArray ReadAddress = "FA 03 00 00 00 01 91 81";
const QByteArray Change1To2 = "01 06 0B 00 00 02 0A 2F";
const QByteArray Input2 = "01 04 00 00 00 02 71 CB";
} // namespace

class TestReplyParser : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<ReplyVerdict>("verdict");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("exceptionCode");
        QTest::addColumn<QList<int>>("registers");
        // The row name is the reply's hex.
        auto row = [](const char* reply, const QByteArray& request, ReplyVerdict verdict, int length,
                      int address = 0, int code = 0, QList<int> registers = {}) {
            QTest::newRow(reply) << request << verdict << length << address << code << registers;
        };
        row("01 03 04 00 7B 01 C8 8A 2C", Poll2, ReplyVerdict::Complete, 9, 1, 0, {123, 456});
        row("01 03 04 00 7B 01 C8 8A 2C 00 00", Poll2, ReplyVerdict::Complete, 9, 1, 0, {123, 456});
        row("01 03 12 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 9C B4", Poll9,
            ReplyVerdict::Complete, 23, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        row("01 04 04 00 7B 01 C8 8B 9B", Input2, ReplyVerdict::Complete, 9, 1, 0, {123, 456});
        // The module answers the address request from its own address: 0x11 = 17.
        row("11 03 02 00 11 B9 8B", ReadAddress, ReplyVerdict::Complete, 7, 0x11, 0, {17});
        row("01 06 0B 00 00 02 0A 2F", Change1To2, ReplyVerdict::Complete, 8, 1, 0, {2});
        row("01 83 02 C0 F1", Poll2, ReplyVerdict::Exception, 5, 1, 2);
        row("", Poll2, ReplyVerdict::Short, 0);
        row("01", Poll2, ReplyVerdict::Short, 0, 1);
        row("01 03 04 00 7B", Poll2, ReplyVerdict::Short, 0, 1);
        row("01 03 04 00 7B 01 C8 8A", Poll2, ReplyVerdict::Short, 0, 1);
        row("01 83 02 C0", Poll2, ReplyVerdict::Short, 0, 1);
        row("01 03 04 00 7B 01 C8 8A 2D", Poll2, ReplyVerdict::CrcError, 9, 1);
        row("01 03 04 00 7C 01 C8 8A 2C", Poll2, ReplyVerdict::CrcError, 9, 1);
        row("01 83 02 C0 F0", Poll2, ReplyVerdict::CrcError, 5, 1);
        row("02 03 04 00 7B 01 C8 B9 2C", Poll2, ReplyVerdict::WrongAddress, 9, 2);
        // Function 04's reply to a function 03 request: a whole frame, but not the function asked.
        row("01 04 04 00 7B 01 C8 8B 9B", Poll2, ReplyVerdict::WrongFunction, 9, 1);
        row("01 86 01 83 A0", Poll2, ReplyVerdict::WrongFunction, 5, 1);
        // A whole frame with one register where two were asked: no reply to this request.
        row("01 03 02 00 7B F8 67", Poll2, ReplyVerdict::NotAReply, 0, 1);
        // The echo of another change than the one asked.
        row("01 06 0B 00 00 05 4B ED", Change1To2, ReplyVerdict::NotAReply, 0, 1);
        row("55 AA 55 AA", Poll2, ReplyVerdict::NotAReply, 0, 0x55);
    }
    void parse() {
        QFETCH(QByteArray, request);
        const auto bytes = FromHex(QTest::currentDataTag());
        const protocol::Reply reply = protocol::ParseReply(Request(request), bytes);
        QTEST(reply.verdict, "verdict");
        QTEST(reply.length, "length");
        QTEST(int(reply.address), "address");
        QTEST(int(reply.exceptionCode), "exceptionCode");
        QTEST(Registers(reply.registers), "registers");
    }

    void expectedLength_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("length");
        QTest::newRow("poll of 2") << Poll2 << 9;
        QTest::newRow("poll of 9") << Poll9 << 23;
        QTest::newRow("address request") << ReadAddress << 7;
        QTest::newRow("change address") << Change1To2 << 8;
        QTest::newRow("function 00") << QByteArray("00 00 00 00 00 00 00 1B") << 0;
    }
    void expectedLength() {
        QFETCH(QByteArray, request);
        QTEST(protocol::ExpectedReplyLength(Request(request)), "length");
    }
};

QTEST_APPLESS_MAIN(TestReplyParser)
#include "tst_replyparser.moc"
