/*
 * Draws a reference series over the trend as one or more line series, broken where readings are
 * missing. show() cuts the shown time into pieces, thins each to the lowest and highest value per
 * pixel column, and puts each piece in a line of its own. Lines and point buffers are kept between
 * calls and reused. setReference() creates or drops the whole object.
 */
#include "recordwindow/trendreference.h"

#include "recordwindow/trendview.h"

#include <algorithm>
#include <cmath>

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace recordwindow {

namespace {
// Black and broader than any module's line: no module's colour.
const QColor Colour(0, 0, 0);
constexpr std::int64_t MinBreakMs = 120'000;

// To tenths, as the history's extents use: 12.34 becomes 123. Values beyond 16 bits are held at
// the ends, so a negative one counts as 0.
std::uint16_t Tenths(double value) {
    return std::uint16_t(std::clamp(std::lround(value * 10), 0L, 65535L));
}
} // namespace

TrendReference::TrendReference(QChart* chart, QAbstractAxis* time, QAbstractAxis* value,
                               analysis::Series series, const QString& name)
    : m_chart(chart), m_time(time), m_value(value), m_series(std::move(series)), m_name(name),
      m_breakMs(std::max(MinBreakMs, 3 * analysis::MedianSpacingMs(m_series))) {}

// removeSeries() hands a line back to the caller, so it is deleted here. The chart must still
// exist at this point.
TrendReference::~TrendReference() {
    for (QLineSeries* line : m_lines) {
        m_chart->removeSeries(line);
        delete line;
    }
}

QLineSeries* TrendReference::addLine() {
    auto* line = new QLineSeries;
    line->setName(m_name);
    line->setPen(QPen(Colour, 2.5));
    // The line must be in the chart before it can be attached to the chart's axes.
    m_chart->addSeries(line);
    line->attachAxis(m_time);
    line->attachAxis(m_value);
    // Only the first line keeps its legend entry, so a reference in several pieces is listed once.
    if (!m_lines.empty()) {
        for (QLegendMarker* marker : m_chart->legend()->markers(line))
            marker->setVisible(false);
    }
    m_lines.push_back(line);
    return line;
}

record::Extent TrendReference::show(qint64 beginMs, qint64 endMs, int columns) {
    const auto& times = m_series.utcMs;
    const auto first = std::size_t(std::lower_bound(times.begin(), times.end(), beginMs) - times.begin());
    const auto end = std::size_t(std::upper_bound(times.begin(), times.end(), endMs) - times.begin());
    for (QList<QPointF>& piece : m_built)
        piece.clear();
    std::size_t pieces = 0;
    // The piece being filled. Call it anew for each use: growing m_built can invalidate an earlier
    // reference.
    auto piece = [&]() -> QList<QPointF>& {
        pieces = std::max<std::size_t>(pieces, 1);
        if (m_built.size() < pieces)
            m_built.resize(pieces);
        return m_built[pieces - 1];
    };
    record::Extent extent;
    // Thins only above two readings per column: with 800 columns, from 1601 readings on. Below
    // that each reading is its own point.
    const bool perColumn = end - first > std::size_t(2 * std::max(columns, 1));
    const double msPerColumn = double(endMs - beginMs) / std::max(columns, 1);
    std::int64_t lastMs = 0;
    for (std::size_t i = first; i < end;) {
        // A column's readings (or one reading), its lowest and highest.
        std::size_t to = i + 1;
        double x = double(times[i]);
        if (perColumn) {
            const auto column = std::floor(double(times[i] - beginMs) / msPerColumn);
            const auto columnEnd = std::int64_t(std::ceil(double(beginMs) + (column + 1) * msPerColumn));
            // Stops at a break even within the column, so that readings on either side of it end
            // up in different pieces.
            while (to < end && times[to] < columnEnd && times[to] - times[to - 1] <= m_breakMs)
                ++to;
            x = double(beginMs) + msPerColumn * (column + 0.5);
        }
        if (i > first && times[i] - lastMs > m_breakMs && !piece().isEmpty())
            ++pieces;
        const auto [low, high] = std::minmax_element(m_series.values.begin() + std::ptrdiff_t(i),
                                                     m_series.values.begin() + std::ptrdiff_t(to));
        // Both points share one x, which draws the column's spread as an upright stroke.
        piece().append(QPointF(x, *low));
        if (*high != *low)
            piece().append(QPointF(x, *high));
        extent.include(Tenths(*low));
        extent.include(Tenths(*high));
        lastMs = times[to - 1];
        i = to;
    }
    while (m_lines.size() < std::max<std::size_t>(pieces, 1))
        addLine();
    // Lines left over from a call with more pieces are emptied, not removed, ready for the next
    // one.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i < pieces)
            m_lines[i]->replace(m_built[i]);
        else if (m_lines[i]->count() > 0)
            m_lines[i]->clear();
    }
    return extent;
}

void TrendView::setReference(const analysis::Series& series, const QString& name) {
    if (series.empty())
        m_reference.reset();
    else
        m_reference = std::make_unique<TrendReference>(chart(), m_time, m_value, series, name);
    redraw();
}

} // namespace recordwindow
