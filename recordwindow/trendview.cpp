#include "recordwindow/trendview.h"

#include "record/localtime.h"
#include "recordwindow/trendreference.h"
#include "recordwindow/trendzoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDateTime>
#include <QFontMetrics>
#include <QSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace recordwindow {

namespace {

using std::chrono::milliseconds;

const char* const Names[2] = {"PM2.5", "PM10"};
// Each module's PM2.5 and PM10, the second lighter; the first pair is that of a single module.
const QColor Colours[][2] = {{QColor(0, 114, 189), QColor(217, 83, 25)},  {QColor(0, 128, 0), QColor(130, 190, 70)},
                             {QColor(118, 42, 131), QColor(194, 130, 205)}, {QColor(0, 139, 139), QColor(95, 200, 200)},
                             {QColor(140, 80, 20), QColor(215, 165, 95)},  {QColor(200, 0, 120), QColor(240, 125, 185)},
                             {QColor(60, 60, 60), QColor(160, 160, 160)},  {QColor(175, 135, 0), QColor(235, 200, 60)}};

// The smallest of 1, 2 and 5 times a power of ten that is at least raw (raw > 0).
double NiceStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10.0 * power;
}

// The time axis' step: the smallest round one that leaves at most maxTicks intervals.
qint64 TimeStep(qint64 spanMs, int maxTicks) {
    const int MaxTicks = std::max(maxTicks, 1);
    constexpr qint64 Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;
    for (const qint64 step : {Second, 2 * Second, 5 * Second, 10 * Second, 15 * Second, 30 * Second, Minute,
                              2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute, 30 * Minute, Hour, 2 * Hour,
                              3 * Hour, 6 * Hour, 12 * Hour, Day, 2 * Day, 7 * Day}) {
        if (spanMs <= step * MaxTicks)
            return step;
    }
    return NiceStep(double(spanMs) / MaxTicks / Day) * Day;
}

double HistoryMs(const record::History& history, record::Clock::time_point at) {
    return std::max(0.0, std::chrono::duration<double, std::milli>(at - history.start()).count());
}

// Gaps from first on, by their end: is there one between a reading before fromMs and one at or after
// toMs? Walks forward, as the pieces are built left to right.
class GapCursor {
public:
    explicit GapCursor(const std::deque<record::History::Gap>& gaps) : m_gaps(gaps) {}
    bool between(double beforeMs, double fromMs) {
        while (m_next < m_gaps.size() && double(m_gaps[m_next].toMs) < fromMs)
            ++m_next;
        return m_next < m_gaps.size() && double(m_gaps[m_next].fromMs) < beforeMs;
    }

private:
    const std::deque<record::History::Gap>& m_gaps;
    std::size_t m_next = 0;
};

} // namespace

// The pieces of both lines as they are built left to right: a gap starts new ones.
class TrendView::Pieces {
public:
    explicit Pieces(std::vector<Piece>* built) : m_built(built) {
        for (int which : {0, 1}) {
            for (Piece& piece : m_built[which])
                piece.clear();
        }
    }
    Piece& piece(int which) {
        count[which] = std::max<std::size_t>(count[which], 1);
        if (m_built[which].size() < count[which])
            m_built[which].resize(count[which]);
        return m_built[which][count[which] - 1];
    }
    void breakLines() {
        for (int which : {0, 1}) {
            if (count[which] > 0 && !m_built[which][count[which] - 1].isEmpty())
                ++count[which];
        }
    }
    // A column's lowest and highest readings.
    void addColumn(double x, const std::array<record::Extent, 2>& readings, record::Extent* all) {
        for (int which : {0, 1}) {
            const record::Extent& extent = readings[std::size_t(which)];
            piece(which).append(QPointF(x, extent.min / 10.0));
            if (extent.max != extent.min)
                piece(which).append(QPointF(x, extent.max / 10.0));
            all[which].include(extent);
        }
    }
    // A column's mean readings (tenths), for lines drawn among several.
    void addMeans(double x, const record::TierBucket& gathered, record::Extent* all) {
        for (int which : {0, 1}) {
            const double mean = gathered.mean(which);
            piece(which).append(QPointF(x, mean / 10.0));
            all[which].include(static_cast<std::uint16_t>(std::lround(mean)));
        }
    }
    std::size_t count[2] = {0, 0};

private:
    std::vector<Piece>* m_built;
};

