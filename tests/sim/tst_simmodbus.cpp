// The simulator as an independent Modbus master sees it: libmodbus and mbpoll on its pseudo-terminal,
// and raw bytes for what a library would not send (bad CRC, garbage on the line).

#include <QtTest>

#include <cerrno>

#include "modbusmaster.h"
#include "protocol/modbus.h"
#include "rawline.h"
#include "sim/registers.h"
#include "tests/support/simprocess.h"

using simtest::Hex;
using simtest::ModbusMaster;
using simtest::RawLine;
using testsupport::FixedValues;
using testsupport::SimProcess;

namespace {

// A read of two registers from 0 at address 1, and its reply: four data bytes, 00 7B = 123 and 01
// C8 = 456, which are 12.3 and 45.6 in tenths. The last two bytes of each frame are its CRC, low
// byte first.
const QByteArray Poll = Hex("01 03 00 00 00 02 C4 0B");
const QByteArray PollReply = Hex("01 03 04 00 7B 01 C8 8A 2C");

} // namespace

// Each test, and each row of a data table, starts a simulator of its own, so a changed address or
// a drifted reading cannot reach the next one. The order is the same throughout: launch, wait for
// the device, and only then open devicePath() as a master or a raw line. A failed QVERIFY or
// QCOMPARE returns from the test function, and the local objects are destroyed on the way out.
class TestSimModbus : public QObject {
    Q_OBJECT

private slots:
    void readsFixedValues_data();
    void readsFixedValues();
    void readsTheWholeMap();
    void answersWithExceptions_data();
    void answersWithExceptions();
    void answersRawRequests_data();
    void answersRawRequests();
    void changesItsAddress();
    void staysSilent_data();
    void staysSilent();
    void resynchronisesAfterGarbage_data();
    void resynchronisesAfterGarbage();
    void driftsRepeatablyWithSeed();
    void answersMbpoll();
};

void TestSimModbus::readsFixedValues_data() {
    QTest::addColumn<bool>("input");
    QTest::newRow("function 03") << false;
    QTest::newRow("function 04") << true;
}

void TestSimModbus::readsFixedValues() {
    QFETCH(bool, input);
    SimProcess sim;
    sim.launch(FixedValues);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    ModbusMaster master(sim.devicePath(), 1);
    QVERIFY2(master.connected(), modbus_strerror(errno));
    // Repeated, because fixed readings must not drift from one read to the next.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(master.read(0, 2, input), (QList<std::uint16_t>{123, 456}));
    }
    // Starting at register 1 must give 456; a module that ignored the start address would give 123
    // here.
    QCOMPARE(master.read(1, 1, input), QList<std::uint16_t>{456});
}

void TestSimModbus::readsTheWholeMap() {
    SimProcess sim;
    // Registers hold tenths: 80 becomes 800, and 95.04 becomes 950.4, of which 950 is left.
    sim.launch({"--pm25", "80", "--pm10", "95.04"});
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    ModbusMaster master(sim.devicePath(), 1);
    QVERIFY(master.connected());
    const QList<std::uint16_t> map = master.read(0, sim::RegisterCount);
    // Checked before the indexing below, as a failed read gives a list too short for it.
    QCOMPARE(map.size(), int(sim::RegisterCount));
    QCOMPARE(map[sim::RegPm25], 800);
    QCOMPARE(map[sim::RegPm10], 950);
    // PM1 is a part of PM2.5, so it may not exceed the 800 set above.
    QVERIFY(map[sim::RegPm1] > 0 && map[sim::RegPm1] <= 800);
    // The limits are in whole units and the registers in tenths, hence the factor 10.
    QVERIFY(map[sim::RegTemperature] >= sim::TemperatureMin * 10 &&
            map[sim::RegTemperature] <= sim::TemperatureMax * 10);
    QVERIFY(map[sim::RegHumidity] >= sim::HumidityMin * 10 && map[sim::RegHumidity] <= sim::HumidityMax * 10);
    QCOMPARE(map[sim::RegStatus], sim::StatusOk);
    QCOMPARE(map[sim::RegFirmware], sim::FirmwareVersion);
    QCOMPARE(map[sim::RegModel], sim::ModelNumber);
    QCOMPARE(map[sim::RegInterval], sim::SamplingIntervalSeconds);
}

