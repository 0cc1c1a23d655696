#pragma once

#include <vector>

#include <QList>
#include <QPointF>
#include <QString>

#include "analysis/series.h"
#include "record/historytier.h"

class QAbstractAxis;
class QChart;
class QLineSeries;

namespace recordwindow {

// A reference instrument's readings on the trend: a line of its own colour with one legend entry,
// broken where the instrument has no readings for longer than three of its usual spacings (at
// least two minutes). However many readings, at most two points per pixel column.
class TrendReference {
public:
    TrendReference(QChart* chart, QAbstractAxis* time, QAbstractAxis* value, analysis::Series series,
                   const QString& name);
    ~TrendReference();
    TrendReference(const TrendReference&) = delete;
    TrendReference& operator=(const TrendReference&) = delete;

    // Draws the readings in [beginMs, endMs] over columns; their extent in tenths of ug/m3, as the
    // trend's value axis takes it.
    record::Extent show(qint64 beginMs, qint64 endMs, int columns);

private:
    QLineSeries* addLine();

    QChart* m_chart;
    QAbstractAxis* m_time;
    QAbstractAxis* m_value;
    analysis::Series m_series;
    QString m_name;
    std::int64_t m_breakMs;
    std::vector<QLineSeries*> m_lines;
    std::vector<QList<QPointF>> m_built;
};

} // namespace recordwindow
