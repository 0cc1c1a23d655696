#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QtCharts/QChartView>

#include "record/history.h"

namespace analysis {
struct Series;
}

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace recordwindow {

class TrendReference;
class TrendZoom;

// The trend of PM2.5 and PM10 against time over a sliding window (or the whole history). However long
// the history, each series gets at most two points per pixel column, the lowest and highest reading
// in it, found from the history's per-block extents; a span with fewer samples than columns is drawn
// sample by sample. A span older than the samples kept is drawn from the finest of the history's
// tiers that reaches back to it, each bucket in the column where it starts, and a label says the
// resolution. The lines break at the history's gaps (no readings for a while, the line lost or
// closed), so that nothing looks measured that was not; failed exchanges are marked on the time axis.
// The axes tick at round values, the y-axis fitted to what is in view with a margin. Several
// histories of one start (one per module) are drawn side by side, a pair of lines each in colours of
// its own, named in the legend. The operator can zoom into a range (TrendZoom), which then stays put
// while readings come in, and set two markers, drawn as vertical lines; a reference instrument's
// series can be drawn beside the modules'.
class TrendView : public QChartView {
    Q_DECLARE_TR_FUNCTIONS(TrendView)

public:
    // One module's pair of lines: its history, its name in the legend (none: the readings' names
    // alone) and its place in the palette.
    struct Source {
        const record::History* history = nullptr;
        QString name;
        int colour = 0;
        bool operator==(const Source&) const = default;
    };

    // wallMs: wall-clock milliseconds since the epoch of a monotonic time.
    TrendView(const record::History& history, std::function<qint64(record::Clock::time_point)> wallMs,
              QWidget* parent = nullptr);
    ~TrendView() override;

    // The histories drawn, all of the same start; redraws when they changed.
    void setSources(const std::vector<Source>& sources);
    std::vector<Source> sources() const;

    // The span shown, ending at the newest exchange; zero: all of the history. Ends a zoom.
    void setSpan(std::chrono::seconds span);
    std::chrono::seconds span() const { return m_span; }
    // Redraws from the history as it stands; also by itself when the plot area changes width, unless
    // held (paused: the trend stays as drawn).
    void redraw();
    void setHeld(bool held) { m_held = held; }

    qint64 wallMs(record::Clock::time_point at) const { return m_wallMs(at); }

    // The zoom (its members in trendzoom.cpp, with the mouse that drives it). Shows [beginMs, endMs]
    // (ms since the epoch), and the values [low, high] when given, until resetZoom(): a zoomed trend
    // no longer follows the run. Spans under a second are widened to one.
    void zoomTo(qint64 beginMs, qint64 endMs, std::optional<std::pair<double, double>> values = std::nullopt);
    void resetZoom();
    bool zoomed() const { return m_zoom.has_value(); }
    // The values a rectangle zoomed into, if it did; else they are fitted to what is in view.
    std::optional<std::pair<double, double>> zoomedValues() const { return m_zoomValues; }
    // A point of the viewport as time (ms since the epoch) and value, when it lies in the plot.
    std::optional<QPointF> valueAt(QPoint viewportPoint) const;

    // The markers (in trendmarkers.cpp, with their figures): 0 the first, 1 the second, at ms since
    // the epoch; nullopt clears one.
    void setMarker(int which, std::optional<qint64> ms);
    std::optional<qint64> marker(int which) const { return m_markers[which]; }
    // Called whenever a marker is set or cleared.
    void onMarkersChanged(std::function<void()> changed) { m_markersChanged = std::move(changed); }

    // A reference instrument's readings (ug/m3), drawn in a colour of their own and named in the
    // legend (trendreference.cpp); an empty series takes it away.
    void setReference(const analysis::Series& series, const QString& name);

    // The time range shown, in ms since the epoch.
    std::pair<qint64, qint64> shownRange() const { return {m_shownBeginMs, m_shownEndMs}; }
    // The tier the trend is drawn from (an index of History::TierShapes), or -1: the samples.
    int shownTier() const { return m_shownTier; }
    // The label of a tier's resolution, as painted in the plot's corner; empty with the samples. Also
    // the view's "resolution" property.
    QString resolutionText() const { return m_resolutionText; }
    // "10 秒", "1 分钟", "1 小时": a tier's interval as the trend names it.
    static QString IntervalText(std::chrono::milliseconds interval);

protected:
    // The failure marks and the resolution's label, painted over the chart: a series of markers or a
    // label widget over the view would cost a repaint far more.
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    using Piece = QList<QPointF>;
    class Pieces;
    // A source's lines: the series of each reading (one a piece between gaps), as built and shown.
    struct Line {
        Source source;
        std::vector<QLineSeries*> series[2];
        int pieces[2] = {0, 0};
        std::vector<Piece> built[2];
    };
    // The readings [first, size) of a line's history as pieces between gaps, sample by sample or per
    // pixel column; the tier it was drawn from, or -1.
    int buildPieces(Line& line, qint64 beginMs, double msPerColumn, int filled, record::Clock::time_point begin,
                    record::History::Extent* all);
    // The exchanges [first, last) sample by sample, or per pixel column.
    void buildSamples(const record::History& history, Pieces& pieces, std::size_t first, std::size_t last,
                      record::History::Extent* all);
    void buildColumns(const record::History& history, Pieces& pieces, std::size_t first, std::size_t last,
                      qint64 beginMs, double msPerColumn, int filled, record::Clock::time_point begin,
                      record::History::Extent* all);
    // From a tier: its buckets from begin on, each in the column where it starts.
    void buildFromTier(const record::History& history, Pieces& pieces, const record::HistoryTier& tier,
                       qint64 beginMs, double msPerColumn, int filled, record::Clock::time_point begin,
                       record::History::Extent* all);
    // The tier for a span from begin, -1 when the samples reach back to it.
    static int TierFor(const record::History& history, record::Clock::time_point begin);
    void showResolution();
    void showPieces(Line& line, int which);
    void setTimeAxis(qint64 beginMs, qint64 endMs);
    void setValueAxis(const record::History::Extent& shown);
    QLineSeries* addLine(Line& line, int which);
    void removeLines();
    void drawMarkers(QPainter* painter, const QRectF& plot) const;

    std::function<qint64(record::Clock::time_point)> m_wallMs;
    std::chrono::seconds m_span{60};
    std::vector<Line> m_lines;
    QList<double> m_failureMarks; // the times of failed exchanges, one per pixel column at most
    int m_shownTier = -1;
    QString m_resolutionText;
    QCategoryAxis* m_time;
    QValueAxis* m_value;
    qint64 m_shownBeginMs = 0, m_shownEndMs = 0;
    int m_shownColumns = 0;
    int m_drawnWidth = -1; // the plot area's at the last redraw
    bool m_held = false;
    double m_shownLow = -1, m_shownHigh = -1;
    // Where the span ends, as the histories count time: before their newest exchange when zoomed
    // into the past.
    record::Clock::time_point m_endAt{};
    bool m_endsAtNewest = true;
    std::optional<std::pair<qint64, qint64>> m_zoom;
    std::optional<std::pair<double, double>> m_zoomValues;
    std::optional<qint64> m_markers[2];
    std::function<void()> m_markersChanged;
    std::unique_ptr<TrendReference> m_reference;
    TrendZoom* m_mouse = nullptr;
};

} // namespace recordwindow
