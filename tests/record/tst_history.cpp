// The history kept in memory: compact samples, whole rows for the latest, extents per span, export.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <random>

#include "record/historyexport.h"

using namespace std::chrono_literals;
using record::Clock;
using record::Exchange;
using record::History;
using record::Result;

namespace {

const Clock::time_point Origin = Clock::time_point(1000h);
const QByteArray Poll = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");

Exchange Reading(std::size_t i, std::uint16_t pm25, std::uint16_t pm10) {
    Exchange e;
    e.sent = Origin + std::chrono::milliseconds(50 * i);
    e.request = Poll;
    e.reply = QByteArray::fromHex("01 03 04 00 7B 01 C8 8A 2C");
    e.result = Result::Ok;
    e.pm25 = pm25;
    e.pm10 = pm10;
    e.roundTrip = 12345us;
    return e;
}

Exchange Silence(std::size_t i) {
    Exchange e;
    e.sent = Origin + std::chrono::milliseconds(50 * i);
    e.request = Poll;
    e.result = Result::NoReply;
    e.flags = record::FlagWarmUp;
    return e;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // A run past 49.7 days, where a 32-bit count of milliseconds wraps: every time, search, gap and
    // failure count stays right, and an export writes the times as they were.
    void longRun() {
        History history(Origin);
        const std::chrono::milliseconds at[] = {1s, 24h * 49, 24h * 49 + 17h, 24h * 50, 24h * 60, 24h * 60 + 50ms};
        for (std::size_t i = 0; i < std::size(at); ++i) {
            Exchange e = i == 2 ? Silence(0) : Reading(0, std::uint16_t(100 + i), 200);
            e.sent = Origin + at[i];
            history.add(e);
        }
        for (std::size_t i = 0; i < std::size(at); ++i)
            QCOMPARE(history.timeOf(i), Origin + at[i]);
        QCOMPARE(history.lowerBound(Origin + 24h * 50), 3u);
        QCOMPARE(history.lowerBound(Origin + 24h * 55), 4u);
        QCOMPARE(history.lowerBound(Origin + 24h * 61), std::size(at));
        QCOMPARE(history.failures(0, history.size()), 1u);
        // No readings for days: gaps, ending at the readings after them (the day between 49 and 50
        // is none: the polls came 17 hours apart before it).
        QCOMPARE(history.gaps().size(), 2u);
        QCOMPARE(history.gaps().front().toMs, std::uint64_t(std::chrono::milliseconds(24h * 49).count()));
        QCOMPARE(history.gaps().back().toMs, std::uint64_t(std::chrono::milliseconds(24h * 60).count()));

        QTemporaryDir dir;
        record::RecordHeader header;
        header.started = QDateTime(QDate(2026, 12, 31), QTime(16, 0), Qt::OffsetFromUTC, 8 * 3600);
        header.startedAt = Origin;
        record::HistoryExport exported(history, header);
        QVERIFY(exported.open(dir.filePath("long.csv")));
        while (exported.step()) {
        }
        QFile file(dir.filePath("long.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // 60 days after the start, in local time.
        std::string sixtyDays;
        record::LocalTimeText().appendIso(sixtyDays, header.started.toMSecsSinceEpoch() + 5'184'000'000);
        QVERIFY2(lines.at(7 + 4).startsWith(QByteArray::fromStdString(sixtyDays) + ",5184000.000,1,10.4,20.0,ok,"),
                 lines.at(7 + 4).constData());
        QVERIFY2(lines.at(7 + 5).contains(",5184000.050,1,10.5,20.0,ok,"), lines.at(7 + 5).constData());
    }

    // Four modules on a bus, asked 5 ms apart, a round every 10 s: the rounds are no gaps in the
    // line's history (its readings come 10 s apart as each module's do), a stop of a minute is one.
    // The first round to the second is one too, as for one module polled every 10 s: before it no
    // interval is known, and MinGap judges.
    void busRoundsAreNoGaps() {
        History history(Origin);
        auto round = [&history](std::chrono::milliseconds at) {
            for (std::uint8_t address = 1; address <= 4; ++address) {
                Exchange e = Reading(0, 100, 200);
                e.sent = Origin + at + std::chrono::milliseconds(5 * address);
                e.request[0] = char(address);
                e.reply[0] = char(address);
                history.add(e);
            }
        };
        for (int i = 0; i < 10; ++i)
            round(10s * i);
        QCOMPARE(history.gaps().size(), 1u);
        QCOMPARE(history.gaps().front().toMs, std::uint64_t(std::chrono::milliseconds(10s + 5ms).count()));
        round(10s * 9 + 60s);
        QCOMPARE(history.gaps().size(), 2u);
        QCOMPARE(history.gaps().back().toMs, std::uint64_t(std::chrono::milliseconds(10s * 9 + 60s + 5ms).count()));
    }

    // Three days at 1 s with failures and a stop of two hours: each tier's buckets hold the lowest,
    // highest and summed readings and the failures of their interval, the stop leaves its buckets empty
    // and stays a gap, and the samples kept are the last hour's and the latest whole rows, no more.
    void tiers() {
        History history(Origin);
        struct Fed {
            std::uint64_t ms;
            int pm25; // -1: no reply
        };
        std::vector<Fed> fed;
        std::mt19937 random(11);
        const std::uint64_t day = 86'400'000, stopFrom = day + 7'200'000, stopTo = stopFrom + 7'200'000;
        for (std::uint64_t ms = 500; ms < 3 * day; ms += 1000) {
            if (ms >= stopFrom && ms < stopTo)
                continue;
            Exchange e = fed.size() % 50 == 49 ? Silence(0) : Reading(0, std::uint16_t(random() % 9000), 9999);
            e.sent = Origin + std::chrono::milliseconds(ms);
            history.add(e);
            fed.push_back({ms, e.pm25 ? int(*e.pm25) : -1});
        }
        QCOMPARE(history.size(), fed.size());
        QVERIFY(history.firstSample() > 0);
        QVERIFY(history.size() - history.firstSample() >= History::FullRows);
        QVERIFY(history.size() - history.firstSample() <= History::FullRows + 2 * 65536);
        QVERIFY(history.sample(history.firstSample()).ms() + 3'600'000 < fed.back().ms);
        QCOMPARE(history.lowerBound(Origin), history.firstSample());
        QCOMPARE(history.timeOf(history.size() - 1), Origin + std::chrono::milliseconds(fed.back().ms));
        QCOMPARE(history.gaps().size(), 1u);
        QCOMPARE(history.gaps().front().toMs, stopTo + 500);

        for (std::size_t t = 0; t < History::TierShapes.size(); ++t) {
            const record::HistoryTier& tier = history.tier(t);
            const std::uint64_t interval = tier.intervalMs();
            QCOMPARE(interval, std::uint64_t(History::TierShapes[t].interval.count()));
            QCOMPARE(tier.end(), fed.back().ms / interval + 1);
            QCOMPARE(tier.end() - tier.first(),
                     std::min<std::uint64_t>(History::TierShapes[t].capacity, tier.end() - fed.front().ms / interval));
            std::map<std::uint64_t, History::Bucket> expected;
            for (const Fed& f : fed) {
                History::Bucket& b = expected[f.ms / interval];
                if (f.pm25 < 0) {
                    ++b.failures;
                    continue;
                }
                b.readings[0].include(std::uint16_t(f.pm25));
                b.sums[0] += std::uint64_t(f.pm25);
                ++b.readingCount;
            }
            for (std::uint64_t n = tier.first(); n < tier.end(); ++n) {
                const History::Bucket& shown = tier.bucket(n);
                const History::Bucket& want = expected[n];
                const QString where = QStringLiteral("tier %1 bucket %2").arg(t).arg(n);
                QVERIFY2(shown.readingCount == want.readingCount && shown.failures == want.failures &&
                             shown.sums[0] == want.sums[0] && shown.readings[0].min == want.readings[0].min &&
                             shown.readings[0].max == want.readings[0].max,
                         qPrintable(where));
                if (!want.empty())
                    QCOMPARE(shown.mean(1), 999.9 * 10);
                // The stop: nothing in the buckets that lie wholly inside it.
                if (n * interval >= stopFrom + 1000 && (n + 1) * interval <= stopTo)
                    QVERIFY2(shown.empty() && shown.failures == 0, qPrintable(where));
            }
        }
    }

    // Extents over spans that start and end inside blocks and superblocks, with gaps without readings,
    // against a walk over every sample.
    void extents() {
        History history(Origin);
        std::mt19937 random(7);
        const std::size_t n = 3 * 4096 + 1000;
        std::vector<int> pm25(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (random() % 5 == 0 || (i >= 4000 && i < 4300)) {
                history.add(Silence(i));
                continue;
            }
            pm25[i] = int(random() % 60000);
            history.add(Reading(i, std::uint16_t(pm25[i]), 7));
        }
        QCOMPARE(history.size(), n);
        for (int trial = 0; trial < 2000; ++trial) {
            std::size_t from = random() % n;
            std::size_t to = random() % (n + 1);
            if (from > to)
                std::swap(from, to);
            if (trial < 3)
                std::tie(from, to) = std::array<std::pair<std::size_t, std::size_t>, 3>{
                    {{0, n}, {4000, 4300}, {4096, 8192}}}[trial];
            int low = 0x10000, high = -1;
            for (std::size_t i = from; i < to; ++i) {
                if (pm25[i] >= 0) {
                    low = std::min(low, pm25[i]);
                    high = std::max(high, pm25[i]);
                }
            }
            const History::Extent extent = history.extent(0, from, to);
            if (high < 0) {
                QVERIFY2(extent.empty(), qPrintable(QStringLiteral("%1..%2").arg(from).arg(to)));
            } else {
                QCOMPARE(int(extent.min), low);
                QCOMPARE(int(extent.max), high);
            }
        }
        QCOMPARE(int(history.extent(1, 0, n).max), 7);
    }

    void lookUp() {
        History history(Origin);
        for (std::size_t i = 0; i < History::FullRows + 10; ++i)
            history.add(i % 2 ? Reading(i, 100, 200) : Silence(i));
        QCOMPARE(history.lowerBound(Origin - 1s), 0u);
        QCOMPARE(history.lowerBound(Origin + 50ms), 1u);
        QCOMPARE(history.lowerBound(Origin + 51ms), 2u);
        QCOMPARE(history.lowerBound(Origin + 49ms + 999us), 1u);
        QCOMPARE(history.lowerBound(Origin + 50ms + 1us), 2u);
        QCOMPARE(history.lowerBound(Origin + 100h), history.size());
        // The oldest rows have lost their bytes, and only those.
        QVERIFY(!history.full(9));
        QVERIFY(history.full(10));
        QCOMPARE(history.full(11)->reply.size(), 9);
        const Exchange old = history.exchange(1);
        QVERIFY(old.request.isEmpty() && old.reply.isEmpty());
        QCOMPARE(old.address(), std::optional<std::uint8_t>(1));
        QCOMPARE(old.result, Result::Ok);
        QCOMPARE(*old.pm10, 200);
        QCOMPARE(*old.roundTrip, 12300us);
        QCOMPARE(old.sent, Origin + 50ms);
        QCOMPARE(history.exchange(0).flags, std::uint8_t(record::FlagWarmUp));
        QVERIFY(!history.exchange(0).roundTrip);
    }

    // The export writes the exchanges kept whole, in slices, and a '#' line says the older ones are
    // left out.
    void exportKept() {
        History history(Origin);
        const std::size_t n = History::FullRows + 3;
        for (std::size_t i = 0; i < n; ++i)
            history.add(Reading(i, 123, 456));
        record::RecordHeader header;
        header.started = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        header.startedAt = Origin;
        QTemporaryDir dir;
        record::HistoryExport exporter(history, header);
        QVERIFY(exporter.open(dir.filePath("export.csv")));
        int slices = 0;
        while (exporter.step(10'000))
            ++slices;
        QVERIFY(!exporter.failed());
        QCOMPARE(slices, 4);
        QCOMPARE(exporter.written(), History::FullRows);
        QCOMPARE(exporter.leftOut(), 3u);
        QFile file(dir.filePath("export.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The header, the '#' line, one per exchange kept, the last LF.
        QCOMPARE(lines.size(), 7 + 1 + qsizetype(History::FullRows) + 1);
        QVERIFY2(lines[7].startsWith("# ") && lines[7].contains(":00.150") &&
                     lines[7].endsWith(" export: the latest 50000 exchanges whole; the 3 before them are kept "
                                       "only as the trend's and the statistics' aggregates"),
                 lines[7].constData());
        QVERIFY2(lines[8].contains(",0.150,1,12.3,45.6,ok,12.3,,01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C"),
                 lines[8].constData());
        QVERIFY(lines.last().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestHistory)
#include "tst_history.moc"
