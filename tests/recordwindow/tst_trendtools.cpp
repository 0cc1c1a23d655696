// The trend's zoom and markers, the export of the range between the markers, the reference's line
// and the comparison view, offscreen, on histories and files made here.
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "analysis/comparisontext.h"
#include "analysis/filecomparison.h"
#include "app/translations.h"
#include "record/historyexport.h"
#include "record/recordreader.h"
#include "record/session.h"
#include "recordwindow/comparisonview.h"
#include "recordwindow/comparisonwords.h"
#include "recordwindow/liverangesource.h"
#include "recordwindow/markerpanel.h"
#include "recordwindow/referencetools.h"
#include "recordwindow/trendmarkers.h"
#include "recordwindow/trendview.h"
#include "tests/support/modbusreference.h"

using namespace std::chrono_literals;
using record::Clock;

namespace {

const QByteArray Poll = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");
constexpr qint64 OriginMs = 1'798'700'000'000; // the wall clock at the history's start

// A reading fed in: its time in ms since the history's start, tenths of PM2.5 (PM10 is 100 more).
struct Fed {
    std::int64_t ms;
    int pm25;
};

// A run polled every stepMs for length, readings drifting, every seventh poll unanswered.
std::vector<Fed> Feed(record::History& history, std::int64_t lengthMs, std::int64_t stepMs) {
    std::vector<Fed> fed;
    std::uint64_t state = 7;
    int pm25 = 300;
    for (std::int64_t ms = 1000, n = 0; ms < lengthMs; ms += stepMs, ++n) {
        record::Exchange exchange;
        exchange.sent = history.start() + std::chrono::milliseconds(ms);
        exchange.request = Poll;
        if (n % 7 == 3) {
            exchange.result = record::Result::NoReply;
        } else {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            pm25 = std::clamp(pm25 + int((state >> 33) % 41) - 20, 50, 900);
            exchange.result = record::Result::Ok;
            exchange.roundTrip = 5ms;
            exchange.pm25 = std::uint16_t(pm25);
            exchange.pm10 = std::uint16_t(pm25 + 100);
            fed.push_back({ms, pm25});
        }
        history.add(exchange);
    }
    return fed;
}

// The figures worked out from every reading fed in.
recordwindow::MarkedReading BruteForce(const std::vector<Fed>& fed, int which, std::int64_t a,
                                       std::int64_t b) {
    recordwindow::MarkedReading r;
    const int offset = which == 0 ? 0 : 100;
    double sum = 0;
    for (int m = 0; m < 2; ++m) {
        const std::int64_t at = m == 0 ? a : b;
        for (const Fed& f : fed) {
            if (f.ms <= at)
                r.at[m] = (f.pm25 + offset) / 10.0;
        }
    }
    const std::int64_t from = std::min(a, b), to = std::max(a, b);
    int low = 1 << 20, high = -1;
    for (const Fed& f : fed) {
        if (f.ms < from || f.ms > to)
            continue;
        ++r.count;
        sum += f.pm25 + offset;
        low = std::min(low, f.pm25 + offset);
        high = std::max(high, f.pm25 + offset);
    }
    if (r.count > 0) {
        r.min = low / 10.0;
        r.max = high / 10.0;
        r.mean = sum / double(r.count) / 10.0;
    }
    return r;
}

// 2026-06-01 00:00 UTC, and the files' clock at +08:00.
constexpr qint64 FilesStart = 1'780'272'000'000;
constexpr int FilesOffsetMinutes = 480;

QString Iso(qint64 utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, FilesOffsetMinutes * 60)
        .toString(Qt::ISODateWithMs);
}

double Air(double s) {
    return 20 + 10 * std::sin(s / 3600.0) + 5 * std::sin(s / 700.0);
}

