// A unit's test judged by the plan: each criterion met and missed, a test cut short never passing,
// the reference's tolerance at its edges, and the batch's median with too few modules.

#include <QtTest>

#include "analysis/testverdict.h"

namespace {

using analysis::UnitRun;

// A unit that answered every poll of a ten-second test with readings that move a little.
UnitRun GoodRun(int readings = 10, double pm25 = 50, double pm10 = 80) {
    UnitRun run;
    run.startUtcMs = 1'000'000;
    // Readings are one second apart, so ten of them span 1'000'000 to 1'010'000 ms.
    run.endUtcMs = run.startUtcMs + readings * 1000;
    // With 0 readings the requests are 0 as well; a test that wants a silent unit must set them
    // itself.
    run.requests = readings;
    run.answered = readings;
    for (int i = 0; i < readings; ++i) {
        // Alternating -0.1 and +0.1 keeps the run from looking frozen, while an even number of
        // readings still averages to the value asked for. PM10 takes the same step, so the gap
        // between the two stays constant.
        const double step = (i % 2) ? 0.1 : -0.1;
        run.readings.push_back({run.startUtcMs + i * 1000, pm25 + step, pm10 + step});
    }
    return run;
}

analysis::TestPlan WithReference() {
    analysis::TestPlan plan = analysis::BuiltInPlan();
    // The default criterion allows 10 ug/m3 plus 10 % of the reference; referenceLimits works out
    // its edges.
    plan.reference = analysis::ReferenceCriterion{};
    return plan;
}

analysis::ReferenceMeans Means(std::optional<double> pm25, std::optional<double> pm10, const char* source,
                               const QString& missing) {
    analysis::ReferenceMeans means;
    means.pm25 = pm25;
    means.pm10 = pm10;
    means.source = QString::fromLatin1(source);
    means.missing = missing;
    return means;
}

} // namespace

// QFETCH passes the columns through QVariant, which needs these types known to the meta-type
// system.
Q_DECLARE_METATYPE(analysis::UnitRun)
Q_DECLARE_METATYPE(analysis::TestPlan)
Q_DECLARE_METATYPE(std::optional<analysis::ReferenceMeans>)

class TestTestVerdict : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void referenceLimits();
    void median_data();
    void median();
};