// Each call is a word, then a register and a count or value where it needs them. Register 2816 is
// 0x0B00, the one that holds the module's address. A read of 125 registers is the longest the
// protocol allows, so it is refused for running past the map and not for its count.
void TestSimModbus::answersWithExceptions_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");
    QTest::newRow("read past the map") << "read 8 2" << int(EMBXILADD);
    QTest::newRow("read starting past the map") << "read 9 1" << int(EMBXILADD);
    QTest::newRow("read 125 registers") << "read 0 125" << int(EMBXILADD);
    QTest::newRow("read input past the map") << "input 8 2" << int(EMBXILADD);
    QTest::newRow("write a measurement") << "write 0 5" << int(EMBXILADD);
    QTest::newRow("set address 0") << "write 2816 0" << int(EMBXILVAL);
    QTest::newRow("set address 251") << "write 2816 251" << int(EMBXILVAL);
    QTest::newRow("read coils") << "coils" << int(EMBXILFUN);
    QTest::newRow("write a coil") << "coil" << int(EMBXILFUN);
    QTest::newRow("write registers (11-byte frame)") << "registers" << int(EMBXILFUN);
    QTest::newRow("report slave id (4-byte frame)") << "id" << int(EMBXILFUN);
}

void TestSimModbus::answersWithExceptions() {
    QFETCH(QString, call);
    QFETCH(int, error);
    SimProcess sim;
    sim.launch(FixedValues);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    ModbusMaster master(sim.devicePath(), 1);
    QVERIFY(master.connected());
    // value() gives an empty string for a missing word and toInt() makes that 0, so "coils" or
    // "id" needs no numbers.
    const QStringList words = call.split(' ');
    const int a = words.value(1).toInt();
    const int b = words.value(2).toInt();
    // Room for the longest read in the table, 125 registers.
    std::uint16_t registers[125]{};
    std::uint8_t bits[8]{};
    const std::uint16_t values[2]{1, 2};
    int result = 0;
    if (words[0] == "read") {
        result = modbus_read_registers(master.get(), a, b, registers);
    } else if (words[0] == "input") {
        result = modbus_read_input_registers(master.get(), a, b, registers);
    } else if (words[0] == "write") {
        result = modbus_write_register(master.get(), a, static_cast<std::uint16_t>(b));
    } else if (words[0] == "coils") {
        result = modbus_read_bits(master.get(), 0, 8, bits);
    } else if (words[0] == "coil") {
        result = modbus_write_bit(master.get(), 0, 1);
    } else if (words[0] == "registers") {
        result = modbus_write_registers(master.get(), 0, 2, values);
    } else {
        result = modbus_report_slave_id(master.get(), sizeof bits, bits);
    }
    // Kept at once, since later library calls may overwrite errno.
    const int reported = errno;
    QCOMPARE(result, -1);
    // Compared as texts, so that a failure names both errors and not just their numbers.
    QCOMPARE(QString(modbus_strerror(reported)), QString(modbus_strerror(error)));
    // An exception changes nothing: the module still answers as before.
    QCOMPARE(master.read(0, 2), (QList<std::uint16_t>{123, 456}));
}

void TestSimModbus::answersRawRequests_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("request"); // libmodbus appends the CRC
    QTest::addColumn<QByteArray>("reply");   // as it must be on the line, CRC included
    QTest::newRow("count 0") << FixedValues << Hex("01 03 00 00 00 00") << Hex("01 83 03 01 31");
    // 7E is 126, one more than a read may ask for; modbus_read_registers would refuse it before
    // sending. The exception reply carries the function with its top bit set, 03 | 80 = 83, then
    // code 03, illegal data value.
    QTest::newRow("count 126") << FixedValues << Hex("01 03 00 00 00 7E") << Hex("01 83 03 01 31");
    // The request goes to FA (250), but the module answers from its own address and gives that
    // address as the data: 01 here, 2A = 42 in the next row.
    QTest::newRow("address request at 1")
        << QStringList() << Hex("FA 03 00 00 00 01") << Hex("01 03 02 00 01 79 84");
    QTest::newRow("address request at 42")
        << QStringList{"--address", "42"} << Hex("FA 03 00 00 00 01") << Hex("2A 03 02 00 2A 1D 9D");
    QTest::newRow("address change echo")
        << QStringList() << Hex("01 06 0B 00 00 02") << Hex("01 06 0B 00 00 02 0A 2F");
    QTest::newRow("measurement") << FixedValues << Hex("01 03 00 00 00 02") << PollReply;
}

