// The simulator's request handling as a library: replies to single frames, the address change, the
// drift, and how the byte stream is cut into frames. Expected frames come from an independent CRC
// calculation, never from the code under test.

#include <QtTest>

#include "sim/registers.h"
#include "sim/requeststream.h"
#include "sim/sensormodel.h"

using sim::RequestStream;
using sim::SensorConfig;
using sim::SensorModel;

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Address 1 with both readings fixed, so that replies can be written out in advance: register 0
// holds 00 7B (12.3) and register 1 holds 01 C8 (45.6). The last value is the seed.
SensorModel FixedSensor() {
    return SensorModel(SensorConfig{1, 12.3, 45.6, 1});
}

} // namespace

// The slots make a new sensor or stream for themselves, so an address taken or bytes left waiting
// in one row cannot affect another.
class TestSimCore : public QObject {
    Q_OBJECT

private slots:
    void answersSingleFrames_data();
    void answersSingleFrames();
    void changesItsAddress();
    void takesEveryAddressTheToolSends_data();
    void takesEveryAddressTheToolSends();
    void driftStaysPlausible();
    void driftRepeatsWithItsSeed();
    void fixedReadingBoundsTheOther_data();
    void fixedReadingBoundsTheOther();
    void splitsTheStream_data();
    void splitsTheStream();
    void silenceEndsOtherFrames_data();
    void silenceEndsOtherFrames();
};

void TestSimCore::answersSingleFrames_data() {
    QTest::addColumn<QByteArray>("reply"); // empty: no reply
    // The request's hex text is also the row's name. The test turns the name back into bytes, so
    // changing a name here changes what is sent.
    auto row = [](const char* request, const char* reply) { QTest::newRow(request) << Hex(reply); };
    row("01 03 00 00 00 02 C4 0B", "01 03 04 00 7B 01 C8 8A 2C");
    row("01 04 00 00 00 02 71 CB", "01 04 04 00 7B 01 C8 8B 9B");
    row("01 03 00 00 00 02 C4 0C", ""); // bad CRC
    row("02 03 00 00 00 02 C4 38", ""); // another address
    row("01 03 00 00 00 02 C4", "");    // cut short
    // The same one-register read that brings PM2.5 at the module's own address brings the address
    // when sent to FA: the value is 00 01 and not 00 7B.
    row("FA 03 00 00 00 01 91 81", "01 03 02 00 01 79 84");
    // A refusal repeats the function with its top bit set, so 03 becomes 83, followed by a code.
    // In these rows 01 is an unknown function, 02 a register that cannot be used that way, and 03
    // a count or value out of range.
    row("01 03 00 08 00 02 45 C9", "01 83 02 C0 F1"); // runs past the last register
    row("01 03 00 09 00 01 54 08", "01 83 02 C0 F1"); // starts past it
    row("01 03 00 00 00 7D 85 EB", "01 83 02 C0 F1"); // 125 registers: a valid count, too many here
    row("01 03 00 00 00 00 45 CA", "01 83 03 01 31"); // count 0
    row("01 03 00 00 00 7E C5 EA", "01 83 03 01 31"); // count 126
    row("01 05 00 00 00 00 CD CA", "01 85 01 83 50"); // unknown function
    row("01 11 C0 2C", "01 91 01 8C 50");             // unknown function, 4-byte frame
    row("01 10 00 00 00 01 02 00 05 66 53", "01 90 01 8D C0");
    row("01 06 0B 00 00 00 8B EE", "01 86 03 02 61"); // address 0
    row("01 06 0B 00 00 FB CA 6D", "01 86 03 02 61"); // address 251
    row("01 06 00 00 00 05 49 C9", "01 86 02 C3 A1"); // a read-only register
}

void TestSimCore::answersSingleFrames() {
    QFETCH(QByteArray, reply);
    SensorModel sensor = FixedSensor();
    const std::optional<QByteArray> answer = sensor.handleRequest(Hex(QTest::currentDataTag()));
    // No reply is turned into an empty array, which is how the rows write it. Comparing hex text
    // makes a failure readable.
    QCOMPARE(answer.value_or(QByteArray()).toHex(' '), reply.toHex(' '));
    // None of the rows may move the module, least of all the refused writes of address 0 and 251.
    QCOMPARE(sensor.address(), std::uint8_t{1});
}

void TestSimCore::changesItsAddress() {
    SensorModel sensor = FixedSensor();
    const QByteArray change = Hex("01 06 0B 00 00 02 0A 2F");
    // The acknowledgement is the request itself, still under the old address 1; the new one holds
    // from the next frame on.
    QCOMPARE(sensor.handleRequest(change).value_or(QByteArray()).toHex(' '), change.toHex(' '));
    QCOMPARE(sensor.address(), std::uint8_t{2});
    // The old address must fall silent at once, or two addresses would lead to one module.
    QVERIFY(!sensor.handleRequest(Hex("01 03 00 00 00 02 C4 0B")));
    QCOMPARE(sensor.handleRequest(Hex("02 03 00 00 00 01 84 39")).value_or(QByteArray()).toHex(' '),
             Hex("02 03 02 00 7B BC 67").toHex(' '));
    QCOMPARE(sensor.handleRequest(Hex("FA 03 00 00 00 01 91 81")).value_or(QByteArray()).toHex(' '),
             Hex("02 03 02 00 02 7D 85").toHex(' '));
}