void TestTestVerdict::judge_data() {
    QTest::addColumn<analysis::TestPlan>("plan");
    QTest::addColumn<UnitRun>("run");
    QTest::addColumn<std::optional<analysis::ReferenceMeans>>("reference");
    QTest::addColumn<QString>("outcome");
    // The names expected from failed(), in its order; for a test cut short the cause comes first.
    QTest::addColumn<QStringList>("failed");

    const analysis::TestPlan builtIn = analysis::BuiltInPlan();
    const std::optional<analysis::ReferenceMeans> none;
    QTest::newRow("all met") << builtIn << GoodRun() << none << "PASS" << QStringList{};
    UnitRun missed = GoodRun();
    // 10 answers to 11 requests is 90.9 %: below the built-in 100 %, but enough for the lenient
    // plan's 90 %.
    missed.requests = 11;
    QTest::newRow("one poll unanswered") << builtIn << missed << none << "FAIL" << QStringList{"reply_rate"};
    analysis::TestPlan lenient = builtIn;
    lenient.minReplyRatePercent = 90;
    QTest::newRow("within a lenient rate") << lenient << missed << none << "PASS" << QStringList{};
    UnitRun silent = GoodRun(0);
    // Ten requests and no answer give a rate of 0 %. Only the reply rate fails: a unit without
    // readings is not called frozen.
    silent.requests = 10;
    QTest::newRow("silent") << builtIn << silent << none << "FAIL" << QStringList{"reply_rate"};
    UnitRun crc = GoodRun();
    crc.crcErrors = 1;
    QTest::newRow("a CRC error") << builtIn << crc << none << "FAIL" << QStringList{"crc_errors"};
    UnitRun above = GoodRun();
    // Only the counters are set and the readings stay at about 50 and 80, so these criteria go by
    // the counts.
    above.pm25AbovePm10 = 2;
    above.range = 1;
    QTest::newRow("pm25>pm10 and range") << builtIn << above << none << "FAIL" << QStringList{"pm25>pm10", "range"};
    analysis::TestPlan noNever = builtIn;
    noNever.pm25AbovePm10Never = false;
    noNever.rangeNever = false;
    QTest::newRow("checks the plan leaves out") << noNever << above << none << "PASS" << QStringList{};
    UnitRun flagged = GoodRun();
    // The readings still move here; the count alone is enough to fail the unit.
    flagged.frozen = 5;
    QTest::newRow("the frozen check fired") << builtIn << flagged << none << "FAIL" << QStringList{"frozen"};
    UnitRun still = GoodRun();
    // The opposite case: the frozen count stays 0 but all ten readings are equal, so the verdict
    // has to look at the readings too.
    for (record::TestReading& reading : still.readings) {
        reading.pm25 = 12.3;
        reading.pm10 = 45.6;
    }
    QTest::newRow("a short test that never changed") << builtIn << still << none << "FAIL" << QStringList{"frozen"};
    UnitRun lost = GoodRun();
    // The run is otherwise a good one, so this shows that an abort overrides criteria that are all
    // met.
    lost.aborted = record::AbortCause::LineLost;
    QTest::newRow("cut short, criteria met") << builtIn << lost << none << "ABORTED" << QStringList{"line-lost"};
    // Starts from the silent run, so the missed reply rate must be listed beside the cause while
    // the outcome stays ABORTED.
    UnitRun full = silent;
    full.aborted = record::AbortCause::WriteFailed;
    QTest::newRow("cut short, criteria missed")
        << builtIn << full << none << "ABORTED" << QStringList{"write-failed", "reply_rate"};

    const analysis::TestPlan reference = WithReference();
    // The limits are 52 ± 15.2, or 36.8 to 67.2, and 85 ± 18.5, or 66.5 to 103.5; the run's means
    // of 50 and 80 lie inside.
    QTest::newRow("near the reference")
        << reference << GoodRun() << std::optional(Means(52.0, 85.0, "file", {})) << "PASS"
        << QStringList{};
    // 66 is just above 50 + 15 = 65, and 105 is above 80 + 18 = 98, so both fail.
    QTest::newRow("30 % high")
        << reference << GoodRun(10, 66, 105) << std::optional(Means(50.0, 80.0, "file", {}))
        << "FAIL" << QStringList{"reference_pm2_5", "reference_pm10"};
    // A plan that asks for a reference fails a unit when there is none; the criteria are not
    // skipped.
    QTest::newRow("no reference to be had")
        << reference << GoodRun() << std::optional(Means({}, {}, "median", "too few")) << "FAIL"
        << QStringList{"reference_pm2_5", "reference_pm10"};
    // The two quantities are judged separately: PM10 is met at 80 against 80, and only PM2.5
    // fails.
    QTest::newRow("only PM10 in the file")
        << reference << GoodRun() << std::optional(Means({}, 80.0, "file", "no PM2.5"))
        << "FAIL" << QStringList{"reference_pm2_5"};
    QTest::newRow("no readings against a reference")
        << reference << silent << std::optional(Means(50.0, 80.0, "file", {})) << "FAIL"
        << QStringList{"reply_rate", "reference_pm2_5", "reference_pm10"};
}

void TestTestVerdict::judge() {
    QFETCH(analysis::TestPlan, plan);
    QFETCH(UnitRun, run);
    QFETCH(std::optional<analysis::ReferenceMeans>, reference);
    QFETCH(QString, outcome);
    QFETCH(QStringList, failed);
    const analysis::TestVerdict verdict = analysis::JudgeTest(plan, run, reference);
    QCOMPARE(analysis::OutcomeName(verdict.outcome), outcome);
    // Compares whole lists, so an extra name or a different order fails as well.
    QCOMPARE(verdict.failed(), failed);
    for (const analysis::CriterionResult& criterion : verdict.criteria) {
        // A criterion that could not be computed is never met, and says why.
        if (!criterion.measured || (criterion.name.startsWith(u"reference") && !criterion.reference)) {
            QVERIFY2(!criterion.met && !criterion.why.isEmpty(), qPrintable(criterion.name));
        }
    }
}

