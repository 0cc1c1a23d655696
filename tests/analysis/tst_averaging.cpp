// The means, the metrics and their alignment in time, on hand-worked numbers: the 75 % rule, the
// fit and the errors, the precision between units over the intervals in which all reported, and
// record and reference files that cross a daylight-saving change or use different UTC offsets.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "analysis/comparison.h"
#include "analysis/comparisontext.h"
#include "analysis/recordset.h"
#include "analysis/referencefile.h"

using analysis::Means;
using analysis::Series;

namespace {

constexpr qint64 Minute = 60'000;
constexpr qint64 Hour = 3'600'000;

double Air(qint64 utcMs) { return 30 + 10 * std::sin(double(utcMs) / 3.6e6) + 4 * std::sin(double(utcMs) / 4.1e5); }

void WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A record file with one unit that reads the air of the minute it is in (so that its minute means
// equal a reference of the same air), times written on the zone's clock with their offsets.
QString Record(const QString& port, const QTimeZone& zone, qint64 fromUtc, qint64 toUtc, int spacingS = 10) {
    QString text = QStringLiteral("# VT28C71-DS record\n# port: %1\n"
                                  "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n")
                       .arg(port);
    for (qint64 t = fromUtc; t < toUtc; t += spacingS * 1000LL) {
        const double value = Air(t - t % Minute);
        text += QStringLiteral("%1,0.0,1,%2,%3,ok,,,,\n")
                    .arg(QDateTime::fromMSecsSinceEpoch(t, zone).toString(Qt::ISODateWithMs))
                    .arg(value, 0, 'f', 6)
                    .arg(value, 0, 'f', 6);
    }
    return text;
}

// The reference: a line a minute, its time on the zone's wall clock without an offset.
QString WallClockReference(const QTimeZone& zone, qint64 fromUtc, qint64 toUtc) {
    QString text = QStringLiteral("time,pm2_5\n");
    for (qint64 t = fromUtc; t < toUtc; t += Minute) {
        text += QStringLiteral("%1,%2\n")
                    .arg(QDateTime::fromMSecsSinceEpoch(t, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .arg(Air(t), 0, 'f', 6);
    }
    return text;
}

analysis::Comparison CompareFiles(const QStringList& records, const QString& reference, const QString& zone) {
    auto set = analysis::ReadRecordFiles(records);
    if (auto* error = std::get_if<QString>(&set))
        qWarning() << *error;
    analysis::ReferenceOptions options;
    options.timeZone = zone;
    auto ref = analysis::ReadReferenceFile(reference, options);
    if (auto* error = std::get_if<analysis::ReferenceError>(&ref))
        qWarning() << analysis::ReferenceErrorText(*error);
    analysis::ComparisonInput input;
    input.targets = analysis::DefaultTargets();
    for (analysis::RecordedUnit& unit : std::get<analysis::RecordSet>(set).units)
        input.units.push_back({unit.label, unit.pm25});
    input.reference = {QStringLiteral("ref"), std::get<analysis::ReferenceFile>(ref).series};
    input.intervalsMs = {Minute, Hour};
    input.decidingMs = Hour;
    return analysis::Compare(input);
}

Means MeansOf(std::initializer_list<std::pair<qint64, double>> points) {
    Means means;
    means.intervalMs = Hour;
    for (const auto& [start, value] : points) {
        means.starts.push_back(start * Hour);
        means.means.push_back(value);
    }
    return means;
}

} // namespace

class TestAveraging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The first interval holds `kept` of its readings (the first ones); the second is whole.
    void completeness_data() {
        QTest::addColumn<int>("spacingS");
        QTest::addColumn<int>("intervalS");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("counts");
        QTest::newRow("an hour at 10 s, whole") << 10 << 3600 << 360 << true;
        QTest::newRow("an hour at 10 s, 270 of 360 (75 %)") << 10 << 3600 << 270 << true;
        QTest::newRow("an hour at 10 s, 269 of 360") << 10 << 3600 << 269 << false;
        QTest::newRow("a minute at 10 s, 5 of 6") << 10 << 60 << 5 << true;
        QTest::newRow("a minute at 10 s, 4 of 6 (4.5 needed)") << 10 << 60 << 4 << false;
        QTest::newRow("an hour at 1 min, 45 of 60") << 60 << 3600 << 45 << true;
        QTest::newRow("an hour at 1 min, 44 of 60") << 60 << 3600 << 44 << false;
        QTest::newRow("a minute at 1 min, 1 of 1") << 60 << 60 << 1 << true;
        QTest::newRow("a day at 10 s, 64800 of 86400 / 10") << 10 << 86400 << 6480 << true;
        QTest::newRow("a day at 10 s, 6479") << 10 << 86400 << 6479 << false;
    }
    void completeness() {
        QFETCH(int, spacingS);
        QFETCH(int, intervalS);
        QFETCH(int, kept);
        QFETCH(bool, counts);
        Series series;
        const int perInterval = intervalS / spacingS;
        for (int i = 0; i < kept; ++i)
            series.append(qint64(i) * spacingS * 1000, i);
        for (int i = perInterval; i < 2 * perInterval; ++i)
            series.append(qint64(i) * spacingS * 1000, 1000);
        const Means means = analysis::Average(series, intervalS * 1000LL, 0);
        QCOMPARE(means.expectedCount, double(perInterval));
        QCOMPARE(means.starts.size(), counts ? 2u : 1u);
        QCOMPARE(means.starts.back(), intervalS * 1000LL);
        QCOMPARE(means.means.back(), 1000.0);
        if (counts)
            QCOMPARE(means.means.front(), (kept - 1) / 2.0); // the mean of 0 .. kept-1
    }

    void intervalsStartAtLocalMidnight() {
        Series series;
        // 2026-06-01 20:00 to 2026-06-02 20:00 UTC: at +08:00 the day changes at 16:00 UTC.
        const qint64 from = 1780344000000LL;
        for (qint64 t = from; t < from + 24 * Hour; t += 60'000)
            series.append(t, t < from + 12 * Hour ? 10.0 : 30.0);
        const Means days = analysis::Average(series, analysis::OneDayMs, 8 * Hour);
        // The local day that began at 16:00 UTC before the first reading holds 20 of its 24 hours
        // and counts; the next holds 4.
        QCOMPARE(days.starts.size(), 1u);
        QCOMPARE(days.starts[0], from - 4 * Hour);
        QCOMPARE(days.means[0], (12 * 10.0 + 8 * 30.0) / 20);
    }

    void agreementByHand() {
        analysis::PairedMeans pairs;
        pairs.starts = {0, 1, 2};
        pairs.reference = {10, 20, 30};
        pairs.unit = {12, 21, 33};
        const analysis::Agreement a = analysis::Agree(pairs, 3);
        QCOMPARE(a.pairs, 3);
        QCOMPARE(*a.slope, 1.05);
        QVERIFY(std::abs(*a.intercept - 1.0) < 1e-12);
        QVERIFY(std::abs(*a.r2 - 44100.0 / 44400.0) < 1e-12);
        QVERIFY(std::abs(*a.rmse - std::sqrt(14.0 / 3)) < 1e-12);
        QVERIFY(std::abs(*a.nrmse - std::sqrt(14.0 / 3) / 20 * 100) < 1e-12);
        QCOMPARE(*a.bias, 2.0);

        const analysis::Agreement few = analysis::Agree(pairs, 4);
        QVERIFY(!few.slope && !few.rmse);
        QCOMPARE(analysis::ShortfallText(few.reason), QStringLiteral("3 paired means, 4 needed"));
        pairs.reference = {20, 20, 20};
        const analysis::Agreement flat = analysis::Agree(pairs, 3);
        QVERIFY(!flat.slope && !flat.r2);
        QVERIFY(flat.rmse);
        QCOMPARE(flat.reason.kind, analysis::Shortfall::Kind::ReferenceFlat);
    }

    void precisionOnlyWhereAllReported() {
        // B has no mean in hour 3, C none in hour 4: hours 0 to 2 count, by hand
        //   hour 0: 10 12 11 (mean 11), 1: 12 12 15 (13), 2: 14 16 12 (14)
        //   squares 2 + 6 + 8 = 16 over 3 * 3 - 1 = 8: SD = sqrt(2); mean 114 / 9.
        const Means a = MeansOf({{0, 10}, {1, 12}, {2, 14}, {3, 20}, {4, 30}});
        const Means b = MeansOf({{0, 12}, {1, 12}, {2, 16}, {4, 31}});
        const Means c = MeansOf({{0, 11}, {1, 15}, {2, 12}, {3, 22}});
        const analysis::Precision p = analysis::PrecisionOf({&a, &b, &c}, 3);
        QCOMPARE(p.intervals, 3);
        QVERIFY(std::abs(*p.sd - std::sqrt(2.0)) < 1e-12);
        QVERIFY(std::abs(*p.mean - 114.0 / 9) < 1e-12);
        QVERIFY(std::abs(*p.cv - std::sqrt(2.0) / (114.0 / 9) * 100) < 1e-12);
        const analysis::Precision short_ = analysis::PrecisionOf({&a, &b, &c}, 4);
        QVERIFY(!short_.sd);
        QCOMPARE(analysis::ShortfallText(short_.reason),
                 QStringLiteral("3 intervals in which every unit has a mean, 4 needed"));
        QVERIFY(!analysis::PrecisionOf({&a}, 1).sd);
    }

    // The records on the local clock across a change of offset; the reference on the wall clock
    // without offsets, placed by the zone's rules. Every minute pairs with its own.
    void alignedAcrossDaylightSaving_data() {
        QTest::addColumn<qint64>("fromUtc");
        // Europe/Berlin: forward at 2026-03-29 01:00 UTC, back at 2026-10-25 01:00 UTC.
        QTest::newRow("clocks forward") << 1774738800000LL - 2 * Hour;
        QTest::newRow("clocks back (an hour twice)") << 1792803600000LL - 2 * Hour;
    }
    void alignedAcrossDaylightSaving() {
        QFETCH(qint64, fromUtc);
        const QTimeZone berlin("Europe/Berlin");
        QVERIFY(berlin.isValid());
        const qint64 toUtc = fromUtc + 4 * Hour;
        WriteFile(m_dir.filePath("dst.csv"), Record("COM1 = /dev/ttyUSB0", berlin, fromUtc, toUtc));
        WriteFile(m_dir.filePath("dst-ref.csv"), WallClockReference(berlin, fromUtc, toUtc));
        const analysis::Comparison c =
            CompareFiles({m_dir.filePath("dst.csv")}, m_dir.filePath("dst-ref.csv"), "Europe/Berlin");
        const analysis::UnitComparison& minutes = c.intervals[0].units[0];
        QCOMPARE(minutes.agreement.pairs, 240);
        QVERIFY(*minutes.agreement.rmse < 1e-5);
        QVERIFY(std::abs(*minutes.agreement.slope - 1) < 1e-6);
        QCOMPARE(c.intervals[1].units[0].agreement.pairs, 4);
    }

    // One unit in two files, the second written after the machine's zone changed, against a
    // reference in UTC.
    void alignedAcrossFilesInOtherOffsets() {
        const qint64 from = 1780272000000LL;
        WriteFile(m_dir.filePath("a.csv"), Record("COM1 = /dev/ttyUSB0", QTimeZone(8 * 3600), from, from + 2 * Hour));
        WriteFile(m_dir.filePath("b.csv"),
                  Record("COM3 = /dev/ttyUSB0", QTimeZone(-5 * 3600), from + 2 * Hour, from + 4 * Hour));
        WriteFile(m_dir.filePath("utc-ref.csv"), WallClockReference(QTimeZone(0), from, from + 4 * Hour));
        const analysis::Comparison c =
            CompareFiles({m_dir.filePath("b.csv"), m_dir.filePath("a.csv")}, m_dir.filePath("utc-ref.csv"), "UTC");
        QCOMPARE(c.intervals[0].units.size(), 1u); // one port, one address: one unit
        QCOMPARE(c.intervals[0].units[0].agreement.pairs, 240);
        QVERIFY(*c.intervals[0].units[0].agreement.rmse < 1e-5);
    }

    // A reference whose local times (+02:00) were read as UTC: two hours late. The comparison says so.
    void aWrongZoneIsNamed() {
        const qint64 from = 1780272000000LL;
        WriteFile(m_dir.filePath("zone.csv"), Record("COM1 = /dev/ttyUSB0", QTimeZone(0), from, from + 12 * Hour, 60));
        WriteFile(m_dir.filePath("zone-ref.csv"), WallClockReference(QTimeZone(2 * 3600), from, from + 12 * Hour));
        const analysis::Comparison wrong = CompareFiles({m_dir.filePath("zone.csv")}, m_dir.filePath("zone-ref.csv"), "UTC");
        QStringList said;
        for (const analysis::ComparisonNote& note : wrong.notes)
            said.append(analysis::NoteText(note));
        QVERIFY2(said.join(' ').contains(QStringLiteral("moved by -2 h")), qPrintable(said.join(' ')));
        const analysis::Comparison right =
            CompareFiles({m_dir.filePath("zone.csv")}, m_dir.filePath("zone-ref.csv"), "+02:00");
        QVERIFY(right.notes.empty());
    }

    // A reference with half an hour missing, and a second unit that stops after 90 minutes.
    void gapsAndAUnitThatStops() {
        const qint64 from = 1780272000000LL;
        QString record = Record("COM1 = /dev/ttyUSB0", QTimeZone(0), from, from + 3 * Hour);
        const QString stopping = Record("x", QTimeZone(0), from, from + 90 * Minute);
        record += stopping.mid(stopping.indexOf("reply\n") + 6).replace(",0.0,1,", ",0.0,2,");
        WriteFile(m_dir.filePath("gap.csv"), record);
        QString reference = WallClockReference(QTimeZone(0), from, from + 3 * Hour);
        const QStringList lines = reference.split('\n');
        // Minutes 130 to 159 missing: the third hour holds 30 of 60.
        reference = (lines.mid(0, 131) + lines.mid(161)).join('\n');
        WriteFile(m_dir.filePath("gap-ref.csv"), reference);
        const analysis::Comparison c = CompareFiles({m_dir.filePath("gap.csv")}, m_dir.filePath("gap-ref.csv"), "UTC");
        const analysis::IntervalComparison& minutes = c.intervals[0];
        const analysis::IntervalComparison& hours = c.intervals[1];
        QCOMPARE(minutes.units[0].agreement.pairs, 180 - 30);
        QCOMPARE(minutes.units[1].agreement.pairs, 90);
        QCOMPARE(hours.units[0].agreement.pairs, 2);
        QCOMPARE(hours.units[1].agreement.pairs, 1); // its second hour holds 30 minutes of 60
        QCOMPARE(analysis::ShortfallText(hours.units[0].agreement.reason),
                 QStringLiteral("2 paired means, 3 needed (3 counted 1 h means of the unit, 2 of the reference)"));
        QCOMPARE(minutes.precision.intervals, 90);
        QCOMPARE(hours.precision.intervals, 1);
        QVERIFY(!c.passed); // too few hourly pairs: "—" decides
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestAveraging)
#include "tst_averaging.moc"
