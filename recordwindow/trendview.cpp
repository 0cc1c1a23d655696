#include "recordwindow/trendview.h"

#include <cmath>

#include <QDateTime>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace recordwindow {

namespace {

// The smallest of 1, 2 and 5 times a power of ten that is at least raw (raw > 0).
double NiceStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10.0 * power;
}

} // namespace

TrendView::TrendView(const record::History& history, std::function<qint64(record::Clock::time_point)> wallMs,
                     QWidget* parent)
    // The chart is handed in at construction: a chart replaced later by setChart() is the caller's to
    // delete, and the view's default one would be left over.
    : QChartView(new QChart, parent), m_history(history), m_wallMs(std::move(wallMs)) {
    QChart* chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    const char* names[2] = {"PM2.5", "PM10"};
    const QColor colours[2] = {QColor(0, 114, 189), QColor(217, 83, 25)};
    m_time = new QDateTimeAxis;
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTickCount(5);
    m_value = new QValueAxis;
    m_value->setTitleText(QStringLiteral("ug/m³"));
    m_value->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(m_time, Qt::AlignBottom);
    chart->addAxis(m_value, Qt::AlignLeft);
    for (int which : {0, 1}) {
        m_series[which] = new QLineSeries;
        m_series[which]->setName(QLatin1String(names[which]));
        m_series[which]->setPen(QPen(colours[which], 1.5));
        chart->addSeries(m_series[which]);
        m_series[which]->attachAxis(m_time);
        m_series[which]->attachAxis(m_value);
    }
    setRenderHint(QPainter::Antialiasing, false);
    setObjectName(QStringLiteral("trend"));
}

void TrendView::setSpan(std::chrono::seconds span) {
    m_span = span;
    redraw();
}

void TrendView::redraw() {
    using std::chrono::milliseconds;
    const std::size_t size = m_history.size();
    const record::Clock::time_point newest = size > 0 ? m_history.timeOf(size - 1) : m_history.start();
    const record::Clock::time_point oldest = size > 0 ? m_history.timeOf(0) : m_history.start();
    // The span's end, a step at a time ahead of the newest exchange; "all" from the oldest one.
    const qint64 newestMs = m_wallMs(newest);
    qint64 beginMs = 0;
    qint64 endMs = 0;
    if (m_span.count() > 0) {
        const qint64 spanMs = std::chrono::duration_cast<milliseconds>(m_span).count();
        const qint64 step = spanMs / 10;
        endMs = (newestMs / step + 1) * step;
        beginMs = endMs - spanMs;
    } else {
        beginMs = m_wallMs(oldest);
        const double step = NiceStep(std::max(10'000.0, double(newestMs - beginMs) / 10));
        endMs = beginMs + qint64(std::ceil(double(newestMs - beginMs + 1) / step) * step);
    }
    const record::Clock::time_point begin = newest - milliseconds(newestMs - beginMs);
    const std::size_t first = m_history.lowerBound(begin);
    const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
    const double msPerColumn = double(endMs - beginMs) / columns;
    // The columns that can hold samples: up to the newest one.
    const int filled =
        std::clamp(static_cast<int>(std::ceil(double(newestMs - beginMs + 1) / msPerColumn)), 1, columns);

    record::History::Extent all[2];
    for (int which : {0, 1}) {
        QList<QPointF>& points = m_points[which];
        points.clear();
        points.reserve(2 * filled + 2);
        if (size - first <= std::size_t(2 * filled)) {
            for (std::size_t i = first; i < size; ++i) {
                const record::History::Sample& s = m_history.sample(i);
                if (!s.hasReading())
                    continue;
                points.append(QPointF(double(m_wallMs(m_history.timeOf(i))), s.reading(which) / 10.0));
                all[which].include(s.reading(which));
            }
        } else {
            std::size_t from = first;
            for (int c = 0; c < filled; ++c) {
                const auto columnEnd =
                    begin + std::chrono::duration_cast<record::Clock::duration>(
                                std::chrono::duration<double, std::milli>(msPerColumn * (c + 1)));
                const std::size_t to = c + 1 == filled ? size : m_history.lowerBound(columnEnd);
                const record::History::Extent extent = m_history.extent(which, from, to);
                from = to;
                if (extent.empty())
                    continue;
                const double x = double(beginMs) + msPerColumn * (c + 0.5);
                points.append(QPointF(x, extent.min / 10.0));
                if (extent.max != extent.min)
                    points.append(QPointF(x, extent.max / 10.0));
                all[which].include(extent);
            }
        }
        m_series[which]->replace(points);
    }

    if (beginMs != m_shownBeginMs || endMs != m_shownEndMs) {
        m_time->setRange(QDateTime::fromMSecsSinceEpoch(beginMs), QDateTime::fromMSecsSinceEpoch(endMs));
        m_shownBeginMs = beginMs;
        m_shownEndMs = endMs;
    }
    record::History::Extent both = all[0];
    both.include(all[1]);
    const double low = both.empty() ? 0.0 : both.min / 10.0;
    const double high = both.empty() ? 100.0 : both.max / 10.0;
    const double step = NiceStep(std::max((high - low) / 5, 0.5));
    const double shownLow = std::max(0.0, std::floor(low / step) * step);
    const double shownHigh = std::max(shownLow + step, std::ceil(high / step) * step);
    if (shownLow != m_shownLow || shownHigh != m_shownHigh) {
        m_value->setRange(shownLow, shownHigh);
        m_shownLow = shownLow;
        m_shownHigh = shownHigh;
    }
}

} // namespace recordwindow