void TestSimModbus::answersRawRequests() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimProcess sim;
    sim.launch(options);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    // libmodbus takes a reply only from the slave it talks to, and checks its CRC.
    ModbusMaster master(sim.devicePath(), static_cast<std::uint8_t>(reply[0]));
    QVERIFY(master.connected());
    QVERIFY(modbus_send_raw_request(master.get(), reinterpret_cast<const std::uint8_t*>(request.constData()),
                                    static_cast<int>(request.size())) > 0);
    // modbus_receive_confirmation takes no buffer size, so the buffer must hold the longest RTU
    // frame.
    std::uint8_t received[MODBUS_RTU_MAX_ADU_LENGTH]{};
    const int length = modbus_receive_confirmation(master.get(), received);
    QVERIFY2(length > 0, modbus_strerror(errno));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(received), length).toHex(' '), reply.toHex(' '));
}

// Moves one module from 1 to 7, then 247, then 250. Every change is confirmed from the old address
// and holds from the next request on, so the steps depend on their order.
void TestSimModbus::changesItsAddress() {
    SimProcess sim;
    sim.launch(FixedValues);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    {
        ModbusMaster old(sim.devicePath(), 1);
        QVERIFY(old.connected());
        // libmodbus checks the echo: it must come back unchanged from address 1.
        QCOMPARE(modbus_write_register(old.get(), protocol::AddressRegister, 7), 1);
        // The old address must fall silent at once, without a restart.
        QVERIFY(old.read(0, 2).isEmpty());
        QCOMPARE(errno, ETIMEDOUT);
    }
    ModbusMaster moved(sim.devicePath(), 7);
    QVERIFY(moved.connected());
    QCOMPARE(moved.read(0, 2), (QList<std::uint16_t>{123, 456}));
    // The address request finds the new address, and so does the next change.
    RawLine line(sim.devicePath());
    QVERIFY(line.write(Hex("FA 03 00 00 00 01 91 81")));
    QCOMPARE(line.collect(7).bytes.toHex(' '), Hex("07 03 02 00 07 71 86").toHex(' '));
    // This master still talks to 7, which is where the echo of the change to 247 has to come from.
    QCOMPARE(modbus_write_register(moved.get(), protocol::AddressRegister, 247), 1);
    QCOMPARE(ModbusMaster(sim.devicePath(), 247).read(0, 1), QList<std::uint16_t>{123});
    // libmodbus addresses slaves up to 247 only; the tool sends new addresses up to 250.
    QVERIFY(line.write(Hex("F7 06 0B 00 00 FA 1F 3B")));
    QCOMPARE(line.collect(8).bytes.toHex(' '), Hex("F7 06 0B 00 00 FA 1F 3B").toHex(' '));
    // FA is now the module's own address as well as that of the address request. With a count of 2
    // instead of 1 this is an ordinary read, answered with the readings 123 and 456.
    QVERIFY(line.write(Hex("FA 03 00 00 00 02 D1 80")));
    QCOMPARE(line.collect(9).bytes.toHex(' '), Hex("FA 03 04 00 7B 01 C8 C0 E3").toHex(' '));
}

void TestSimModbus::staysSilent_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("bad CRC") << Hex("01 03 00 00 00 02 C4 0C");
    QTest::newRow("another address") << Hex("02 03 00 00 00 02 C4 38");
    QTest::newRow("cut short") << Hex("01 03 00 00 00 02 C4");
    // The right CRC ends in 2F. Were it not checked, the module would move to 2 and the poll at
    // address 1 that follows would get no reply.
    QTest::newRow("address change with a bad CRC") << Hex("01 06 0B 00 00 02 0A 2E");
}

void TestSimModbus::staysSilent() {
    QFETCH(QByteArray, request);
    SimProcess sim;
    sim.launch(FixedValues);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    QVERIFY(line.isOpen());
    QVERIFY(line.write(request));
    QCOMPARE(line.collect(0, 500).bytes.toHex(' '), QByteArray());
    // Still there, still at address 1, and nothing was left over to answer.
    QVERIFY(line.write(Poll));
    QCOMPARE(line.collect(PollReply.size()).bytes.toHex(' '), PollReply.toHex(' '));
}

