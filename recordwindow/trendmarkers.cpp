/*
 * Works out the figures for the trend's two markers and draws the markers. MeasureMarkers() takes
 * the value at each marker from ReadingAt() and gathers what lies between, from tier buckets for
 * the early part that samples no longer cover and from samples after it, so that no stretch is
 * counted twice. History times are in ms since its start and its readings in tenths, divided by 10
 * only on the way out. The TrendView methods here hold the marker positions and paint them.
 */
#include "recordwindow/trendmarkers.h"

#include <algorithm>

#include <QPainter>

#include "recordwindow/trendview.h"

namespace recordwindow {

namespace {

using record::History;

// Sums over readings in tenths of ug/m3.
struct Gathered {
    // Counting and summing both sources alike weights a bucket by its readings: a bucket of 60
    // counts as much as 60 single samples.
    qint64 count = 0;
    double sum = 0;
    record::Extent extent;
    void add(std::uint16_t value) {
        ++count;
        sum += value;
        extent.include(value);
    }
    void add(const record::TierBucket& bucket, int which) {
        count += bucket.readingCount;
        sum += double(bucket.sums[std::size_t(which)]);
        extent.include(bucket.readings[std::size_t(which)]);
    }
    // With no readings, min, max and mean stay unset, which also avoids a division by zero.
    // Readings of 120 and 130 give a mean of 250 / 2 / 10 = 12.5.
    void into(MarkedReading& reading) const {
        reading.count = count;
        if (count == 0)
            return;
        reading.min = extent.min / 10.0;
        reading.max = extent.max / 10.0;
        reading.mean = sum / double(count) / 10.0;
    }
};

// Whether the samples reach back to ms: every exchange from there on has its sample.
bool SamplesReach(const History& history, std::int64_t ms) {
    const std::size_t first = history.firstSample();
    // A first index of 0 means that no sample has been dropped. The check against size() comes
    // before sample(first), as there may be none left to look at.
    return first == 0 || (first < history.size() && std::int64_t(history.sample(first).ms()) <= ms);
}

// The finest tier that reaches back to ms, as the trend picks it.
const record::HistoryTier& TierFor(const History& history, std::int64_t ms) {
    const std::size_t coarsest = History::TierShapes.size() - 1;
    for (std::size_t t = 0; t < coarsest; ++t) {
        const record::HistoryTier& tier = history.tier(t);
        // Bucket number times interval is the bucket's start: with 1000 ms buckets and first() at
        // 60, the tier reaches back to 60000 ms. The coarsest tier is returned untested when no
        // finer one reaches.
        if (std::int64_t(tier.first() * tier.intervalMs()) <= ms)
            return tier;
    }
    return history.tier(coarsest);
}

// Finds the first gap that ends after ms, which needs the gaps in time order. Both ends lie
// outside: with a gap from 1000 to 5000, 3000 is in it, but 1000 and 5000 are not.
bool InGap(const History& history, std::int64_t ms) {
    const auto& gaps = history.gaps();
    const auto gap =
        std::upper_bound(gaps.begin(), gaps.end(), ms,
                         [](std::int64_t at, const History::Gap& g) { return at < std::int64_t(g.toMs); });
    return gap != gaps.end() && std::int64_t(gap->fromMs) < ms;
}

// The samples [from, to) of the exchanges sent in [fromMs, toMs].
std::pair<std::size_t, std::size_t> SamplesWithin(const History& history, std::int64_t fromMs,
                                                  std::int64_t toMs) {
    const auto at = [&](std::int64_t ms) { return history.start() + std::chrono::milliseconds(ms); };
    // One ms is added because the second index is exclusive; without it, samples sent at toMs
    // would be left out.
    return {history.lowerBound(at(fromMs)), history.lowerBound(at(toMs + 1))};
}

} // namespace

std::optional<double> ReadingAt(const History& history, int which, std::int64_t ms) {
    if (history.size() == 0 || ms < 0 || InGap(history, ms))
        return std::nullopt;
    if (!SamplesReach(history, ms)) {
        const record::HistoryTier& tier = TierFor(history, ms);
        // Buckets are numbered from the history's start: at an interval of 1000 ms, 2500 falls in
        // bucket 2, which covers 2000 to 2999.
        const std::uint64_t n = std::uint64_t(ms) / tier.intervalMs();
        if (n < tier.first() || n >= tier.end() || tier.bucket(n).empty())
            return std::nullopt;
        return tier.bucket(n).mean(which) / 10.0;
    }
    const std::size_t end = SamplesWithin(history, 0, ms).second;
    // Walks back over exchanges that brought no reading. i stays one above the index looked at, so
    // the unsigned count cannot run below zero.
    for (std::size_t i = end; i > history.firstSample(); --i) {
        const History::Sample& s = history.sample(i - 1);
        if (s.hasReading())
            return s.reading(which) / 10.0;
    }
    return std::nullopt;
}

MarkedFigures MeasureMarkers(const History& history, std::int64_t first, std::int64_t second) {
    MarkedFigures figures;
    for (int which : {0, 1}) {
        // The values keep the order in which the markers were given; only the range between them
        // is sorted, below.
        figures.readings[which].at[0] = ReadingAt(history, which, first);
        figures.readings[which].at[1] = ReadingAt(history, which, second);
    }
    const std::int64_t from = std::max<std::int64_t>(0, std::min(first, second));
    const std::int64_t to = std::max(first, second);
    if (history.size() == 0 || to < 0)
        return figures;
    Gathered gathered[2];
    // Where the samples take over.
    std::int64_t samplesFrom = from;
    if (!SamplesReach(history, from)) {
        const record::HistoryTier& tier = TierFor(history, from);
        const auto interval = std::int64_t(tier.intervalMs());
        figures.resolution = std::chrono::milliseconds(interval);
        const std::size_t firstSample = history.firstSample();
        const std::int64_t samplesStart = firstSample < history.size()
                                              ? std::int64_t(history.sample(firstSample).ms())
                                              : std::numeric_limits<std::int64_t>::max();
        // The bucket in which the samples begin is taken whole.
        const std::uint64_t end = std::min<std::uint64_t>(
            std::uint64_t(to / interval) + 1, std::uint64_t((samplesStart + interval - 1) / interval));
        for (std::uint64_t n = std::max(tier.first(), std::uint64_t(from / interval));
             n < std::min(end, tier.end()); ++n) {
            for (int which : {0, 1})
                gathered[which].add(tier.bucket(n), which);
        }
        // If the later marker lies before the samples, this is past it and the sample loop is
        // skipped: a marker at 3500 gives end 4, hence 4000.
        samplesFrom = std::int64_t(end) * interval;
    }
    if (samplesFrom <= to) {
        const auto [begin, end] = SamplesWithin(history, samplesFrom, to);
        for (std::size_t i = begin; i < end; ++i) {
            const History::Sample& s = history.sample(i);
            if (!s.hasReading())
                continue;
            for (int which : {0, 1})
                gathered[which].add(s.reading(which));
        }
    }
    for (int which : {0, 1})
        gathered[which].into(figures.readings[which]);
    return figures;
}

// No value removes the marker. The callback comes after the new position is stored, so it can read
// it.
void TrendView::setMarker(int which, std::optional<qint64> ms) {
    m_markers[which] = ms;
    viewport()->update();
    if (m_markersChanged)
        m_markersChanged();
}

void TrendView::drawMarkers(QPainter* painter, const QRectF& plot) const {
    // An empty time range would make the scale below a division by zero.
    if (m_shownEndMs <= m_shownBeginMs)
        return;
    const double scale = plot.width() / double(m_shownEndMs - m_shownBeginMs);
    painter->save();
    for (int which : {0, 1}) {
        if (!m_markers[which])
            continue;
        const double x = plot.left() + double(*m_markers[which] - m_shownBeginMs) * scale;
        // A marker outside the shown time keeps its position but is not drawn, so it reappears
        // when the view moves back to it.
        if (x < plot.left() || x > plot.right())
            continue;
        const QColor colour = which == 0 ? QColor(0, 140, 70) : QColor(140, 0, 160);
        painter->setPen(QPen(colour, 1.5, Qt::DashLine));
        painter->drawLine(QLineF(x, plot.top(), x, plot.bottom()));
        painter->setPen(colour);
        // drawText() places the baseline, so the ascent is added to keep the number below the
        // plot's upper edge.
        painter->drawText(QPointF(x + 3, plot.top() + painter->fontMetrics().ascent() + 2),
                          QString::number(which + 1));
    }
    painter->restore();
}

} // namespace recordwindow
