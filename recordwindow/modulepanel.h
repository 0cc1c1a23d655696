#pragma once

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "record/modulerecords.h"
#include "recordwindow/trendview.h"

class QComboBox;
class QLabel;
class QTabWidget;

namespace record {
class Checks;
class History;
class PollRounds;
class Statistics;
} // namespace record

namespace recordwindow {

class SpreadView;
class StatsPanel;

// What a run, live or read back from a file, offers the module panel.
struct RunFigures {
    const record::Statistics& statistics; // the line's
    const record::Checks& checks;         // the line's
    const record::History* history;       // the line's
    const record::ModuleRecords& modules;
    std::function<const record::History*(const record::ModuleKey&)> moduleHistory;
    std::function<const record::PollRounds*(const QString& port)> rounds;
    QString port; // the line's port, whose rounds are compared while no module is chosen
};

// The module selector ("模块", shown from two modules on) above the statistics and checks, and the
// page comparing the modules beside them: the same for the live run and for a past one.
class ModulePanel : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(ModulePanel)

public:
    // chosen: called when the operator chooses another module (or all of them).
    ModulePanel(std::function<void()> chosen, QWidget* parent);

    // Lists the modules anew when some were added (they are never removed), keeping the one chosen.
    void updateModules(const record::ModuleRecords& modules);
    // Shows the figures of the module chosen, or of all of them; with one module those of the line.
    // Returns what the trend draws for that choice.
    std::vector<TrendView::Source> show(const RunFigures& run,
                                        const std::function<qint64(record::Clock::time_point)>& wallMs);

    // "COM1 地址 1"; "地址 1" for a line without a port name.
    static QString ModuleName(const record::ModuleKey& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    void sayTexts();

    QWidget* m_moduleRow;
    QLabel* m_caption = nullptr;
    QComboBox* m_module;
    QTabWidget* m_side;
    StatsPanel* m_stats;
    SpreadView* m_spread;
    std::vector<record::ModuleKey> m_modules; // as the selector lists them, after "全部模块"
};

} // namespace recordwindow
