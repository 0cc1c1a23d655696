#include "recordwindow/trendview.h"

#include <QDateTime>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace recordwindow {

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
    const std::size_t size = m_history.size();
    const record::Clock::time_point end = size > 0 ? m_history.timeOf(size - 1) : m_history.start();
    const record::Clock::time_point begin =
        m_span.count() > 0 ? end - m_span : (size > 0 ? m_history.timeOf(0) : m_history.start());
    const std::size_t first = m_history.lowerBound(begin);
    const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
    const qint64 beginMs = m_wallMs(begin);
    const qint64 endMs = std::max(m_wallMs(end), beginMs + 1000);
    const double msPerColumn = double(endMs - beginMs) / columns;

    record::History::Extent all[2];
    for (int which : {0, 1}) {
        QList<QPointF>& points = m_points[which];
        points.clear();
        points.reserve(2 * columns + 2);
        if (size - first <= std::size_t(2 * columns)) {
            for (std::size_t i = first; i < size; ++i) {
                const record::History::Sample& s = m_history.sample(i);
                if (!s.hasReading())
                    continue;
                points.append(QPointF(double(m_wallMs(m_history.timeOf(i))), s.reading(which) / 10.0));
                all[which].include(s.reading(which));
            }
        } else {
            std::size_t from = first;
            for (int c = 0; c < columns; ++c) {
                const auto columnEnd =
                    begin + std::chrono::duration_cast<record::Clock::duration>(
                                std::chrono::duration<double, std::milli>(msPerColumn * (c + 1)));
                const std::size_t to = c + 1 == columns ? size : m_history.lowerBound(columnEnd);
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

    m_time->setRange(QDateTime::fromMSecsSinceEpoch(beginMs), QDateTime::fromMSecsSinceEpoch(endMs));
    record::History::Extent both = all[0];
    both.include(all[1]);
    double low = both.empty() ? 0.0 : both.min / 10.0;
    double high = both.empty() ? 100.0 : both.max / 10.0;
    const double pad = std::max((high - low) * 0.05, 0.5);
    m_value->setRange(std::max(0.0, low - pad), high + pad);
}

} // namespace recordwindow
