// The simulated bus as a library, driven with the time it is given: the modules' own answers,
// seeds and calibration against the true air, per-module faults, the collision's wired AND, and the
// true air's means. Buses are built from command lines, as the program builds them; expected frames
// come from an independent CRC calculation.

#include <QtTest>

#include <cmath>
#include <variant>

#include "protocol/modbus.h"
#include "sim/bus.h"
#include "sim/simoptions.h"
#include "sim/trueair.h"
#include "tests/support/modbusreference.h"

using sim::Bus;
using testsupport::WithReferenceCrc;

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Function 03 for two registers from register 0. A good reply is 9 bytes long: address, function,
// the byte count 4, two words of two bytes and the CRC. Decode relies on that layout.
QByteArray ReadPm(int address) {
    return WithReferenceCrc(QByteArray(1, static_cast<char>(address)) + Hex("03 00 00 00 02"));
}

// The bus a command line describes; an empty bus (and a failed check) when it does not parse.
std::unique_ptr<Bus> BusFrom(const QStringList& options, std::uint64_t seed = 1) {
    std::vector<std::string> args;
    for (const QString& option : options) {
        args.push_back(option.toStdString());
    }
    // The parser hands back either options or an error text. On an error the text goes to the test
    // log and the caller gets a null pointer, which must be checked before the bus is used.
    const auto parsed = sim::ParseSimOptions(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        qWarning("%s", error->c_str());
        return nullptr;
    }
    return std::make_unique<Bus>(sim::BusOf(std::get<sim::SimOptions>(parsed), seed));
}

// The -1 defaults cannot be mistaken for a decoded value, since Decode builds its numbers from
// unsigned words and never yields a negative one.
struct Reading {
    double pm25 = -1;
    double pm10 = -1;
};

// PM2.5 and PM10 from a whole, CRC-valid reply to ReadPm; nothing otherwise.
std::optional<Reading> Decode(const std::optional<sim::BusReply>& reply, int address) {
    // The size test has to come first, as first(7) and the byte reads that follow need all nine
    // bytes. The CRC is worked out anew over the first seven bytes and the whole frame compared,
    // so one flipped bit anywhere makes the reply count as no reading.
    if (!reply || reply->bytes.size() != 9 || WithReferenceCrc(reply->bytes.first(7)) != reply->bytes ||
        static_cast<std::uint8_t>(reply->bytes[0]) != address) {
        return std::nullopt;
    }
    // The high byte comes first and the register holds tenths: 01 C8 is 456, so 45.6. Without the
    // casts to uint8_t a byte above 7F, such as C8, could be sign-extended and spoil the word.
    auto word = [&](int at) {
        return (static_cast<std::uint8_t>(reply->bytes[at]) << 8 |
                static_cast<std::uint8_t>(reply->bytes[at + 1])) /
               10.0;
    };
    return Reading{word(3), word(5)};
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot with the same name. The slots build
// their own buses, so no address change or elapsed time carries over from one row to the next.
// Time is the number of seconds passed to handleRequest; nothing here sleeps, and ten simulated
// minutes cost only the calls.
class TestSimBus : public QObject {
    Q_OBJECT

private slots:
    void modulesAnswerAtTheirAddresses_data();
    void modulesAnswerAtTheirAddresses();
    void modulesFollowTheTrueAir_data();
    void modulesFollowTheTrueAir();
    void seedsDiffer();
    void fixedAndFrozenReadings_data();
    void fixedAndFrozenReadings();
    void faultsOfOneModule_data();
    void faultsOfOneModule();
    void addressChangeFaults_data();
    void addressChangeFaults();
    void collisionIsTheWiredAnd_data();
    void collisionIsTheWiredAnd();
    void twinsCollide();
    void trueAirMeans_data();
    void trueAirMeans();
    void turnaroundPerModule();
};

void TestSimBus::modulesAnswerAtTheirAddresses_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("answering");
    QTest::newRow("one module, as before") << QStringList() << QList<int>{1};
    QTest::newRow("--address") << QStringList{"--address", "9"} << QList<int>{9};
    QTest::newRow("list and ranges") << QStringList{"--modules", "1,2,5-8"} << QList<int>{1, 2, 5, 6, 7, 8};
    QTest::newRow("--module adds one")
        << QStringList{"--modules", "1-2", "--module", "9:gain=1.1"} << QList<int>{1, 2, 9};
    // Address 3 is named twice in the list and 2 again by the second option. If a repeat made a
    // second module, two differing replies would overlap on the line and Decode would refuse the
    // result.
    QTest::newRow("repeated addresses once")
        << QStringList{"--modules", "3,1-3", "--modules=2"} << QList<int>{1, 2, 3};
    QTest::newRow("one silent") << QStringList{"--modules", "1-4", "--module", "3:silent"}
                                << QList<int>{1, 2, 4};
}

