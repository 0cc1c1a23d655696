// The spread between the modules of a bus, round by round, and the check that warns when one stays
// away from the others for a minute; the statistics kept apart per module.

#include <QtTest>

#include "record/modulerecords.h"
#include "record/spread.h"

using record::Clock;
using record::Spread;

class SpreadTest : public QObject {
    Q_OBJECT
private slots:
    void deviationFromTheOthersMedian();
    void othersMedianOfAnyRound_data();
    void othersMedianOfAnyRound();
    void warnsAfterAMinuteOutside_data();
    void warnsAfterAMinuteOutside();
    void modulesKeptApart();
};

void SpreadTest::deviationFromTheOthersMedian() {
    Spread spread;
    QVERIFY(!spread.add(Clock::time_point{}, {{1, 100, 200}})); // one module: nothing to compare
    // PM2.5 10.0, 12.0, 20.0; PM10 20.0, 20.0, 50.0.
    const std::optional<Spread::Round> round =
        spread.add(Clock::time_point{}, {{1, 100, 200}, {2, 120, 200}, {3, 200, 500}});
    QVERIFY(round);
    QCOMPARE(round->min[0], 10.0);
    QCOMPARE(round->max[0], 20.0);
    QCOMPARE(round->max[1], 50.0);
    // Module 3 against the median of 10 and 12 (11): +9 ug/m3, +81.8 %; PM10 +30 (+150 %).
    const Spread::Deviation& third = round->deviations.at(2);
    QCOMPARE(third.ug[0], 9.0);
    QCOMPARE(qRound(*third.percent[0] * 10), 818);
    QCOMPARE(third.ug[1], 30.0);
    QVERIFY(third.outside); // 30 > 10 + 10 % of 20
    // Module 1 against the median of 12 and 20 (16): -6; PM10 against 20 and 50 (35): -15.
    QCOMPARE(round->deviations.at(0).ug[0], -6.0);
    QCOMPARE(round->deviations.at(0).ug[1], -15.0);
    QVERIFY(round->deviations.at(0).outside); // 15 > 10 + 3.5
    // Module 2: PM2.5 12 against 15 is inside (-3), PM10 20 against 35 is not (-15, beyond 13.5).
    QCOMPARE(round->deviations.at(1).ug[0], -3.0);
    QVERIFY(round->deviations.at(1).outside);
}

void SpreadTest::othersMedianOfAnyRound_data() {
    QTest::addColumn<QList<int>>("pm25"); // tenths, a module each; PM10 is the same reversed
    QTest::newRow("two") << QList<int>{100, 300};
    QTest::newRow("equal readings") << QList<int>{200, 100, 200, 200, 100};
    QTest::newRow("eight, some equal") << QList<int>{90, 410, 90, 250, 0, 410, 333, 12};
    QTest::newRow("seven in order") << QList<int>{1, 2, 3, 4, 5, 6, 7};
}

// Each module's deviation is from the median of the others' readings, however many there are and
// however many read the same; a round kept for the next one holds that one's modules only.
void SpreadTest::othersMedianOfAnyRound() {
    QFETCH(QList<int>, pm25);
    std::vector<Spread::Reading> readings;
    for (qsizetype i = 0; i < pm25.size(); ++i)
        readings.push_back({std::uint8_t(i + 1), std::uint16_t(pm25[i]), std::uint16_t(pm25[pm25.size() - 1 - i])});
    Spread spread;
    Spread::Round round;
    QVERIFY(spread.add(Clock::time_point{}, {{1, 5, 5}, {2, 6, 6}, {3, 7, 7}, {4, 8, 8}, {5, 9, 9}, {6, 1, 1}, {7, 2, 2},
                                              {8, 3, 3}, {9, 4, 4}},
                       round));
    QVERIFY(spread.add(Clock::time_point{}, readings, round));
    QCOMPARE(round.deviations.size(), readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        for (int which = 0; which < 2; ++which) {
            std::vector<double> others;
            for (std::size_t k = 0; k < readings.size(); ++k) {
                if (k != i)
                    others.push_back((which ? readings[k].pm10 : readings[k].pm25) / 10.0);
            }
            std::sort(others.begin(), others.end());
            const std::size_t n = others.size();
            const double median = n % 2 ? others[n / 2] : (others[n / 2 - 1] + others[n / 2]) / 2;
            const double own = (which ? readings[i].pm10 : readings[i].pm25) / 10.0;
            QCOMPARE(round.deviations[i].address, readings[i].address);
            QCOMPARE(round.deviations[i].ug[which], own - median);
        }
    }
}