void TestTestVerdict::referenceLimits() {
    // ±(10 ug/m3 + 10 %) of 50 is 35..65: the edges pass, a step beyond them fails.
    const analysis::TestPlan plan = WithReference();
    const analysis::ReferenceMeans reference{50.0, 50.0, "file", {}};
    for (const auto& [mean, met] : {std::pair{65.0, true}, std::pair{35.0, true}, std::pair{65.1, false},
                                    std::pair{34.9, false}}) {
        UnitRun run = GoodRun();
        for (record::TestReading& reading : run.readings) {
            // With the same value in each reading, the run's mean is exactly the edge under test.
            reading.pm25 = mean;
            reading.pm10 = 50;
        }
        run.readings.back().pm10 = 50.5; // not frozen
        const analysis::TestVerdict verdict = analysis::JudgeTest(plan, run, reference);
        // The reference criteria stand at the end, PM2.5 before PM10; the name is compared next in
        // case that order changes.
        const analysis::CriterionResult& pm25 = verdict.criteria.at(verdict.criteria.size() - 2);
        QCOMPARE(pm25.name, QStringLiteral("reference_pm2_5"));
        QCOMPARE(pm25.met, met);
        QCOMPARE(*pm25.low, 35.0);
        QCOMPARE(*pm25.high, 65.0);
    }
}

void TestTestVerdict::median_data() {
    QTest::addColumn<QList<double>>("pm25Means"); // NaN: a unit without readings
    QTest::addColumn<std::optional<double>>("median");
    QTest::newRow("odd") << QList<double>{30, 10, 20} << std::optional(20.0);
    // Sorted, the values are 10, 20, 30, 40, and the median is the mean of the middle two, (20 +
    // 30) / 2.
    QTest::newRow("even") << QList<double>{40, 10, 30, 20} << std::optional(25.0);
    // The unit without readings is dropped, not counted as 0, which leaves 10, 20, 30.
    QTest::newRow("a silent one left out") << QList<double>{10, qQNaN(), 30, 20} << std::optional(20.0);
    // The mean would be 29.2, pulled up by the one high unit; the median stays at 12.
    QTest::newRow("one high does not move it") << QList<double>{10, 11, 12, 13, 100} << std::optional(12.0);
    // Three units, but only two with readings: the minimum of 3 counts those that have a mean.
    QTest::newRow("too few with readings") << QList<double>{10, qQNaN(), 20} << std::optional<double>();
    QTest::newRow("none") << QList<double>{} << std::optional<double>();
}

void TestTestVerdict::median() {
    QFETCH(QList<double>, pm25Means);
    QFETCH(std::optional<double>, median);
    std::vector<UnitRun> runs;
    for (const double mean : pm25Means) {
        // Two readings, at mean - 0.1 and mean + 0.1, average to the mean asked for; PM10 is set
        // to twice that.
        runs.push_back(qIsNaN(mean) ? GoodRun(0) : GoodRun(2, mean, mean * 2));
    }
    // Pointers are taken only once runs is complete, because a push_back may move its elements and
    // leave earlier pointers dangling.
    QList<const UnitRun*> units;
    for (const UnitRun& run : runs) {
        units.append(&run);
    }
    const analysis::ReferenceMeans means = analysis::MedianReference(units);
    QCOMPARE(means.pm25, median);
    QCOMPARE(means.pm10.has_value(), median.has_value());
    if (median) {
        // Doubling keeps the order of the units, so the PM10 median must be twice that of PM2.5.
        QCOMPARE(*means.pm10, *median * 2);
    } else {
        QVERIFY(means.missing.contains(u"at least 3"));
    }
}

QTEST_GUILESS_MAIN(TestTestVerdict)
#include "tst_testverdict.moc"