void TestSimBus::modulesAnswerAtTheirAddresses() {
    QFETCH(QStringList, options);
    QFETCH(QList<int>, answering);
    const auto bus = BusFrom(options);
    QVERIFY(bus);
    // Runs past 9, the highest address in the rows, so that addresses nobody should answer are
    // checked along with those in the list.
    for (int address = 1; address <= 12; ++address) {
        const std::optional<Reading> reading = Decode(bus->handleRequest(ReadPm(address), 1.0), address);
        QVERIFY2(reading.has_value() == answering.contains(address), qPrintable(QString::number(address)));
    }
}

// reading = (gain * air + offset) * high, within the unit's own 2 % wander.
void TestSimBus::modulesFollowTheTrueAir_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("spread"); // the calibration's bound, in percent
    QTest::addColumn<double>("high");
    QTest::newRow("no spread") << QStringList{"--modules", "1-8"} << 0.0 << 1.0;
    QTest::newRow("spread 10 %") << QStringList{"--modules", "1-8", "--spread", "10"} << 10.0 << 1.0;
    // With these settings, true air of 20 should be reported near 1.3 * 20 - 2 = 24.
    QTest::newRow("gain and offset set") << QStringList{"--module", "4:gain=1.3,offset=-2"} << 0.0 << 1.0;
    QTest::newRow("high by 2") << QStringList{"--module", "4:high=2", "--spread", "5"} << 5.0 << 2.0;
}

void TestSimBus::modulesFollowTheTrueAir() {
    QFETCH(QStringList, options);
    QFETCH(double, spread);
    QFETCH(double, high);
    const auto bus = BusFrom(options, 77);
    QVERIFY(bus);
    QSet<double> gains;
    for (int module = 0; module < bus->moduleCount(); ++module) {
        const double gain = bus->gain(module);
        const double offset = bus->offset(module);
        // Matches the one row that sets its calibration outright; there the bus must report
        // exactly those numbers instead of something drawn within the spread.
        if (options.contains("4:gain=1.3,offset=-2")) {
            QCOMPARE(gain, 1.3);
            QCOMPARE(offset, -2.0);
        } else {
            // A spread of 10 allows gains from 0.9 to 1.1 and offsets from -1 to 1. A spread of 0
            // leaves no room at all: the gain must be 1 and the offset 0.
            QVERIFY2(std::abs(gain - 1.0) <= spread / 100.0 && std::abs(offset) <= spread / 10.0,
                     qPrintable(QStringLiteral("gain %1 offset %2").arg(gain).arg(offset)));
        }
        gains.insert(gain);
        const int address = bus->address(module);
        // The step is not a whole number, so the 83 samples fall at varying fractions of a second
        // and not just on its start.
        for (double t = 0; t < 600; t += 7.3) {
            const std::optional<Reading> reading = Decode(bus->handleRequest(ReadPm(address), t), address);
            QVERIFY(reading);
            const sim::Air air = bus->air().at(t);
            const double pm25 = (gain * air.pm25 + offset) * high;
            const double pm10 = (gain * air.pm10 + offset) * high;
            // 2 % of wander, and the registers' tenth.
            QVERIFY2(std::abs(reading->pm25 - pm25) <= 0.021 * pm25 + 0.06,
                     qPrintable(QStringLiteral("t %1: %2 against %3").arg(t).arg(reading->pm25).arg(pm25)));
            // For an expected value of 24 the bound is 0.021 * 24 + 0.06 = 0.564. Rounding to a
            // tenth accounts for up to 0.05 of that, and the rest leaves a little room over the 2
            // %.
            QVERIFY2(std::abs(reading->pm10 - pm10) <= 0.021 * pm10 + 0.06,
                     qPrintable(QStringLiteral("t %1: %2 against %3").arg(t).arg(reading->pm10).arg(pm10)));
            QVERIFY(reading->pm10 >= reading->pm25);
        }
    }
    // Gains are compared exactly in the set. Without a spread they coincide and the set holds one
    // value; with a spread over several modules at least two must differ, or the modules would
    // share one calibration.
    QCOMPARE(gains.size() > 1, spread > 0 && bus->moduleCount() > 1);
}