TrendView::TrendView(const record::History& history, std::function<qint64(record::Clock::time_point)> wallMs,
                     QWidget* parent)
    // The chart is handed in at construction: a chart replaced later by setChart() is the caller's to
    // delete, and the view's default one would be left over.
    : QChartView(new QChart, parent), m_wallMs(std::move(wallMs)) {
    QChart* chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_time = new QCategoryAxis;
    m_time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_value = new QValueAxis;
    m_value->setTitleText(QStringLiteral("ug/m³"));
    m_value->setTickType(QValueAxis::TicksDynamic);
    m_value->setTickAnchor(0);
    chart->addAxis(m_time, Qt::AlignBottom);
    chart->addAxis(m_value, Qt::AlignLeft);
    m_lines.push_back(Line{Source{&history, {}, 0}, {}, {}, {}});
    for (int which : {0, 1})
        addLine(m_lines.back(), which);
    setRenderHint(QPainter::Antialiasing, false);
    setObjectName(QStringLiteral("trend"));
    // The chart lays itself out after the axes' labels changed: the columns follow its new width.
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        if (!m_held && m_drawnWidth >= 0 && int(area.width()) != m_drawnWidth)
            redraw();
    });
    m_mouse = new TrendZoom(this);
}

TrendView::~TrendView() {
    // The viewport outlives this part of the view: what it is sent while the widgets go is not ours.
    viewport()->removeEventFilter(m_mouse);
}

QString TrendView::IntervalText(std::chrono::milliseconds interval) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval).count();
    return seconds >= 3600 ? tr("%n 小时", nullptr, int(seconds / 3600))
           : seconds >= 60 ? tr("%n 分钟", nullptr, int(seconds / 60))
                           : tr("%n 秒", nullptr, int(seconds));
}

void TrendView::showResolution() {
    if (m_shownTier < 0) {
        m_resolutionText.clear();
        setProperty("resolution", m_resolutionText);
        return;
    }
    m_resolutionText =
        tr("分辨率：%1").arg(IntervalText(record::History::TierShapes[std::size_t(m_shownTier)].interval));
    setProperty("resolution", m_resolutionText);
}

QLineSeries* TrendView::addLine(Line& line, int which) {
    auto* series = new QLineSeries;
    const QString reading = QLatin1String(Names[which]);
    series->setName(line.source.name.isEmpty() ? reading : line.source.name + QLatin1Char(' ') + reading);
    const auto colours = std::size(Colours);
    // Several modules' lines are thin: a one-pixel line is drawn without stroking its outline, so that
    // eight pairs of them cost about what one pair of wider ones does.
    QPen pen(Colours[std::size_t(line.source.colour) % colours][which], line.source.name.isEmpty() ? 1.5 : 1.0);
    pen.setCosmetic(!line.source.name.isEmpty());
    series->setPen(pen);
    chart()->addSeries(series);
    series->attachAxis(m_time);
    series->attachAxis(m_value);
    // One entry in the legend for each reading, however many pieces its line has.
    if (!line.series[which].empty()) {
        for (QLegendMarker* marker : chart()->legend()->markers(series))
            marker->setVisible(false);
    }
    line.series[which].push_back(series);
    return series;
}

void TrendView::removeLines() {
    for (Line& line : m_lines) {
        for (auto& series : line.series) {
            for (QLineSeries* piece : series) {
                chart()->removeSeries(piece);
                delete piece;
            }
        }
    }
    m_lines.clear();
}