// Some rows are made to mislead a search for the frame's start. The noise ends in 01, the poll's
// own first byte. The cut request and the poll's first four bytes form 01 03 00 00 01 03 00 00, as
// long as a read request but with a wrong CRC, while the real poll begins at its fifth byte. The
// 300 bytes exceed the 256 of the longest RTU frame.
void TestSimModbus::resynchronisesAfterGarbage_data() {
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("one zero byte") << Hex("00");
    QTest::newRow("line noise") << Hex("FF 7E 13 A5 5A 00 C3 81 FE 01");
    QTest::newRow("a cut request") << Hex("01 03 00 00");
    QTest::newRow("a request with a bad CRC") << Hex("01 03 00 00 00 02 C4 0C");
    QTest::newRow("more than a frame holds") << QByteArray(300, '\xAA');
}

void TestSimModbus::resynchronisesAfterGarbage() {
    QFETCH(QByteArray, garbage);
    SimProcess sim;
    sim.launch(FixedValues);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    RawLine line(sim.devicePath());
    // One write, so no pause on the line marks where the garbage ends and the poll begins.
    QVERIFY(line.write(garbage + Poll));
    QCOMPARE(line.collect(PollReply.size()).bytes.toHex(' '), PollReply.toHex(' '));
}

void TestSimModbus::driftsRepeatablyWithSeed() {
    auto series = [](const char* seed) {
        SimProcess sim;
        sim.launch({"--seed", seed});
        QList<std::uint16_t> values;
        // QVERIFY cannot be used in a lambda that returns a value, as it expands to a bare return.
        // A failed start gives an empty list instead, which the size check below catches.
        if (!sim.waitForDevice()) {
            return values;
        }
        ModbusMaster master(sim.devicePath(), 1);
        for (int i = 0; i < 15; ++i) {
            values.append(master.read(0, 5));
        }
        return values;
    };
    const QList<std::uint16_t> first = series("11");
    // 15 reads of 5 registers; a read that failed would leave fewer than 75 values, and two broken
    // runs could otherwise compare equal.
    QCOMPARE(first.size(), 15 * 5);
    QCOMPARE(series("11"), first);
    QVERIFY(series("12") != first);
    QSet<std::uint16_t> pm25;
    // Each step is one read of five registers, with PM2.5 at its start. PM10 includes PM2.5, which
    // includes PM1, so the three must keep that order in every read.
    for (qsizetype at = 0; at < first.size(); at += 5) {
        QVERIFY(first[at] >= sim::Pm25Min * 10 && first[at] <= sim::Pm25Max * 10);
        QVERIFY(first[at + sim::RegPm10] >= first[at]);
        QVERIFY(first[at + sim::RegPm1] <= first[at]);
        pm25.insert(first[at]);
    }
    // Readings that never moved would pass the comparison of equal seeds, so at least two
    // different PM2.5 values are required.
    QVERIFY(pm25.size() > 1);
}

void TestSimModbus::answersMbpoll() {
    const QString mbpoll = QStandardPaths::findExecutable("mbpoll");
    if (mbpoll.isEmpty()) {
        QSKIP("mbpoll is not installed");
    }
    QTemporaryDir dir;
    const QString link = dir.filePath("x");
    SimProcess sim;
    sim.launch(QStringList{"--link", link} + FixedValues);
    QVERIFY2(sim.waitForDevice(), qPrintable(sim.error()));
    QProcess poll;
    // mbpoll counts registers from 1, so -r 1 is register 0 on the line, and its output labels the
    // two values [1] and [2]. The port it opens is the link, not the device behind it.
    poll.start(mbpoll, {"-m", "rtu", "-b", "9600", "-P", "none", "-a", "1", "-r", "1", "-c", "2", "-t", "4",
                        "-1", link});
    QVERIFY(poll.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(poll.readAllStandardOutput());
    QVERIFY2(poll.exitCode() == 0, qPrintable(output + poll.readAllStandardError()));
    // The space required after the number keeps 1230, for example, from passing as 123.
    QVERIFY2(output.contains(QRegularExpression(R"(\[1\]:\s+123\s)")), qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression(R"(\[2\]:\s+456\s)")), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestSimModbus)
#include "tst_simmodbus.moc"