void SpreadTest::warnsAfterAMinuteOutside_data() {
    QTest::addColumn<int>("highTenths"); // module 3's PM10 while three others read 50.0
    QTest::addColumn<int>("seconds");    // how long it stays there, a round a second
    QTest::addColumn<bool>("warned");
    // The limit for a median of 50.0: 10 + 5 = 15 ug/m3.
    QTest::newRow("just inside, for long") << 650 << 120 << false;
    QTest::newRow("outside, not a minute") << 660 << 59 << false;
    QTest::newRow("outside for a minute") << 660 << 61 << true;
    QTest::newRow("far outside, for long") << 1500 << 120 << true;
}

void SpreadTest::warnsAfterAMinuteOutside() {
    QFETCH(int, highTenths);
    QFETCH(int, seconds);
    QFETCH(bool, warned);
    Spread spread;
    const Clock::time_point start{};
    for (int second = 0; second <= seconds; ++second) {
        spread.add(
            start + std::chrono::seconds(second),
            {{1, 100, 500}, {2, 100, 500}, {3, 100, static_cast<std::uint16_t>(highTenths)}, {4, 100, 500}});
    }
    QCOMPARE(spread.modules().at(3).warning, warned);
    QCOMPARE(spread.modules().at(3).warnings, warned ? 1u : 0u);
    QVERIFY(!spread.modules().at(1).warning);
    // Back inside: the warning ends, and a new minute outside counts again.
    spread.add(start + std::chrono::seconds(seconds + 1),
               {{1, 100, 500}, {2, 100, 500}, {3, 100, 500}, {4, 100, 500}});
    QVERIFY(!spread.modules().at(3).warning);
}

void SpreadTest::modulesKeptApart() {
    record::ModuleRecords records;
    const Clock::time_point opened{};
    records.lineOpened(QStringLiteral("/dev/ttyUSB0"), opened);
    const auto exchange = [](std::uint8_t address, std::uint16_t pm25, std::uint16_t pm10) {
        record::Exchange e;
        e.sent = Clock::time_point{} + std::chrono::minutes(2);
        e.request = QByteArray(1, char(address)) + QByteArray("\x03\x00\x00\x00\x02", 5);
        e.result = record::Result::Ok;
        e.pm25 = pm25;
        e.pm10 = pm10;
        return e;
    };
    record::Exchange a = exchange(1, 100, 200);
    record::Exchange b = exchange(2, 300, 200); // PM2.5 above PM10: this module's check alone
    record::Exchange c = exchange(1, 100, 200);
    records.add(QStringLiteral("/dev/ttyUSB0"), a);
    records.add(QStringLiteral("/dev/ttyUSB0"), b);
    records.add(QStringLiteral("/dev/ttyUSB1"), c); // the same address on another port: another module
    QCOMPARE(records.modules().size(), std::size_t(3));
    const auto& first = records.modules().at({QStringLiteral("/dev/ttyUSB0"), 1});
    const auto& second = records.modules().at({QStringLiteral("/dev/ttyUSB0"), 2});
    QCOMPARE(first.statistics.exchanges(), 1u);
    QCOMPARE(first.checks.state(record::FlagPm25AbovePm10).count, 0u);
    QCOMPARE(second.checks.state(record::FlagPm25AbovePm10).count, 1u);
    QCOMPARE(*second.statistics.figures(record::Statistics::Pm25).last, std::uint16_t(300));
    QCOMPARE(records.modules().at({QStringLiteral("/dev/ttyUSB1"), 1}).statistics.exchanges(), 1u);
}

QTEST_GUILESS_MAIN(SpreadTest)
#include "tst_spread.moc"