void TestSimBus::seedsDiffer() {
    auto series = [](std::uint64_t seed, int address) {
        const auto bus = BusFrom({"--modules", "1-3"}, seed);
        QList<QByteArray> replies;
        for (int i = 0; i < 30; ++i) {
            // Keeps only the two register words. The address byte and the CRC differ between
            // modules anyway, so comparing whole replies would find modules 1 and 2 different even
            // if their readings were the same.
            replies.append(bus->handleRequest(ReadPm(address), i * 1.0)->bytes.mid(3, 4));
        }
        return replies;
    };
    // The same seed and address must repeat exactly; changing either one must change the series.
    QCOMPARE(series(5, 2), series(5, 2));
    QVERIFY(series(5, 1) != series(5, 2));
    QVERIFY(series(5, 2) != series(5, 3));
    QVERIFY(series(6, 2) != series(5, 2));
    // A module's readings do not depend on which others share its bus.
    const auto alone = BusFrom({"--modules", "2,3"}, 5);
    // Module 3 is second in one list and third in the other. Equal replies show that its readings
    // hang on the seed and the address, not on its place in the list.
    const auto more = BusFrom({"--modules", "1-3,7"}, 5);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(alone->handleRequest(ReadPm(3), i)->bytes, more->handleRequest(ReadPm(3), i)->bytes);
    }
}

void TestSimBus::fixedAndFrozenReadings_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("distinct");     // how many different replies module 2 gives over ten minutes
    QTest::addColumn<QByteArray>("reply"); // the one it gives, when fixed
    QTest::newRow("drifting") << QStringList{"--module", "2:gain=1"} << 20 << QByteArray();
    QTest::newRow("frozen") << QStringList{"--module", "2:frozen"} << 1 << QByteArray();
    // 12.3 is sent as 123, or 00 7B, and 45.6 as 456, or 01 C8.
    QTest::newRow("fixed") << QStringList{"--module", "2:pm25=12.3,pm10=45.6"} << 1
                           << WithReferenceCrc(Hex("02 03 04 00 7B 01 C8"));
    QTest::newRow("fixed for all") << QStringList{"--pm25", "12.3", "--pm10", "45.6"} << 1
                                   << WithReferenceCrc(Hex("02 03 04 00 7B 01 C8"));
    // The module's own 20.5 must win over the 12.3 set for the whole bus: 205 is 00 CD, and 333
    // for PM10 is 01 4D.
    QTest::newRow("fixed for all but its own")
        << QStringList{"--pm25", "12.3", "--module", "2:pm25=20.5,pm10=33.3"} << 1
        << WithReferenceCrc(Hex("02 03 04 00 CD 01 4D"));
}

void TestSimBus::fixedAndFrozenReadings() {
    QFETCH(QStringList, options);
    QFETCH(int, distinct);
    QFETCH(QByteArray, reply);
    const auto bus = BusFrom(QStringList{"--modules", "1-3"} + options);
    QVERIFY(bus);
    QSet<QByteArray> seen;
    QSet<QByteArray> others;
    for (double t = 0; t < 600; t += 10) {
        seen.insert(bus->handleRequest(ReadPm(2), t)->bytes);
        others.insert(bus->handleRequest(ReadPm(1), t)->bytes);
    }
    // A count of 1 is exact, while a larger one is a minimum: the drifting row has to show at
    // least 20 different replies among its 60 samples.
    QVERIFY2(distinct == 1 ? seen.size() == 1 : seen.size() >= distinct,
             qPrintable(QString::number(seen.size())));
    // The drifting and frozen rows leave the reply empty, because their values come from the
    // simulated air and are not known beforehand.
    if (!reply.isEmpty()) {
        QCOMPARE(seen.values().first().toHex(' '), reply.toHex(' '));
    }
    // Module 1 has to keep changing while module 2 stands still. Only the row that fixes both
    // values for the whole bus is let off, as it alone has --pm10 as an option of its own. With
    // just --pm25 fixed, PM10 still moves and the replies still differ.
    QVERIFY(others.size() > 1 || options.contains("--pm10"));
}