void TrendView::setSources(const std::vector<Source>& sources) {
    bool same = sources.size() == m_lines.size();
    for (std::size_t i = 0; same && i < sources.size(); ++i)
        same = sources[i] == m_lines[i].source;
    if (same)
        return;
    removeLines();
    for (const Source& source : sources) {
        m_lines.push_back(Line{source, {}, {}, {}});
        for (int which : {0, 1})
            addLine(m_lines.back(), which);
    }
    // Named modules are many entries: a column beside the plot holds them where a row would not.
    const bool named = !sources.empty() && !sources.front().name.isEmpty();
    chart()->legend()->setAlignment(named ? Qt::AlignRight : Qt::AlignTop);
    redraw();
}

std::vector<TrendView::Source> TrendView::sources() const {
    std::vector<Source> sources;
    for (const Line& line : m_lines)
        sources.push_back(line.source);
    return sources;
}

void TrendView::setSpan(std::chrono::seconds span) {
    m_span = span;
    // A span chosen is followed again, whatever was zoomed into.
    m_zoom.reset();
    m_zoomValues.reset();
    setProperty("zoomed", false);
    redraw();
}

void TrendView::redraw() {
    if (m_lines.empty())
        return;
    // The newest and oldest exchange of all the histories, which share their start.
    const record::Clock::time_point start = m_lines.front().source.history->start();
    record::Clock::time_point newest = start;
    std::optional<record::Clock::time_point> oldest;
    for (const Line& line : m_lines) {
        const record::History& history = *line.source.history;
        if (history.size() == 0)
            continue;
        newest = std::max(newest, history.timeOf(history.size() - 1));
        const record::Clock::time_point first = start + milliseconds(history.firstMs());
        oldest = oldest ? std::min(*oldest, first) : first;
    }
    // The span's end, a step at a time ahead of the newest exchange; "all" from the oldest one.
    const qint64 newestMs = m_wallMs(newest);
    qint64 beginMs = 0;
    qint64 endMs = 0;
    if (m_zoom) {
        std::tie(beginMs, endMs) = *m_zoom;
    } else if (m_span.count() > 0) {
        const qint64 spanMs = std::chrono::duration_cast<milliseconds>(m_span).count();
        const qint64 step = spanMs / 10;
        endMs = (newestMs / step + 1) * step;
        beginMs = endMs - spanMs;
    } else {
        beginMs = m_wallMs(oldest.value_or(start));
        const double step = NiceStep(std::max(10'000.0, double(newestMs - beginMs) / 10));
        endMs = beginMs + qint64(std::ceil(double(newestMs - beginMs + 1) / step) * step);
    }
    const record::Clock::time_point begin = newest - milliseconds(newestMs - beginMs);
    // A zoom into the past ends before the newest exchange: those after its end stay out.
    m_endsAtNewest = endMs > newestMs;
    m_endAt = begin + milliseconds(endMs - beginMs);
    // Several modules share the pixels: a column is as many pixels wide as there are modules, so that
    // all their lines together are as many points as one module's pair alone (a module chosen alone
    // is drawn to the pixel).
    const int columnWidth = std::max(1, int(m_lines.size()));
    m_drawnWidth = static_cast<int>(chart()->plotArea().width());
    const int columns = std::max(1, m_drawnWidth / columnWidth);
    const double msPerColumn = double(endMs - beginMs) / columns;
    // The columns that can hold samples: up to the newest one.
    const int filled =
        std::clamp(static_cast<int>(std::ceil(double(newestMs - beginMs + 1) / msPerColumn)), 1, columns);

    record::History::Extent all[2];
    m_failureMarks.clear();
    int tier = -1;
    for (Line& line : m_lines)
        tier = std::max(tier, buildPieces(line, beginMs, msPerColumn, filled, begin, all));
    if (tier != m_shownTier) {
        m_shownTier = tier;
        showResolution();
    }
    if (m_lines.size() > 1) {
        // The modules' columns fall at the same times: one tick each is enough.
        std::sort(m_failureMarks.begin(), m_failureMarks.end());
        m_failureMarks.erase(std::unique(m_failureMarks.begin(), m_failureMarks.end()), m_failureMarks.end());
    }
    record::History::Extent both = all[0];
    both.include(all[1]);
    if (m_reference)
        both.include(m_reference->show(beginMs, endMs, columns));
    if (beginMs != m_shownBeginMs || endMs != m_shownEndMs || columns != m_shownColumns) {
        setTimeAxis(beginMs, endMs);
        m_shownColumns = columns;
        m_shownBeginMs = beginMs;
        m_shownEndMs = endMs;
    }
    setValueAxis(both);
    for (Line& line : m_lines) {
        for (int which : {0, 1})
            showPieces(line, which);
    }
    viewport()->update();
}

void TrendView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    // Scene coordinates are the chart's.
    const QRectF plot = chart()->plotArea();
    QString corner = m_resolutionText;
    if (m_zoom)
        corner +=
            (corner.isEmpty() ? QString() : QStringLiteral("\n")) + tr("已缩放：不随新读数移动，双击复原");
    if (!corner.isEmpty()) {
        painter->save();
        painter->setPen(QColor(96, 96, 96));
        painter->drawText(plot.adjusted(4, 2, -4, -2), Qt::AlignTop | Qt::AlignRight, corner);
        painter->restore();
    }
    drawMarkers(painter, plot);
    if (m_failureMarks.isEmpty() || m_shownEndMs <= m_shownBeginMs)
        return;
    // A short red tick above the time axis for each mark.
    const double scale = plot.width() / double(m_shownEndMs - m_shownBeginMs);
    QVector<QLineF> ticks;
    ticks.reserve(m_failureMarks.size());
    for (const double at : m_failureMarks) {
        const double x = plot.left() + (at - double(m_shownBeginMs)) * scale;
        ticks.append(QLineF(x, plot.bottom() - 1, x, plot.bottom() - 6));
    }
    painter->save();
    painter->setPen(QPen(QColor(200, 0, 0), 2));
    painter->drawLines(ticks);
    painter->restore();
}

int TrendView::TierFor(const record::History& history, record::Clock::time_point begin) {
    const std::size_t firstSample = history.firstSample();
    const double beginMs = HistoryMs(history, begin);
    if (firstSample == 0 || double(history.sample(firstSample).ms()) < beginMs)
        return -1;
    const int coarsest = int(record::History::TierShapes.size()) - 1;
    for (int t = 0; t < coarsest; ++t) {
        const record::HistoryTier& tier = history.tier(std::size_t(t));
        if (double(tier.first() * tier.intervalMs()) <= beginMs)
            return t;
    }
    return coarsest;
}

int TrendView::buildPieces(Line& line, qint64 beginMs, double msPerColumn, int filled,
                           record::Clock::time_point begin, record::History::Extent* all) {
    const record::History& history = *line.source.history;
    Pieces pieces(line.built);
    const std::size_t first = history.lowerBound(begin);
    const std::size_t last =
        std::max(first, m_endsAtNewest ? history.size() : history.lowerBound(m_endAt + milliseconds(1)));
    const int tier = history.size() > 0 ? TierFor(history, begin) : -1;
    if (tier >= 0)
        buildFromTier(history, pieces, history.tier(std::size_t(tier)), beginMs, msPerColumn, filled, begin, all);
    else if (last - first <= std::size_t(2 * filled))
        buildSamples(history, pieces, first, last, all);
    else
        buildColumns(history, pieces, first, last, beginMs, msPerColumn, filled, begin, all);
    for (int which : {0, 1})
        line.pieces[which] = int(pieces.count[which]);
    return tier;
}

void TrendView::buildSamples(const record::History& history, Pieces& pieces, std::size_t first, std::size_t last,
                             record::History::Extent* all) {
    GapCursor gaps(history.gaps());
    double lastMs = -1;
    for (std::size_t i = first; i < last; ++i) {
        const record::History::Sample& s = history.sample(i);
        const double x = double(m_wallMs(history.timeOf(i)));
        if (record::History::Failed(s))
            m_failureMarks.append(x);
        if (!s.hasReading())
            continue;
        if (lastMs >= 0 && gaps.between(lastMs + 1, double(s.ms())))
            pieces.breakLines();
        for (int which : {0, 1}) {
            pieces.piece(which).append(QPointF(x, s.reading(which) / 10.0));
            all[which].include(s.reading(which));
        }
        lastMs = double(s.ms());
    }
}

void TrendView::buildColumns(const record::History& history, Pieces& pieces, std::size_t first, std::size_t last,
                             qint64 beginMs, double msPerColumn, int filled, record::Clock::time_point begin,
                             record::History::Extent* all) {
    GapCursor gaps(history.gaps());
    std::size_t from = first;
    double lastColumnEndMs = -1;
    for (int c = 0; c < filled; ++c) {
        const auto columnStart = begin + std::chrono::duration_cast<record::Clock::duration>(
                                             std::chrono::duration<double, std::milli>(msPerColumn * c));
        const auto columnEnd = begin + std::chrono::duration_cast<record::Clock::duration>(
                                           std::chrono::duration<double, std::milli>(msPerColumn * (c + 1)));
        const std::size_t to =
            std::max(from, c + 1 == filled ? last : std::min(last, history.lowerBound(columnEnd)));
        const double x = double(beginMs) + msPerColumn * (c + 0.5);
        const record::History::Span span = history.span(from, to);
        from = to;
        if (span.failures > 0)
            m_failureMarks.append(x);
        if (span.readings[0].empty())
            continue;
        if (lastColumnEndMs >= 0 && gaps.between(lastColumnEndMs, HistoryMs(history, columnStart)))
            pieces.breakLines();
        pieces.addColumn(x, span.readings, all);
        lastColumnEndMs = HistoryMs(history, columnEnd);
    }
}

void TrendView::buildFromTier(const record::History& history, Pieces& pieces, const record::HistoryTier& tier,
                              qint64 beginMs, double msPerColumn, int filled, record::Clock::time_point begin,
                              record::History::Extent* all) {
    GapCursor gaps(history.gaps());
    // The span's start in ms since the history's start, before it when the span reaches further back.
    const double beginHistoryMs = std::chrono::duration<double, std::milli>(begin - history.start()).count();
    const double endHistoryMs = m_endsAtNewest ? std::numeric_limits<double>::infinity()
                                               : std::chrono::duration<double, std::milli>(m_endAt - history.start()).count();
    const auto interval = double(tier.intervalMs());
    // A column holds the buckets that start in it: the gaps are looked for between the buckets' ends.
    double lastBucketEndMs = -1;
    int column = -1;
    record::TierBucket gathered;
    double firstBucketMs = 0, endBucketMs = 0;
    auto flush = [&] {
        const double x = double(beginMs) + msPerColumn * (column + 0.5);
        if (gathered.failures > 0)
            m_failureMarks.append(x);
        if (gathered.empty())
            return;
        if (lastBucketEndMs >= 0 && gaps.between(lastBucketEndMs, firstBucketMs))
            pieces.breakLines();
        // Among several modules a column shows each one's mean: their lowest and highest readings
        // over an interval this long would be a band each, too much ink to tell them apart by.
        if (m_lines.size() > 1)
            pieces.addMeans(x, gathered, all);
        else
            pieces.addColumn(x, gathered.readings, all);
        lastBucketEndMs = endBucketMs;
    };
    for (std::uint64_t n = tier.bucketAt(std::uint64_t(std::max(0.0, beginHistoryMs))); n < tier.end(); ++n) {
        const record::TierBucket& bucket = tier.bucket(n);
        if (bucket.empty() && bucket.failures == 0)
            continue;
        const double bucketMs = double(n) * interval;
        if (bucketMs > endHistoryMs)
            break;
        const int c = std::clamp(int(std::floor((bucketMs - beginHistoryMs) / msPerColumn)), 0, filled - 1);
        if (c != column) {
            if (column >= 0)
                flush();
            column = c;
            gathered = record::TierBucket{};
            firstBucketMs = -1;
        }
        if (!bucket.empty()) {
            if (firstBucketMs < 0)
                firstBucketMs = bucketMs;
            endBucketMs = bucketMs + interval;
        }
        for (std::size_t which : {0u, 1u}) {
            gathered.readings[which].include(bucket.readings[which]);
            gathered.sums[which] += bucket.sums[which];
        }
        gathered.readingCount += bucket.readingCount;
        gathered.failures += bucket.failures;
    }
    if (column >= 0)
        flush();
}

void TrendView::showPieces(Line& line, int which) {
    const int count = std::max(line.pieces[which], 1);
    while (int(line.series[which].size()) < count)
        addLine(line, which);
    for (std::size_t i = 0; i < line.series[which].size(); ++i) {
        QLineSeries* series = line.series[which][i];
        if (int(i) < line.pieces[which])
            series->replace(line.built[which][i]);
        else if (series->count() > 0)
            series->clear();
    }
}

void TrendView::setTimeAxis(qint64 beginMs, qint64 endMs) {
    // As many ticks as their labels leave room for, with a label's width between them.
    const int labelWidth = QFontMetrics(m_time->labelsFont()).horizontalAdvance(QStringLiteral("00:00:00"));
    const int maxTicks = std::clamp(int(chart()->plotArea().width()) / (labelWidth * 4 / 3 + 8), 2, 6);
    const qint64 step = TimeStep(endMs - beginMs, maxTicks);
    // Round ticks in local time: the UTC offset is added before the step is rounded to.
    const qint64 offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(beginMs).offsetFromUtc()) * 1000;
    const QString format = step < 60'000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    const QStringList old = m_time->categoriesLabels();
    for (const QString& label : old)
        m_time->remove(label);
    m_time->setStartValue(double(beginMs));
    QSet<QString> used;
    QDate lastDate;
    const qint64 firstTick = (record::FloorDiv(beginMs + offsetMs, step) + 1) * step - offsetMs;
    for (qint64 tick = firstTick; tick < endMs; tick += step) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(tick);
        QString label = at.toString(format);
        // The date where the span crosses midnight, on the first tick of each day, and wherever a
        // time of day would stand twice.
        const bool newDay = lastDate.isValid() && at.date() != lastDate;
        if (step >= 24 * 3600'000LL)
            label = at.toString(QStringLiteral("MM-dd"));
        else if (newDay || used.contains(label))
            label = at.toString(QStringLiteral("MM-dd ")) + label;
        lastDate = at.date();
        if (used.contains(label))
            continue;
        used.insert(label);
        m_time->append(label, double(tick));
    }
    m_time->setRange(double(beginMs), double(endMs));
}

