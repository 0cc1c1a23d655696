/*
 * Lets the operator choose one module of a run or all of them, and shows the statistics, checks
 * and comparison for that choice. The owner calls updateModules() first and show() after it,
 * because show() looks up the listed keys in the run's records. A choice by the operator only
 * calls the owner back; the figures change when the owner calls show() again and passes the
 * sources it returns to the trend. The selector's entry 0 stands for all modules, so entry n
 * belongs to m_modules[n - 1].
 */
#include "recordwindow/modulepanel.h"

#include <optional>

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "recordwindow/spreadview.h"
#include "recordwindow/statspanel.h"

namespace recordwindow {

// The members are built in the order the header declares them, and each parent must come before
// its children: m_moduleRow before m_module, m_side before the two pages.
ModulePanel::ModulePanel(std::function<void()> chosen, QWidget* parent)
    : QWidget(parent), m_moduleRow(new QWidget(this)), m_module(new QComboBox(m_moduleRow)),
      m_side(new QTabWidget(this)), m_stats(new StatsPanel(m_side)), m_spread(new SpreadView(m_side)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* moduleLayout = new QHBoxLayout(m_moduleRow);
    moduleLayout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(m_moduleRow);
    moduleLayout->addWidget(m_caption);
    m_module->setObjectName(QStringLiteral("moduleBox"));
    m_module->addItem(QString());
    moduleLayout->addWidget(m_module, 1);
    m_moduleRow->hide();
    layout->addWidget(m_moduleRow);
    // One page as long as there is one module: the tab bar only comes with the comparison.
    m_side->setObjectName(QStringLiteral("sideTabs"));
    m_side->setTabBarAutoHide(true);
    m_side->setDocumentMode(true);
    m_side->addTab(m_stats, QString());
    // The comparison is a child of the tab widget but not yet a page; unless hidden it would be
    // drawn over the tabs.
    m_spread->hide();
    layout->addWidget(m_side, 1);
    // Connected after the first entry is added: that entry becomes the current one, and its signal
    // would call the owner from within this constructor.
    connect(m_module, &QComboBox::currentIndexChanged, this, [chosen = std::move(chosen)] { chosen(); });
    sayTexts();
}

// The selector's caption and entries and the pages' names in the language in use; the run's owner
// shows the figures again (show()) for the rest.
void ModulePanel::sayTexts() {
    m_caption->setText(tr("模块"));
    m_module->setItemText(0, tr("全部模块"));
    for (std::size_t i = 0; i < m_modules.size(); ++i)
        m_module->setItemText(int(i) + 1, ModuleName(m_modules[i]));
    // indexOf() gives -1 for the comparison until updateModules() has added its page.
    m_side->setTabText(m_side->indexOf(m_stats), tr("统计与检查"));
    if (const int spread = m_side->indexOf(m_spread); spread >= 0)
        m_side->setTabText(spread, tr("模块间比较"));
}

void ModulePanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        sayTexts();
    QWidget::changeEvent(event);
}

QString ModulePanel::ModuleName(const record::ModuleKey& key) {
    return key.port.isEmpty() ? tr("地址 %1").arg(key.address)
                              : tr("%1 地址 %2").arg(key.port).arg(key.address);
}

void ModulePanel::updateModules(const record::ModuleRecords& records) {
    const auto& modules = records.modules();
    if (modules.size() == m_modules.size())
        return; // modules are only ever added
    const int chosen = m_module->currentIndex();
    // The key is copied before the list is cleared, because positions can shift: if a new module
    // is listed ahead of the chosen entry 2, the same module is entry 3 afterwards.
    const std::optional<record::ModuleKey> kept =
        chosen > 0 ? std::optional(m_modules[std::size_t(chosen - 1)]) : std::nullopt;
    m_modules.clear();
    // Emptying and refilling the box moves its current entry; unblocked, each move would call the
    // owner while the list is half built.
    const QSignalBlocker quiet(m_module);
    while (m_module->count() > 1)
        m_module->removeItem(1);
    for (const auto& [key, module] : modules) {
        m_module->addItem(ModuleName(key));
        m_modules.push_back(key);
        // Keys are compared by order alone: two of which neither is less than the other are the
        // same module.
        if (kept && !(key < *kept) && !(*kept < key))
            m_module->setCurrentIndex(m_module->count() - 1);
    }
    const bool several = m_modules.size() >= 2;
    m_moduleRow->setVisible(several);
    if (several && m_side->count() == 1)
        m_side->addTab(m_spread, tr("模块间比较"));
}

std::vector<TrendView::Source>
ModulePanel::show(const RunFigures& run, const std::function<qint64(record::Clock::time_point)>& wallMs) {
    // With fewer than two modules the selector is hidden and the line's own figures are shown.
    const int chosen = m_modules.size() >= 2 ? m_module->currentIndex() : 0;
    const auto& modules = run.modules.modules();
    std::vector<TrendView::Source> sources;
    if (chosen > 0) {
        const record::ModuleKey& key = m_modules[std::size_t(chosen - 1)];
        const record::ModuleRecords::Module& module = modules.at(key);
        m_stats->show(module.statistics, {&module.checks}, wallMs);
        // The last value is the module's place in m_modules, the same here as when all are shown:
        // entry 2 gives 1 both ways.
        sources.push_back({run.moduleHistory(key), ModuleName(key), chosen - 1});
    } else if (m_modules.size() >= 2) {
        // With all modules, the statistics are those of the line, but the checks are handed over
        // module by module.
        std::vector<const record::Checks*> checks;
        for (std::size_t i = 0; i < m_modules.size(); ++i) {
            checks.push_back(&modules.at(m_modules[i]).checks);
            sources.push_back({run.moduleHistory(m_modules[i]), ModuleName(m_modules[i]), int(i)});
        }
        m_stats->show(run.statistics, checks, wallMs);
    } else {
        m_stats->show(run.statistics, {&run.checks}, wallMs);
        // The empty name makes MarkerPanel show the readings without a module in front.
        sources.push_back({run.history, {}, 0});
    }
    if (m_modules.size() >= 2) {
        const QString port = chosen > 0 ? m_modules[std::size_t(chosen - 1)].port : run.port;
        m_spread->show(run.rounds(port), [&port](std::uint8_t address) {
            return ModuleName(record::ModuleKey{port, address});
        });
    }
    return sources;
}

} // namespace recordwindow