void TestSimBus::faultsOfOneModule_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expect"); // per second 0..9: a reply that decodes, a bad CRC, or none
    QTest::newRow("healthy") << "gain=1"
                             << "RRRRRRRRRR";
    QTest::newRow("silent") << "silent"
                            << "----------";
    QTest::newRow("bad CRC") << "bad-crc"
                             << "CCCCCCCCCC";
    // Seconds 0 to 4 lie before 4.5 and are answered, which makes five R; seconds 5 to 9 are not.
    QTest::newRow("stops after 4.5 s") << "stop-after=4.5"
                                       << "RRRRR-----";
    QTest::newRow("stops at once") << "stop-after=0"
                                   << "----------";
    // The limit itself already counts as stopped: seconds 0 and 1 still bring a reply, second 2
    // brings none. In the same way a limit of 0 leaves not even the request at time 0 answered.
    QTest::newRow("bad CRC, then stops") << "bad-crc,stop-after=2"
                                         << "CC--------";
}

void TestSimBus::faultsOfOneModule() {
    QFETCH(QString, setting);
    QFETCH(QString, expect);
    const auto bus = BusFrom({"--modules", "1-3", "--module", "2:" + setting});
    QVERIFY(bus);
    QString seen;
    for (int second = 0; second < 10; ++second) {
        const std::optional<sim::BusReply> reply = bus->handleRequest(ReadPm(2), second);
        // C stands for nine bytes that Decode refuses, so a spoiled reply is told apart from a
        // missing one. A reply of another length would show as a dash.
        seen += Decode(reply, 2) ? u'R' : reply && reply->bytes.size() == 9 ? u'C' : u'-';
        // The others on the bus go on answering.
        QVERIFY(Decode(bus->handleRequest(ReadPm(1), second), 1));
        QVERIFY(Decode(bus->handleRequest(ReadPm(3), second), 3));
    }
    QCOMPARE(seen, expect);
}

void TestSimBus::addressChangeFaults_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("answersAtNew");
    QTest::addColumn<bool>("answersAtOld");
    QTest::addColumn<QByteArray>("addressAnswer"); // without its CRC; empty: none
    QTest::newRow("takes it") << "gain=1" << true << false << Hex("07 03 02 00 07");
    // This module acknowledges the change like the others but goes on using 2, so only the later
    // requests reveal it.
    QTest::newRow("keeps its address") << "keeps-address" << false << true << Hex("02 03 02 00 02");
    QTest::newRow("silent after the change") << "silent-after-change" << false << false << QByteArray();
}

// The change from 2 to 7 is acknowledged with its echo in every case; what follows tells them apart.
void TestSimBus::addressChangeFaults() {
    QFETCH(QString, setting);
    QFETCH(bool, answersAtNew);
    QFETCH(bool, answersAtOld);
    QFETCH(QByteArray, addressAnswer);
    const auto bus = BusFrom({"--module", "2:" + setting});
    QVERIFY(bus);
    const QByteArray change = WithReferenceCrc(Hex("02 06 0B 00 00 07"));
    const std::optional<sim::BusReply> echo = bus->handleRequest(change, 0);
    QVERIFY(echo);
    QCOMPARE(echo->bytes.toHex(' '), change.toHex(' '));
    QCOMPARE(Decode(bus->handleRequest(ReadPm(7), 1), 7).has_value(), answersAtNew);
    QCOMPARE(Decode(bus->handleRequest(ReadPm(2), 1), 2).has_value(), answersAtOld);
    // A one-register read at FA is answered by the module whatever its address, and the reply
    // names that address twice: as its first byte and as the register value. The frame already
    // ends in its CRC, so none is added.
    const std::optional<sim::BusReply> named = bus->handleRequest(Hex("FA 03 00 00 00 01 91 81"), 2);
    QCOMPARE(named.has_value(), !addressAnswer.isEmpty());
    if (named) {
        QCOMPARE(named->bytes.toHex(' '), WithReferenceCrc(addressAnswer).toHex(' '));
    }
}