void TrendView::setValueAxis(const record::History::Extent& shown) {
    double shownLow = 0, shownHigh = 0, step = 0;
    if (m_zoomValues) {
        // The rectangle dragged, as it was: its edges are where the operator put them.
        shownLow = std::max(0.0, m_zoomValues->first);
        shownHigh = std::max(shownLow + 0.01, m_zoomValues->second);
        step = NiceStep((shownHigh - shownLow) / 5);
    } else {
        const double low = shown.empty() ? 0.0 : shown.min / 10.0;
        const double high = shown.empty() ? 100.0 : shown.max / 10.0;
        step = NiceStep(std::max((high - low) / 5, 0.5));
        // A margin: no reading lies on the plot's frame, a constant one (a frozen module) least of all.
        shownLow = std::floor(low / step) * step;
        if (shownLow >= low && low > 0)
            shownLow -= step;
        shownLow = std::max(0.0, shownLow);
        shownHigh = std::ceil(high / step) * step;
        if (shownHigh <= high)
            shownHigh += step;
    }
    if (shownLow != m_shownLow || shownHigh != m_shownHigh) {
        m_value->setRange(shownLow, shownHigh);
        m_value->setTickInterval(step);
        m_value->setLabelFormat(step < 0.1 ? QStringLiteral("%.2f")
                                : step < 1 ? QStringLiteral("%.1f")
                                           : QStringLiteral("%.0f"));
        m_shownLow = shownLow;
        m_shownHigh = shownHigh;
    }
}

} // namespace recordwindow
