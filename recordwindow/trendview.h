#pragma once

#include <QtCharts/QChartView>

#include "record/history.h"

class QLineSeries;
class QDateTimeAxis;
class QValueAxis;

namespace recordwindow {

// The trend of PM2.5 and PM10 against time over a sliding window (or the whole history). However long
// the history, each series gets at most two points per pixel column, the lowest and highest reading
// in it, found from the history's per-block extents; a span with fewer samples than columns is drawn
// sample by sample. The y-axis fits what is in view.
class TrendView : public QChartView {
public:
    // wallMs: wall-clock milliseconds since the epoch of a monotonic time.
    TrendView(const record::History& history, std::function<qint64(record::Clock::time_point)> wallMs,
              QWidget* parent = nullptr);

    // The span shown, ending at the newest exchange; zero: all of the history.
    void setSpan(std::chrono::seconds span);
    std::chrono::seconds span() const { return m_span; }
    // Redraws from the history as it stands.
    void redraw();

    QLineSeries* series(int which) const { return m_series[which]; }

private:
    const record::History& m_history;
    std::function<qint64(record::Clock::time_point)> m_wallMs;
    std::chrono::seconds m_span{60};
    QLineSeries* m_series[2];
    QDateTimeAxis* m_time;
    QValueAxis* m_value;
    QList<QPointF> m_points[2];
    qint64 m_shownBeginMs = 0, m_shownEndMs = 0;
    double m_shownLow = -1, m_shownHigh = -1;
};

} // namespace recordwindow
