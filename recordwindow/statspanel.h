#pragma once

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QWidget>

#include "app/saidtexts.h"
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
    // Its words are the record window's.
    Q_DECLARE_TR_FUNCTIONS(RecordWindow)

public:
    explicit StatsPanel(QWidget* parent = nullptr);

    // wallMs: wall-clock milliseconds since the epoch of a monotonic time, for the checks' times.
    // Several checks (those of several modules) are shown as one: the worst state, the times they
    // fired added up, the latest of them.
    void show(const record::Statistics& statistics, const std::vector<const record::Checks*>& checks,
              const std::function<qint64(record::Clock::time_point)>& wallMs);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showChecks(const std::vector<const record::Checks*>& checks,
                    const std::function<qint64(record::Clock::time_point)>& wallMs);
    void addCaption(QGridLayout* grid, int row, int column, std::function<QString()> text);
    // A value label as wide as the widest of its texts (in the language in use), of a fixed size: new
    // texts then need no new layout.
    QLabel* addValue(QGridLayout* grid, int row, int column, const QString& name,
                     std::function<QStringList()> widest);
    void set(const QString& name, const QString& text);

    QHash<QString, QLabel*> m_values;
    record::LocalTimeText m_time;
    app::SaidTexts m_texts;
};

} // namespace recordwindow
