// The schedule of log's polls: slots an interval apart from the first poll, whatever the exchanges
// take, a slot an exchange overran skipped and counted.

#include <QtTest>

#include "cli/schedule.h"

using namespace std::chrono_literals;
using Ms = QList<int>;

class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void pollSlots_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("end");  // ms from the first poll; 0: none
        QTest::addColumn<Ms>("ended"); // when each poll's exchange ended, ms from the first poll
        QTest::addColumn<Ms>("next");  // the next poll's start that the schedule gives
        QTest::addColumn<int>("skipped");
        QTest::newRow("exchanges inside their slots")
            << 100 << 0 << Ms{10, 130, 201} << Ms{100, 200, 300} << 0;
        // Drift would put each poll a little later than the one before; the slots stay put.
        QTest::newRow("polls started late")
            << 100 << 0 << Ms{3, 104, 207, 310} << Ms{100, 200, 300, 400} << 0;
        QTest::newRow("an exchange that ends on the next slot") << 100 << 0 << Ms{100} << Ms{100} << 0;
        QTest::newRow("one slow exchange, no burst after it")
            << 100 << 0 << Ms{150, 210, 310} << Ms{200, 300, 400} << 1;
        QTest::newRow("a long stall") << 100 << 0 << Ms{1050, 1110} << Ms{1100, 1200} << 10;
        QTest::newRow("a stall past the end counts only the slots before it")
            << 100 << 500 << Ms{900} << Ms{500} << 4;
        QTest::newRow("no interval: at once") << 0 << 0 << Ms{7, 9} << Ms{7, 9} << 0;
    }
    void pollSlots() {
        QFETCH(int, interval);
        QFETCH(int, end);
        QFETCH(Ms, ended);
        QFETCH(Ms, next);
        const master::Clock::time_point first{};
        cli::Schedule schedule(std::chrono::milliseconds(interval),
                               end ? std::optional(first + std::chrono::milliseconds(end)) : std::nullopt);
        schedule.start(first);
        Ms given;
        for (const int at : ended) {
            given.append(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              schedule.next(first + std::chrono::milliseconds(at)) - first)
                                              .count()));
        }
        QCOMPARE(given, next);
        QTEST(static_cast<int>(schedule.skipped()), "skipped");
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