void TestSimBus::collisionIsTheWiredAnd_data() {
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("one frame") << QList<QByteArray>{Hex("01 03 04")} << Hex("01 03 04");
    QTest::newRow("equal frames") << QList<QByteArray>{Hex("0A F0"), Hex("0A F0")} << Hex("0A F0");
    // Bit by bit, F0 & 3C is 30, 0F & C3 is 03, and 55 & AA is 00, as those two share no set bit.
    QTest::newRow("differing bits") << QList<QByteArray>{Hex("F0 0F 55"), Hex("3C C3 AA")} << Hex("30 03 00");
    // Only the first two bytes overlap: FF & 0F is 0F and 81 & 18 is 00. Past the end of the
    // shorter frame nothing pulls the line down, so 77 66 comes through unchanged.
    QTest::newRow("the longer one's tail")
        << QList<QByteArray>{Hex("FF 81"), Hex("0F 18 77 66")} << Hex("0F 00 77 66");
    // FF & 7E leaves 7E, and 7E & E7 leaves 66.
    QTest::newRow("three drivers") << QList<QByteArray>{Hex("FF"), Hex("7E"), Hex("E7")} << Hex("66");
}

void TestSimBus::collisionIsTheWiredAnd() {
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QByteArray, line);
    QCOMPARE(sim::WiredAnd(frames), line);
}

// Two modules with known fixed readings brought to one address by the address change: the line
// carries the AND of the two replies that each would give alone.
void TestSimBus::twinsCollide() {
    const auto bus = BusFrom({"--module", "3:pm25=12.3,pm10=45.6", "--module", "4:pm25=20.5,pm10=33.3"});
    QVERIFY(bus);
    const QByteArray moveTo3 = WithReferenceCrc(Hex("04 06 0B 00 00 03"));
    const std::optional<sim::BusReply> echo = bus->handleRequest(moveTo3, 0);
    // At this point the modules still have separate addresses, so the echo must come from one
    // voice and be intact.
    QVERIFY(echo && echo->bytes == moveTo3 && echo->voices == 1);
    const QByteArray first = WithReferenceCrc(Hex("03 03 04 00 7B 01 C8"));
    const QByteArray second = WithReferenceCrc(Hex("03 03 04 00 CD 01 4D"));
    QByteArray expected(first.size(), '\0');
    for (qsizetype i = 0; i < first.size(); ++i) {
        // Both replies have nine bytes, so one loop covers them. PM2.5 becomes 7B & CD = 49 and
        // PM10's low byte C8 & 4D = 48, giving 03 03 04 00 49 01 48 before the two CRC bytes,
        // which are combined the same way.
        expected[i] = static_cast<char>(first[i] & second[i]);
    }
    const std::optional<sim::BusReply> reply = bus->handleRequest(ReadPm(3), 1);
    QVERIFY(reply);
    QCOMPARE(reply->voices, 2);
    QCOMPARE(reply->bytes.toHex(' '), expected.toHex(' '));
    QVERIFY(!Decode(reply, 3)); // the CRC no longer holds

    // --collide and the twin setting give a second module at the address, with its own readings.
    for (const QStringList& options : {QStringList{"--modules", "1-4", "--collide", "3"},
                                       QStringList{"--modules", "1-4", "--module", "3:twin"}}) {
        const auto twins = BusFrom(options);
        // Four listed modules and the extra one at address 3.
        QCOMPARE(twins->moduleCount(), 5);
        int garbled = 0;
        for (int second = 0; second < 20; ++second) {
            const std::optional<sim::BusReply> both = twins->handleRequest(ReadPm(3), second);
            QVERIFY(both && both->voices == 2);
            garbled += Decode(both, 3) ? 0 : 1;
            QVERIFY(Decode(twins->handleRequest(ReadPm(2), second), 2));
        }
        // Twins whose readings happen to agree send equal frames, and the AND of equal frames is
        // still valid. Up to 5 of the 20 replies may therefore decode; more would mean that the
        // two hardly differ.
        QVERIFY2(garbled >= 15, qPrintable(QString::number(garbled)));
    }
}