// A record file of two modules polled every 30 s for hours: one reads 1.1 × the air + 1, the other
// 0.8 × the air − 2 with a ripple of its own, and the second stops for an hour in the middle.
void WriteRecord(const QString& path, int hours) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString text =
        QStringLiteral("# VT28C71-DS record\n# program: vt28c71 0.2.0\n# port: COM1 = /dev/ttyUSB0\n"
                       "# line: 9600 8N1\n# started: %1\n# modules: 1-2\n"
                       "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n")
            .arg(Iso(FilesStart));
    for (int i = 0; i < hours * 120; ++i) {
        const double s = i * 30.0;
        for (int address : {1, 2}) {
            if (address == 2 && s > hours * 1800.0 && s < hours * 1800.0 + 3600)
                continue;
            const double v = address == 1 ? 1.1 * Air(s) + 1 : 0.8 * Air(s) - 2 + 3 * std::sin(s / 97.0);
            text += QStringLiteral("%1,%2,%3,%4,%5,ok,20.0,,,\n")
                        .arg(Iso(FilesStart + qint64(s * 1000)))
                        .arg(s, 0, 'f', 3)
                        .arg(address)
                        .arg(std::max(0.0, v), 0, 'f', 1)
                        .arg(std::max(0.0, v) * 1.5, 0, 'f', 1);
        }
    }
    file.write(text.toUtf8());
}

// The reference instrument: one line a minute of the air.
void WriteReference(const QString& path, int hours, const QString& column = QStringLiteral("pm2_5")) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("time,%1\n").arg(column);
    for (int m = 0; m < hours * 60; ++m)
        text +=
            QStringLiteral("%1,%2\n").arg(Iso(FilesStart + m * 60'000LL)).arg(Air(m * 60.0 + 30), 0, 'f', 4);
    file.write(text.toUtf8());
}

QString Number(const QJsonValue& value, int decimals) {
    return value.isNull() ? QStringLiteral("—") : QString::number(value.toDouble(), 'f', decimals);
}

} // namespace

class TestTrendTools : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<record::History> m_history;
    std::unique_ptr<recordwindow::TrendView> m_trend;

    void makeTrend(const record::History& history, std::function<qint64(Clock::time_point)> wall) {
        m_trend = std::make_unique<recordwindow::TrendView>(history, std::move(wall));
        m_trend->resize(900, 420);
        m_trend->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_trend.get()));
        m_trend->setSpan(0s);
    }
    void makeHistoryTrend() {
        m_history = std::make_unique<record::History>(Clock::now());
        const Clock::time_point start = m_history->start();
        makeTrend(*m_history, [start](Clock::time_point at) {
            return OriginMs + std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
        });
    }
    // A point of the plot, as shares of its width and height from its top left corner.
    QPoint plotPoint(double x, double y) const {
        const QRectF plot = m_trend->chart()->plotArea();
        return m_trend->mapFromScene(QPointF(plot.left() + x * plot.width(), plot.top() + y * plot.height()));
    }
    std::pair<double, double> timeAxis() const {
        auto* axis = qobject_cast<QCategoryAxis*>(m_trend->chart()->axes(Qt::Horizontal).value(0));
        return {axis->min(), axis->max()};
    }
    std::pair<double, double> valueAxis() const {
        auto* axis = qobject_cast<QValueAxis*>(m_trend->chart()->axes(Qt::Vertical).value(0));
        return {axis->min(), axis->max()};
    }

