#pragma once

#include <vector>

#include <QHash>
#include <QWidget>

#include "record/checks.h"
#include "record/localtime.h"
#include "record/statistics.h"

class QLabel;
class QGridLayout;

namespace recordwindow {

// The run's figures and the checks, as labels in two grids. Each label carries a name for tests:
// "count-<result>", "replyRate", "roundTripMedian", "roundTripP99", "<pm2_5|pm10>-<figure>" and
// "check-<flag>" (pass / warning / fail), "checkCount-<flag>", "checkLast-<flag>".
class StatsPanel : public QWidget {
public:
    explicit StatsPanel(QWidget* parent = nullptr);

    // wallMs: wall-clock milliseconds since the epoch of a monotonic time, for the checks' times.
    // Several checks (those of several modules) are shown as one: the worst state, the times they
    // fired added up, the latest of them.
    void show(const record::Statistics& statistics, const std::vector<const record::Checks*>& checks,
              const std::function<qint64(record::Clock::time_point)>& wallMs);

private:
    void showChecks(const std::vector<const record::Checks*>& checks,
                    const std::function<qint64(record::Clock::time_point)>& wallMs);
    // A value label as wide as widest, of a fixed size: new texts then need no new layout.
    QLabel* addValue(QGridLayout* grid, int row, int column, const QString& name, const QString& widest);
    void set(const QString& name, const QString& text);

    QHash<QString, QLabel*> m_values;
    record::LocalTimeText m_time;
};

} // namespace recordwindow
