// Figures over a run: counts, reply rate, round trips, readings and their means.
#include <QTest>

#include "record/statistics.h"

using namespace std::chrono_literals;
using record::Clock;
using record::Exchange;
using record::Result;
using record::Statistics;

namespace {

const Clock::time_point Origin = Clock::time_point(1000h);

Exchange Answer(Clock::duration after, std::uint16_t pm25, std::uint16_t pm10, std::uint8_t flags = 0) {
    Exchange e;
    e.sent = Origin + after;
    e.request = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");
    e.result = Result::Ok;
    e.pm25 = pm25;
    e.pm10 = pm10;
    e.roundTrip = 20ms;
    e.flags = flags;
    return e;
}

Exchange Failed(Clock::duration after, Result result, std::uint8_t code = 0) {
    Exchange e;
    e.sent = Origin + after;
    e.request = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");
    e.result = result;
    e.exceptionCode = code;
    return e;
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void counts() {
        Statistics stats;
        QVERIFY(!stats.replyRate());
        stats.add(Answer(0s, 10, 20));
        stats.add(Failed(1s, Result::NoReply));
        stats.add(Failed(2s, Result::Exception, 2));
        stats.add(Failed(3s, Result::CrcError));
        Exchange noise = Failed(4s, Result::Noise);
        noise.request.clear();
        stats.add(noise);
        QCOMPARE(stats.exchanges(), 5u);
        QCOMPARE(stats.requests(), 4u);
        QCOMPARE(stats.count(Result::NoReply), 1u);
        QCOMPARE(stats.count(Result::Exception), 1u);
        QCOMPARE(stats.exceptions(2), 1u);
        QCOMPARE(stats.exceptions(3), 0u);
        // ok and the exception are whole, correct replies; noise with no request is no request.
        QCOMPARE(*stats.replyRate(), 0.5);
    }

    // The median and p99 within the histogram's 1.1 % buckets.
    void roundTrips() {
        Statistics stats;
        QVERIFY(!stats.roundTripMedianMs());
        for (int i = 1; i <= 1000; ++i) {
            Exchange e = Answer(std::chrono::seconds(i), 10, 20);
            e.roundTrip = std::chrono::microseconds(i * 100); // 0.1 ms .. 100 ms
            stats.add(e);
        }
        // A no-reply has no round trip, and a CRC error's bytes were no reply.
        Exchange bad = Failed(2000s, Result::CrcError);
        bad.roundTrip = 10s;
        stats.add(bad);
        QVERIFY(qAbs(*stats.roundTripMedianMs() - 50.0) < 50.0 * 0.012);
        QVERIFY(qAbs(*stats.roundTripP99Ms() - 99.0) < 99.0 * 0.012);
    }

    void readings() {
        Statistics stats;
        stats.add(Answer(0s, 500, 900, record::FlagWarmUp)); // kept, but out of the means
        stats.add(Answer(1s, 100, 200));
        stats.add(Failed(2s, Result::NoReply));
        stats.add(Answer(3s, 300, 400));
        const auto& pm25 = stats.figures(Statistics::Pm25);
        QCOMPARE(*pm25.last, 300);
        QCOMPARE(*pm25.min, 100);
        QCOMPARE(*pm25.max, 500);
        QCOMPARE(*pm25.mean, 200.0);
        QCOMPARE(*stats.figures(Statistics::Pm10).mean, 300.0);
        QCOMPARE(*stats.figures(Statistics::Pm10).max, 900);
    }

    // The last minute, quarter hour and hour: incomplete until the run spans them, the oldest
    // readings leaving as time goes on.
    void slidingMeans() {
        Statistics stats;
        QVERIFY(!stats.slidingMean(Statistics::Pm25, 0));
        // 10 for the first 30 minutes, then 40, one reading a second.
        for (int s = 0; s <= 3600; ++s)
            stats.add(Answer(std::chrono::seconds(s), s < 1800 ? 10 : 40, 50));
        auto minute = *stats.slidingMean(Statistics::Pm25, 0);
        auto quarter = *stats.slidingMean(Statistics::Pm25, 1);
        auto hour = *stats.slidingMean(Statistics::Pm25, 2);
        QCOMPARE(minute.value, 40.0);
        QCOMPARE(quarter.value, 40.0);
        QVERIFY(minute.complete && quarter.complete && hour.complete);
        // The hour holds 3600 readings (1..3600): 1799 of 10, 1801 of 40.
        QCOMPARE(hour.value, (1799 * 10.0 + 1801 * 40.0) / 3600);

        Statistics young;
        for (int s = 0; s <= 120; ++s)
            young.add(Answer(std::chrono::seconds(s), 10, 50));
        QVERIFY(young.slidingMean(Statistics::Pm10, 0)->complete);
        QVERIFY(!young.slidingMean(Statistics::Pm10, 1)->complete);
        QCOMPARE(young.slidingMean(Statistics::Pm10, 1)->value, 50.0);
        // Silence: the readings age out of the minute, and the minute has none.
        young.add(Failed(300s, Result::NoReply));
        QVERIFY(!young.slidingMean(Statistics::Pm10, 0));
        QVERIFY(young.slidingMean(Statistics::Pm10, 1));
    }
};

QTEST_APPLESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