void TestSimBus::trueAirMeans_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("a minute") << 0.0 << 60.0;
    QTest::newRow("a later minute") << 3600.0 << 3660.0;
    // This row and the next begin and end between whole seconds, so a mean that only handled full
    // seconds would be found out.
    QTest::newRow("within a second") << 10.25 << 10.75;
    QTest::newRow("across odd bounds") << 1.3 << 7.9;
}

// The exact mean against a plain average of many samples, and against the air's own range.
void TestSimBus::trueAirMeans() {
    QFETCH(double, from);
    QFETCH(double, to);
    sim::TrueAir air(9);
    const int samples = 60'000;
    double pm25 = 0;
    double pm10 = 0;
    double low = 1e9;
    double high = -1e9;
    for (int i = 0; i < samples; ++i) {
        // Samples the middle of each slice, which keeps the average from leaning towards either
        // end. Over a minute a slice is 1 ms long and the first sample lies at 0.5 ms.
        const sim::Air at = air.at(from + (to - from) * (i + 0.5) / samples);
        pm25 += at.pm25 / samples;
        pm10 += at.pm10 / samples;
        low = std::min(low, at.pm25);
        high = std::max(high, at.pm25);
        QVERIFY(at.pm10 >= at.pm25 && at.pm25 >= 5.0);
    }
    const sim::Air mean = air.mean(from, to);
    QVERIFY2(std::abs(mean.pm25 - pm25) < 1e-3, qPrintable(QStringLiteral("%1 %2").arg(mean.pm25).arg(pm25)));
    QVERIFY2(std::abs(mean.pm10 - pm10) < 1e-3, qPrintable(QStringLiteral("%1 %2").arg(mean.pm10).arg(pm10)));
    QVERIFY(mean.pm25 >= low && mean.pm25 <= high);
    // Only the two rows of a full minute are long enough to demand a visible change; the shorter
    // ones may be nearly flat.
    if (to - from >= 60) {
        QVERIFY2(high - low > 0.5, "the air should change over a minute");
    }
    // Forgetting what is older keeps what is newer as it was.
    air.forgetBefore(from);
    // The mean starts exactly at the bound given to forgetBefore, so whatever is needed from that
    // moment on has to survive.
    QCOMPARE(air.mean(from, to).pm25, mean.pm25);
}

void TestSimBus::turnaroundPerModule() {
    const auto bus = BusFrom({"--modules", "1-3", "--turnaround", "4", "--module", "2:turnaround=15.5"});
    QVERIFY(bus);
    // The option is in milliseconds and the reply in microseconds: 4 becomes 4000. Module 2's own
    // 15.5 takes precedence over it.
    QCOMPARE(bus->handleRequest(ReadPm(1), 0)->turnaround, std::chrono::microseconds(4000));
    QCOMPARE(bus->handleRequest(ReadPm(2), 0)->turnaround, std::chrono::microseconds(15500));
    // Paced without a turnaround of its own: RTU's 3.5 characters, 11 bits each with parity.
    const auto paced = BusFrom({"--modules", "1-2", "--pace", "--baud", "9600", "--parity", "even"});
    // 3.5 characters of 11 bits are 38.5 bits, which at 9600 baud last 4010 whole microseconds.
    QCOMPARE(paced->handleRequest(ReadPm(1), 0)->turnaround, std::chrono::microseconds(4010));
    const auto unpaced = BusFrom({"--modules", "1-2"});
    // With neither pacing nor a set turnaround the reply is due at once.
    QCOMPARE(unpaced->handleRequest(ReadPm(1), 0)->turnaround, std::chrono::microseconds(0));
}

// Supplies a main with no GUI application, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_simbus.moc"