private slots:
    void cleanup() {
        m_trend.reset();
        m_history.reset();
    }

    // A rectangle dragged or the wheel turned zooms; the zoomed trend stays put as readings come in,
    // and says so; a double-click goes back to the whole run, following it again.
    void zoomAndBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("from"); // the share of the plot's width the range should start at
        QTest::addColumn<double>("to");
        QTest::newRow("rectangle") << "drag" << 0.25 << 0.5;
        QTest::newRow("flat rectangle: the time alone") << "flat" << 0.1 << 0.3;
        QTest::newRow("wheel forward about the pointer") << "wheel in" << 0.6 * (1 - 0.8) << 0.6 + 0.4 * 0.8;
        QTest::newRow("wheel back") << "wheel out" << 0.6 * (1 - 1 / 0.8) << 0.6 + 0.4 / 0.8;
    }
    void zoomAndBack() {
        QFETCH(QString, how);
        QFETCH(double, from);
        QFETCH(double, to);
        makeHistoryTrend();
        Feed(*m_history, 3'600'000, 1000);
        m_trend->redraw();
        const auto [beginMs, endMs] = m_trend->shownRange();
        const double span = double(endMs - beginMs);
        QVERIFY(!m_trend->zoomed());
        QWidget* viewport = m_trend->viewport();
        if (how == "drag" || how == "flat") {
            // A flat one two pixels high.
            const QPoint end = how == "flat" ? plotPoint(to, 0.2) + QPoint(0, 2) : plotPoint(to, 0.8);
            QTest::mousePress(viewport, Qt::LeftButton, {}, plotPoint(from, 0.2));
            QTest::mouseMove(viewport, (plotPoint(from, 0.2) + end) / 2);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        } else {
            const QPoint at = plotPoint(0.6, 0.5);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, how == "wheel in" ? 120 : -120),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        QVERIFY(m_trend->zoomed());
        const auto [zoomBegin, zoomEnd] = m_trend->shownRange();
        // Within two pixels' time of where the pointer was.
        const double pixel = span / m_trend->chart()->plotArea().width();
        QVERIFY2(std::abs(double(zoomBegin) - (double(beginMs) + from * span)) <= 2 * pixel,
                 qPrintable(QString::number(zoomBegin - beginMs)));
        QVERIFY(std::abs(double(zoomEnd) - (double(beginMs) + to * span)) <= 2 * pixel);
        QCOMPARE(timeAxis(), std::pair(double(zoomBegin), double(zoomEnd)));
        if (how == "drag") {
            // The values of the rectangle's edges.
            QVERIFY(m_trend->zoomedValues());
            QCOMPARE(valueAxis(), *m_trend->zoomedValues());
        } else {
            QVERIFY(!m_trend->zoomedValues());
        }
        // The run goes on; the zoomed trend does not move.
        Feed(*m_history, 4'000'000, 1000);
        m_trend->redraw();
        QCOMPARE(m_trend->shownRange(), std::pair(zoomBegin, zoomEnd));
        // Every point drawn lies in the range.
        for (QAbstractSeries* series : m_trend->chart()->series()) {
            for (const QPointF& point : qobject_cast<QLineSeries*>(series)->points())
                QVERIFY(point.x() >= double(zoomBegin) && point.x() <= double(zoomEnd));
        }
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, plotPoint(0.5, 0.5));
        QVERIFY(!m_trend->zoomed());
        QVERIFY(m_trend->shownRange().second >=
                OriginMs + qint64(m_history->sample(m_history->size() - 1).ms()));
        // A span chosen ends a zoom too.
        m_trend->zoomTo(zoomBegin, zoomEnd);
        m_trend->setSpan(60s);
        QVERIFY(!m_trend->zoomed());
    }

    // The markers' figures against every reading: exact from the samples; from whole tier buckets
    // (markers on their boundaries) where the samples no longer reach, and across the two.
    void markerFigures_data() {
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<double>("first"); // a share of the run, or by clicks when negative
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("exact");
        QTest::newRow("clicked, samples") << qint64(1'800'000) << qint64(500) << -1.0 << -1.0 << true;
        QTest::newRow("set, samples, second before first")
            << qint64(1'800'000) << qint64(500) << 0.7 << 0.2 << true;
        QTest::newRow("set, all before the samples")
            << qint64(10'800'000) << qint64(50) << 0.05 << 0.2 << false;
        QTest::newRow("set, from before the samples into them")
            << qint64(10'800'000) << qint64(50) << 0.1 << 0.9 << false;
    }
    void markerFigures() {
        QFETCH(qint64, lengthMs);
        QFETCH(qint64, stepMs);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, exact);
        makeHistoryTrend();
        const std::vector<Fed> fed = Feed(*m_history, lengthMs, stepMs);
        m_trend->redraw();
        QCOMPARE(m_history->firstSample() == 0, exact);
        recordwindow::MarkerPanel panel(*m_trend);
        std::int64_t a = 0, b = 0;
        if (first < 0) {
            QTest::mouseClick(m_trend->viewport(), Qt::LeftButton, Qt::ControlModifier, plotPoint(0.3, 0.5));
            QTest::mouseClick(m_trend->viewport(), Qt::RightButton, Qt::ControlModifier, plotPoint(0.6, 0.5));
            QVERIFY(m_trend->marker(0) && m_trend->marker(1));
            a = *m_trend->marker(0) - OriginMs;
            b = *m_trend->marker(1) - OriginMs;
        } else {
            // On 10 s boundaries (the finest tier), the later one just before one.
            auto at = [&](double share) { return std::int64_t(share * double(lengthMs)) / 10'000 * 10'000; };
            a = at(first) - (first > second ? 1 : 0);
            b = at(second) - (second > first ? 1 : 0);
            m_trend->setMarker(0, OriginMs + a);
            m_trend->setMarker(1, OriginMs + b);
        }
        const recordwindow::MarkedFigures figures = recordwindow::MeasureMarkers(*m_history, a, b);
        QCOMPARE(figures.resolution.count() == 0,
                 exact || std::min(a, b) >= std::int64_t(m_history->sample(m_history->firstSample()).ms()));
        auto* table = panel.findChild<QTableWidget*>("markerTable");
        QVERIFY(panel.isVisible() || !panel.isHidden());
        for (int which : {0, 1}) {
            const recordwindow::MarkedReading expected = BruteForce(fed, which, a, b);
            const recordwindow::MarkedReading& shown = figures.readings[which];
            QCOMPARE(shown.count, expected.count);
            QVERIFY(expected.count > 0);
            QCOMPARE(*shown.min, *expected.min);
            QCOMPARE(*shown.max, *expected.max);
            QVERIFY(std::abs(*shown.mean - *expected.mean) < 1e-9);
            // Values at the markers: the reading there where samples are; a bucket's mean before.
            for (int m : {0, 1}) {
                const std::int64_t at = m == 0 ? a : b;
                if (at >= std::int64_t(m_history->sample(m_history->firstSample()).ms()))
                    QCOMPARE(shown.at[m], expected.at[m]);
                else
                    QVERIFY(shown.at[m].has_value());
            }
            // The panel shows the same.
            QCOMPARE(table->item(which, 4)->text(), QString::number(expected.count));
            QCOMPARE(table->item(which, 5)->text(), QString::number(*expected.min, 'f', 1));
            QCOMPARE(table->item(which, 7)->text(), QString::number(*shown.mean, 'f', 2));
            if (shown.at[0] && shown.at[1])
                QCOMPARE(table->item(which, 3)->text(), QString::number(*shown.at[1] - *shown.at[0], 'f', 1));
        }
        const QString note = panel.findChild<QLabel*>("markerNote")->text();
        QCOMPARE(note.isEmpty(), figures.resolution.count() == 0);
    }

    // With several modules, a pair of rows for each, its own figures.
    void markersPerModule() {
        makeHistoryTrend();
        record::History second(m_history->start());
        const std::vector<Fed> fed[2] = {Feed(*m_history, 1'200'000, 1000), Feed(second, 1'200'000, 700)};
        m_trend->setSources({{m_history.get(), QStringLiteral("COM1 地址 1"), 0}, {&second, QStringLiteral("COM1 地址 2"), 1}});
        recordwindow::MarkerPanel panel(*m_trend);
        const std::int64_t a = 300'500, b = 900'250;
        m_trend->setMarker(0, OriginMs + a);
        m_trend->setMarker(1, OriginMs + b);
        auto* table = panel.findChild<QTableWidget*>("markerTable");
        QCOMPARE(table->rowCount(), 4);
        for (int module : {0, 1}) {
            for (int which : {0, 1}) {
                const int row = 2 * module + which;
                const recordwindow::MarkedReading expected = BruteForce(fed[module], which, a, b);
                QCOMPARE(table->item(row, 0)->text(),
                         QStringLiteral("COM1 地址 %1 %2").arg(module + 1).arg(which == 0 ? "PM2.5" : "PM10"));
                QCOMPARE(table->item(row, 1)->text(), QString::number(*expected.at[0], 'f', 1));
                QCOMPARE(table->item(row, 4)->text(), QString::number(expected.count));
                QCOMPARE(table->item(row, 6)->text(), QString::number(*expected.max, 'f', 1));
                QCOMPARE(table->item(row, 7)->text(), QString::number(*expected.mean, 'f', 2));
            }
        }
        m_trend->setSources({{m_history.get(), {}, 0}});
    }

    // A marker inside a gap has no value there; one before the first reading neither.
    void markerInAGap() {
        makeHistoryTrend();
        std::vector<Fed> fed = Feed(*m_history, 60'000, 1000);
        record::Exchange late;
        late.sent = m_history->start() + 120s;
        late.request = Poll;
        late.result = record::Result::Ok;
        late.pm25 = 500;
        late.pm10 = 600;
        m_history->add(late);
        QCOMPARE(recordwindow::ReadingAt(*m_history, 0, 90'000), std::nullopt);
        QCOMPARE(recordwindow::ReadingAt(*m_history, 0, 500), std::nullopt);
        QCOMPARE(recordwindow::ReadingAt(*m_history, 1, 120'000), 60.0);
    }

    // The exchanges between the markers, written as a record file and read back: the run's header,
    // the lines in the range and no others, the note typed in it; a range longer than the exchanges
    // kept whole says what it leaves out.
    void exportRange_data() {
        QTest::addColumn<int>("polls");
        QTest::addColumn<int>("from"); // the polls at the markers
        QTest::addColumn<int>("to");
        QTest::newRow("inside the run") << 300 << 100 << 200;
        QTest::newRow("markers the other way round") << 300 << 250 << 20;
        QTest::newRow("nothing between") << 300 << 100 << 100;
        QTest::newRow("beyond the exchanges kept whole") << int(record::History::FullRows) + 50 << 10 << 60;
    }
    void exportRange() {
        QFETCH(int, polls);
        QFETCH(int, from);
        QFETCH(int, to);
        std::optional<Clock::time_point> now;
        record::Session session("vt28c71-tester test", [&] { return now.value_or(Clock::now()); });
        const Clock::time_point start = session.history().start() + 1s;
        auto at = [&](int poll) { return start + std::chrono::milliseconds(200 * poll); };
        now = at(0);
        session.lineOpened("/dev/pts/9", "9600,N,8,1");
        for (int i = 0; i < polls; ++i) {
            now = at(i);
            if (i == (from + to) / 2)
                session.addNote(QStringLiteral("note"), QStringLiteral("inlet cleaned"));
            session.bytesSent(Poll, at(i));
            session.bytesReceived(testsupport::MeasurementReply(1, 100 + i % 200, 300), at(i) + 5ms);
        }
        now = at(polls) + 2s;
        session.bytesSent(Poll, *now); // closes the last one
        makeTrend(session.history(), [&session](Clock::time_point t) { return session.wallMs(t); });
        recordwindow::LiveRangeSource source(session);
        recordwindow::MarkerPanel panel(*m_trend);
        panel.setRangeSource(&source);
        const qint64 fromMs = session.wallMs(at(from)), toMs = session.wallMs(at(to));
        m_trend->setMarker(0, fromMs);
        m_trend->setMarker(1, toMs);
        const QString path =
            m_dir.filePath(QStringLiteral("range-%1.csv").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(panel.exportRange(path));

        // The header as the whole export writes it.
        record::RecordReader whole;
        const QString wholePath = m_dir.filePath("whole.csv");
        record::HistoryExport exporter(session.history(), session.historyHeader());
        QVERIFY(exporter.open(wholePath));
        while (exporter.step()) {
        }
        QVERIFY(whole.open(wholePath));
        record::RecordReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.error()));
        QVERIFY(reader.header().signature);
        QCOMPARE(reader.header().program, whole.header().program);
        QCOMPARE(reader.header().port, whole.header().port);
        QCOMPARE(reader.header().started, whole.header().started);
        const std::size_t firstKept = session.history().firstFull();
        std::vector<std::int64_t> expected;
        for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
            if (std::size_t(i) >= firstKept)
                expected.push_back(session.wallMs(at(i)));
        }
        std::vector<std::int64_t> read;
        record::RecordLine line;
        while (reader.next(line)) {
            read.push_back(line.utcMs);
            QCOMPARE(line.result, std::string_view("ok"));
        }
        QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
        QCOMPARE(read, expected);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The note came with the poll halfway; events older than the exchanges kept are gone.
        QCOMPARE(text.contains(QStringLiteral(" note: inlet cleaned\n")),
                 std::size_t((from + to) / 2) >= firstKept);
        QCOMPARE(text.contains(QStringLiteral("kept only as the trend's")),
                 firstKept > std::size_t(std::min(from, to)));
        QVERIFY(panel.findChild<QLabel*>("markerMessage")->text().contains(path));
    }

    // A reason where the command gives one, in the window's words, not the command's English.
    static void SaysReasonInItsLanguage(const QTableWidgetItem* item, const QString& commandReason) {
        QVERIFY(item);
        QCOMPARE(item->text().isEmpty(), commandReason.isEmpty());
        QVERIFY2(commandReason.isEmpty() || item->text() != commandReason, qPrintable(item->text()));
        QVERIFY2(!item->text().contains(QStringLiteral("the ")) && !item->text().contains(QStringLiteral("needed")),
                 qPrintable(item->text()));
    }

    // Every reason and note the comparison can give has the window's own words, in both languages.
    void everyReasonAndNoteIsWorded_data() {
        QTest::addColumn<app::Language>("language");
        QTest::newRow("Chinese") << app::Language::Chinese;
        QTest::newRow("English") << app::Language::English;
    }
    void everyReasonAndNoteIsWorded() {
        QFETCH(app::Language, language);
        app::UseLanguage(*qApp, language);
        using Kind = analysis::Shortfall::Kind;
        for (const Kind kind : {Kind::TooFewPairs, Kind::ReferenceMeanNotAbove0, Kind::ReferenceFlat, Kind::UnitFlat,
                                Kind::NoReadings, Kind::NoOverlap, Kind::ShortOverlap, Kind::OneUnit,
                                Kind::TooFewCommonIntervals, Kind::UnitsMeanNotAbove0}) {
            const analysis::Shortfall reason{.kind = kind, .count = 2, .needed = 3, .intervalMs = analysis::OneHourMs,
                                             .overlapMs = 29 * 60'000, .unitMeans = 3, .referenceMeans = 2};
            const QString said = recordwindow::ComparisonWords::reason(reason);
            QVERIFY2(!said.isEmpty(), qPrintable(analysis::ShortfallText(reason)));
            if (language == app::Language::Chinese)
                QVERIFY2(!said.contains(QStringLiteral("the ")) && !said.contains(QStringLiteral("needed")),
                         qPrintable(said));
        }
        using Note = analysis::ComparisonNote::Kind;
        for (const Note kind : {Note::NoTargets, Note::ReferenceLikelyMilligram, Note::ReferenceLikelyMicrogram,
                                Note::LikelyTimeShift, Note::DayFirstGuessed, Note::LastLineCut}) {
            const analysis::ComparisonNote note{.kind = kind, .factor = 1000, .hours = -2, .movedR2 = 0.9,
                                                .unmovedR2 = 0.1, .path = QStringLiteral("/tmp/a.csv")};
            const QString said = recordwindow::ComparisonWords::note(note);
            QVERIFY2(!said.isEmpty(), qPrintable(analysis::NoteText(note)));
            // The window has none of the command's options: where one is the remedy, the command is named.
            QVERIFY2(!said.contains(QStringLiteral("--")) || said.contains(QStringLiteral("vt28c71 compare --")),
                     qPrintable(said));
            if (language == app::Language::Chinese)
                QVERIFY2(!said.contains(QStringLiteral("the ")), qPrintable(said));
        }
        app::UseLanguage(*qApp, app::Language::Chinese);
    }

    // The comparison view's table against `vt28c71 compare --format json` on the same files: every
    // metric as the command gives it, and every verdict, at each averaging; a scatter per module.
    void comparisonAsTheCommand_data() {
        QTest::addColumn<QString>("average");
        QTest::addColumn<int>("hours");
        QTest::newRow("1 h deciding, 10 h") << "1h" << 10;
        QTest::newRow("1 min deciding, half an hour") << "1min" << 0;
    }
    void comparisonAsTheCommand() {
        QFETCH(QString, average);
        QFETCH(int, hours);
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '-');
        const QString record = m_dir.filePath(tag + "-record.csv"),
                      reference = m_dir.filePath(tag + "-reference.csv");
        WriteRecord(record, hours == 0 ? 1 : hours);
        WriteReference(reference, hours == 0 ? 1 : hours);
        if (hours == 0) {
            // Half an hour of it: only the minute means have pairs.
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = file.readAll().split('\n');
            file.close();
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines.mid(0, 7 + 120).join('\n') + '\n');
        }
        QProcess cli;
        cli.start(QStringLiteral(VT_CLI_PATH),
                  {"compare", record, "--reference", reference, "--average", average, "--format", "json"});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0 || cli.exitCode() == 5, cli.readAllStandardError().constData());
        const QJsonObject json = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QVERIFY(!json.isEmpty());

        recordwindow::ComparisonView view;
        analysis::FileComparisonRequest request;
        request.records = {record};
        request.referenceFile = reference;
        request.averageMs = average == "1h" ? analysis::OneHourMs : analysis::OneMinuteMs;
        QVERIFY(view.compare(request));
        view.show();
        auto* table = view.findChild<QTableWidget*>("metricsTable");
        // The table's rows: per averaging, each module and then the precision between them.
        int row = 0;
        const QStringList metrics = {"slope", "intercept", "r2", "rmse", "nrmse", "bias"};
        const int decimals[] = {3, 2, 3, 2, 1, 2};
        const char* verdicts[] = {"slope", "intercept", "r2", nullptr, "error", nullptr};
        int compared = 0;
        for (const QJsonValue& interval : json["averages"].toArray()) {
            for (const QJsonValue& unit : interval["units"].toArray()) {
                QCOMPARE(table->item(row, 0)->text(), unit["unit"].toString());
                QVERIFY(table->item(row, 1)->text().startsWith(interval["interval"].toString()));
                QCOMPARE(table->item(row, 2)->text(), QString::number(unit["pairs"].toInt()));
                for (int m = 0; m < metrics.size(); ++m) {
                    QTableWidgetItem* item = table->item(row, 3 + m);
                    const QString number = Number(unit[metrics[m]], decimals[m]);
                    QVERIFY2(item->text().startsWith(number), qPrintable(item->text() + " vs " + number));
                    if (verdicts[m])
                        QCOMPARE(item->data(Qt::UserRole).toString(),
                                 unit["verdicts"][verdicts[m]].toString());
                    compared += unit[metrics[m]].isNull() ? 0 : 1;
                }
                SaysReasonInItsLanguage(table->item(row, 9), unit["reason"].toString());
                ++row;
            }
            const QJsonValue precision = interval["precision"];
            QCOMPARE(table->item(row, 0)->text(), QStringLiteral("模块间"));
            QCOMPARE(table->item(row, 3)->data(Qt::UserRole).toString(), precision["verdict"].toString());
            if (!precision["sd"].isNull())
                QVERIFY(table->item(row, 3)->text().contains(Number(precision["sd"], 2)));
            SaysReasonInItsLanguage(table->item(row, 9), precision["reason"].toString());
            ++row;
        }
        QCOMPARE(table->rowCount(), row);
        QVERIFY(compared >= 2 * 6); // a deciding interval with every metric
        QCOMPARE(view.findChildren<QChartView*>().size(), 2);
        // Each scatter's fitted line, named by the deciding interval's fit.
        for (const QJsonValue& interval : json["averages"].toArray()) {
            if (!interval["deciding"].toBool())
                continue;
            for (const QJsonValue& unit : interval["units"].toArray()) {
                if (unit["slope"].isNull())
                    continue;
                auto* scatter = view.findChild<QChartView*>("scatter-" + unit["unit"].toString());
                QVERIFY(scatter);
                const double intercept = unit["intercept"].toDouble();
                const QString fitted = QStringLiteral("拟合 y = %1x %2 %3")
                                           .arg(unit["slope"].toDouble(), 0, 'f', 3)
                                           .arg(intercept < 0 ? "−" : "+")
                                           .arg(std::abs(intercept), 0, 'f', 2);
                QStringList names;
                for (QAbstractSeries* series : scatter->chart()->series())
                    names << series->name();
                QVERIFY2(names.contains(fitted), qPrintable(names.join(", ") + " lacks " + fitted));
            }
        }
        QCOMPARE(view.shown()->comparison.passed, json["passed"].toBool());
    }

    // "添加参比…": the reference's line on the trend beside the module's, with its own legend entry
    // (PM2.5, or PM10 when the file has only that); "对比…" on a live run that records nothing yet
    // says that it must be recorded first.
    void referenceOnTheTrend_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("legend");
        QTest::newRow("PM2.5") << "pm2_5"
                               << "参比 PM2.5";
        QTest::newRow("PM10 only") << "PM10 (ug/m3)"
                                   << "参比 PM10";
    }
    void referenceOnTheTrend() {
        QFETCH(QString, column);
        QFETCH(QString, legend);
        const QString reference = m_dir.filePath("trend-reference.csv");
        WriteReference(reference, 2, column);
        makeHistoryTrend();
        QLabel message;
        recordwindow::ReferenceTools tools(
            *m_trend, [] { return std::variant<QStringList, QString>(QStringLiteral("record first")); },
            &message, nullptr);
        QVERIFY(!tools.addReference(m_dir.filePath("none.csv")));
        QVERIFY(message.text().startsWith(QStringLiteral("无法读取参比文件")));
        QVERIFY2(tools.addReference(reference), qPrintable(message.text()));
        m_trend->zoomTo(FilesStart, FilesStart + 7'200'000);
        QList<QLineSeries*> lines;
        for (QAbstractSeries* series : m_trend->chart()->series()) {
            if (series->name() == legend && qobject_cast<QLineSeries*>(series)->count() > 0)
                lines << qobject_cast<QLineSeries*>(series);
        }
        QCOMPARE(lines.size(), 1);
        // Per pixel column at most two points, the lowest and highest of the air there.
        QVERIFY(lines[0]->count() <= 2 * int(m_trend->chart()->plotArea().width()));
        // The value axis takes the reference in.
        const auto [low, high] = valueAxis();
        const auto [least, most] = std::minmax_element(tools.reference()->series.values.begin(),
                                                       tools.reference()->series.values.end());
        QVERIFY2(low <= *least && high >= *most, qPrintable(QStringLiteral("%1..%2").arg(low).arg(high)));
        QCOMPARE(tools.openComparison(), nullptr);
        QCOMPARE(message.text(), QStringLiteral("record first"));
    }

    // A reference file the reader refuses: the window says why in its own words; where the remedy
    // is an option of the command line, it names the command, never a bare option.
    void referenceRefusedInTheWindowsWords_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("said");
        QTest::newRow("local times, no zone") << QByteArray("time,pm2_5\n2026-12-31 08:00,1\n2026-12-31 08:01,2\n")
                                              << "第 2 行：时间“2026-12-31 08:00”没有 UTC 偏移";
        QTest::newRow("no time column") << QByteArray("a,pm2_5\nx,1\ny,2\n") << "找不到时间列";
        QTest::newRow("a value no number")
            << QByteArray("time,pm2_5\n2026-12-31T08:00Z,1\n2026-12-31T08:01Z,zwei\n")
            << "第 3 行：pm2_5 列的值“zwei”不是数字";
    }
    void referenceRefusedInTheWindowsWords() {
        QFETCH(QByteArray, text);
        QFETCH(QString, said);
        const QString path = m_dir.filePath("refused.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        makeHistoryTrend();
        QLabel message;
        recordwindow::ReferenceTools tools(
            *m_trend, [] { return std::variant<QStringList, QString>(QStringLiteral("record first")); },
            &message, nullptr);
        QVERIFY(!tools.addReference(path));
        QVERIFY2(message.text().startsWith(QStringLiteral("无法读取参比文件")) && message.text().contains(said),
                 qPrintable(message.text()));
        const bool bareOption = message.text().contains(QStringLiteral(" --")) &&
                                !message.text().contains(QStringLiteral("vt28c71 compare --"));
        QVERIFY2(!message.text().contains(QStringLiteral("give")) && !bareOption,
                 qPrintable(message.text()));
    }

    // A file that cannot be written: the panel says so, and nothing else changes.
    void exportRangeFails() {
        record::Session session("vt28c71-tester test");
        session.bytesSent(Poll, Clock::now());
        session.bytesReceived(testsupport::MeasurementReply(1, 100, 200), Clock::now());
        makeTrend(session.history(), [&session](Clock::time_point t) { return session.wallMs(t); });
        recordwindow::LiveRangeSource source(session);
        recordwindow::MarkerPanel panel(*m_trend);
        panel.setRangeSource(&source);
        m_trend->setMarker(0, 0);
        m_trend->setMarker(1, session.wallMs(Clock::now()) + 1000);
        QVERIFY(!panel.exportRange(m_dir.filePath("no such folder/range.csv")));
        QVERIFY(panel.findChild<QLabel*>("markerMessage")->text().startsWith(QStringLiteral("无法导出区间")));
    }
};

QTEST_MAIN(TestTrendTools)
#include "tst_trendtools.moc"