// The tool sends new addresses 1 to 250. A module at 250 answers the reads sent there as its own,
// and the address request as every module does.
void TestSimCore::takesEveryAddressTheToolSends_data() {
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("poll");
    QTest::addColumn<QByteArray>("pollReply");
    QTest::addColumn<QByteArray>("addressReply");
    QTest::newRow("248") << Hex("01 06 0B 00 00 F8 8A 6C") << Hex("F8 03 00 00 00 02 D0 62")
                         << Hex("F8 03 04 00 7B 01 C8 E3 23") << Hex("F8 03 02 00 F8 25 D2");
    // Here the module's own address is the one used for address requests, so the register count
    // decides: two registers from 0 return the readings, a single one returns 00 FA.
    QTest::newRow("250") << Hex("01 06 0B 00 00 FA 0B AD") << Hex("FA 03 00 00 00 02 D1 80")
                         << Hex("FA 03 04 00 7B 01 C8 C0 E3") << Hex("FA 03 02 00 FA DD D3");
}

void TestSimCore::takesEveryAddressTheToolSends() {
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, poll);
    SensorModel sensor = FixedSensor();
    QCOMPARE(sensor.handleRequest(change).value_or(QByteArray()).toHex(' '), change.toHex(' '));
    // Byte 5 is the low byte of the value written, after address, function and the two-byte
    // register number: F8 or FA in these rows.
    QCOMPARE(sensor.address(), static_cast<std::uint8_t>(change[5]));
    QFETCH(QByteArray, pollReply);
    QCOMPARE(sensor.handleRequest(poll).value_or(QByteArray()).toHex(' '), pollReply.toHex(' '));
    QFETCH(QByteArray, addressReply);
    QCOMPARE(sensor.handleRequest(Hex("FA 03 00 00 00 01 91 81")).value_or(QByteArray()).toHex(' '),
             addressReply.toHex(' '));
}

void TestSimCore::driftStaysPlausible() {
    // Neither reading is fixed, so both are free to wander; the seed makes a failure repeatable.
    SensorModel sensor(SensorConfig{1, std::nullopt, std::nullopt, 42});
    QSet<std::uint16_t> seenPm25;
    for (int step = 0; step < 20000; ++step) {
        sensor.drift();
        const std::uint16_t pm25 = sensor.registerValue(sim::RegPm25);
        const std::uint16_t pm10 = sensor.registerValue(sim::RegPm10);
        // Registers hold tenths, so the limits are multiplied by ten before they are compared.
        QVERIFY2(pm25 >= sim::Pm25Min * 10 && pm25 <= sim::Pm25Max * 10, qPrintable(QString::number(pm25)));
        QVERIFY2(pm10 >= pm25 && pm10 <= sim::Pm10Max * 10, qPrintable(QString::number(pm10)));
        QVERIFY(sensor.registerValue(sim::RegPm1) <= pm25);
        // Temperature may be negative and travels as two's complement: -5.0 is stored as FF CE,
        // which read unsigned would be 65486 and fail the upper limit.
        const auto temperature = static_cast<std::int16_t>(sensor.registerValue(sim::RegTemperature));
        QVERIFY(temperature >= sim::TemperatureMin * 10 && temperature <= sim::TemperatureMax * 10);
        const std::uint16_t humidity = sensor.registerValue(sim::RegHumidity);
        QVERIFY(humidity >= sim::HumidityMin * 10 && humidity <= sim::HumidityMax * 10);
        QCOMPARE(sensor.registerValue(sim::RegModel), sim::ModelNumber);
        seenPm25.insert(pm25);
    }
    // A walk, not a constant and not white noise: many values, small steps.
    QVERIFY(seenPm25.size() > 50);
}

void TestSimCore::driftRepeatsWithItsSeed() {
    auto series = [](std::uint64_t seed) {
        SensorModel sensor(SensorConfig{1, std::nullopt, std::nullopt, seed});
        QList<QByteArray> replies;
        for (int i = 0; i < 50; ++i) {
            // Reads through handleRequest and never calls drift, so the values can only move
            // because a read was answered. Five registers are compared at a time.
            replies.append(sensor.handleRequest(Hex("01 03 00 00 00 05 85 C9")).value_or(QByteArray()));
        }
        return replies;
    };
    QCOMPARE(series(7), series(7));
    QVERIFY(series(7) != series(8));
    const QList<QByteArray> replies = series(7);
    QVERIFY(replies.first() != replies.last()); // each answered read moves the walk on
}

void TestSimCore::fixedReadingBoundsTheOther_data() {
    QTest::addColumn<std::optional<double>>("pm25");
    QTest::addColumn<std::optional<double>>("pm10");
    QTest::newRow("PM2.5 fixed high") << std::optional<double>(140.0) << std::optional<double>();
    // PM2.5 stands above the range that PM10 normally drifts in, so PM10 has to leave that range
    // to stay at or above it.
    QTest::newRow("PM2.5 fixed above the PM10 range")
        << std::optional<double>(400.0) << std::optional<double>();
    // The reverse case: PM10 is held at 8, and the drifting PM2.5 must not climb past it.
    QTest::newRow("PM10 fixed low") << std::optional<double>() << std::optional<double>(8.0);
}

void TestSimCore::fixedReadingBoundsTheOther() {
    QFETCH(std::optional<double>, pm25);
    QFETCH(std::optional<double>, pm10);
    SensorModel sensor(SensorConfig{1, pm25, pm10, 3});
    for (int step = 0; step < 5000; ++step) {
        sensor.drift();
        const std::uint16_t low = sensor.registerValue(sim::RegPm25);
        const std::uint16_t high = sensor.registerValue(sim::RegPm10);
        QVERIFY2(high >= low, qPrintable(QStringLiteral("%1 < %2").arg(high).arg(low)));
        if (pm25) {
            // The conversion cuts off fractions, but the rows use whole numbers, so nothing is
            // lost: 140.0 gives exactly 1400.
            QCOMPARE(low, std::uint16_t(*pm25 * 10));
        }
        if (pm10) {
            QCOMPARE(high, std::uint16_t(*pm10 * 10));
        }
    }
}

void TestSimCore::splitsTheStream_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    const QByteArray poll = Hex("01 03 00 00 00 02 C4 0B");
    const QByteArray change = Hex("01 06 0B 00 00 02 0A 2F");
    QTest::newRow("whole") << QList{poll} << QList{poll};
    // Pieces of 3, 4 and 1 bytes: the frame may only appear once its last CRC byte is in.
    QTest::newRow("in three pieces") << QList{poll.first(3), poll.sliced(3, 4), poll.last(1)} << QList{poll};
    QTest::newRow("back to back") << QList{poll + change} << QList{poll, change};
    QTest::newRow("garbage byte first") << QList{Hex("00") + poll} << QList{poll};
    // Five bytes of a broken request run straight into a good one. The stream has to give up the
    // false start and find the frame that begins at the sixth byte.
    QTest::newRow("a cut request first") << QList{poll.first(5) + change} << QList{change};
    QTest::newRow("bad CRC then good") << QList{Hex("01 03 00 00 00 02 C4 0C") + poll} << QList{poll};
    QTest::newRow("noise between") << QList{poll, Hex("55 AA 13 37 FF"), change} << QList{poll, change};
    // The 1000 bytes must neither pile up nor hide the poll, which then arrives in two halves.
    QTest::newRow("more garbage than a frame holds")
        << QList{QByteArray(1000, '\x5A'), poll.first(4), poll.sliced(4)} << QList{poll};
}

void TestSimCore::splitsTheStream() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    RequestStream stream;
    QList<QByteArray> found;
    for (const QByteArray& chunk : chunks) {
        // Frames are gathered over all chunks, so a row states what comes out and not which chunk
        // released it.
        found.append(stream.feed(chunk));
    }
    QCOMPARE(found, frames);
    // The rows all end with a complete frame, so nothing, garbage included, may be left waiting.
    QCOMPARE(stream.pending(), 0);
}

void TestSimCore::silenceEndsOtherFrames_data() {
    QTest::addColumn<QByteArray>("waiting");
    QTest::addColumn<QByteArray>("frame"); // empty: none
    // Frames of this length are not released by feed; only the silence after them marks their end,
    // and a matching CRC then makes them a frame.
    QTest::newRow("4-byte request") << Hex("01 11 C0 2C") << Hex("01 11 C0 2C");
    QTest::newRow("11-byte request") << Hex("01 10 00 00 00 01 02 00 05 66 53")
                                     << Hex("01 10 00 00 00 01 02 00 05 66 53");
    QTest::newRow("garbage") << Hex("12 34 56 78 9A") << QByteArray();
    QTest::newRow("a cut request") << Hex("01 03 00 00 00") << QByteArray();
    QTest::newRow("too short to be a frame") << Hex("FF FF FF") << QByteArray();
}

void TestSimCore::silenceEndsOtherFrames() {
    QFETCH(QByteArray, waiting);
    QFETCH(QByteArray, frame);
    RequestStream stream;
    // The bytes must be held back at first, since more could still follow.
    QVERIFY(stream.feed(waiting).isEmpty());
    QCOMPARE(stream.silence().value_or(QByteArray()), frame);
    // Silence empties the buffer even when it yields no frame; otherwise the five bytes of the cut
    // request would stand in front of the next poll.
    QCOMPARE(stream.pending(), 0);
    // What follows the silence is read afresh.
    const QByteArray poll = Hex("01 03 00 00 00 02 C4 0B");
    QCOMPARE(stream.feed(poll), QList{poll});
}

QTEST_GUILESS_MAIN(TestSimCore)
#include "tst_simcore.moc"
