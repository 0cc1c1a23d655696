/*
 * Fills a table with how far each module's reading lies from the others' in the latest poll round,
 * under a line giving the round's extent. The constructor registers each caption with m_texts as a
 * function, so that a language change can run them again. show() replaces m_roundText and rewrites
 * the cells in place through setCell(); it keeps no pointer to the rounds it is given.
 */
#include "recordwindow/spreadview.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace recordwindow {

namespace {

// The order is that of the header labels, and Pm10Column must follow Pm25Column directly: show()
// reaches it as Pm25Column + 1.
enum Column { ModuleColumn, Pm25Column, Pm10Column, MeanColumn, CheckColumn, ColumnCount };

// One decimal with an explicit plus: 3.24 gives "+3.2", while a negative value brings its own
// minus and 0 stays "0.0".
QString Signed(double value) {
    return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 1);
}

// which: 0 for PM2.5, 1 for PM10. A deviation of 3.2 ug/m³ and 12.5 % reads "+3.2 (+12.5 %)";
// without a percentage it reads "+3.2 (—)".
QString DeviationText(const record::Spread::Deviation& deviation, int which) {
    const auto& percent = deviation.percent[which];
    return QStringLiteral("%1 (%2)").arg(Signed(deviation.ug[which]),
                                         percent ? Signed(*percent) + QStringLiteral(" %") : QStringLiteral("—"));
}

} // namespace

SpreadView::SpreadView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_round = new QLabel(this);
    // Until the first round; show() says each round.
    m_roundText = [] { return tr("还没有一轮读数可以比较"); };
    // Calls whatever m_roundText holds at that time, so it must hold a function before this can
    // run: calling an empty std::function throws.
    m_texts.add([this] { m_round->setText(m_roundText()); });
    m_round->setObjectName(QStringLiteral("spreadRound"));
    m_round->setWordWrap(true);
    layout->addWidget(m_round);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("spreadTable"));
    m_texts.add([this] {
        m_table->setHorizontalHeaderLabels(
            {tr("模块"), tr("PM2.5 偏差"), tr("PM10 偏差"), tr("平均偏差"), tr("一致 (spread)")});
    });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_table, 1);
    auto* note = new QLabel(this);
    m_texts.add([note] {
        note->setText(tr("偏差：本轮读数减去其他模块的中位数，ug/m³ (%)。"
                         "超出 ±(%1 ug/m³ + %2 %) 持续 %3 秒即警告。")
                          .arg(record::Spread::AllowanceUg, 0, 'f', 0)
                          .arg(record::Spread::Share * 100, 0, 'f', 0)
                          .arg(std::chrono::seconds(record::Spread::Lasting).count()));
    });
    note->setWordWrap(true);
    layout->addWidget(note);
}

// The captions and the round in the new language; the rows are said again by the window's show().
void SpreadView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_texts.sayAgain();
    QWidget::changeEvent(event);
}

// Items are made on first use and then reused, their text set only when it differs. An invalid
// colour, the default, means the table's own background.
void SpreadView::setCell(int row, int column, const QString& text, const QColor& background) {
    QTableWidgetItem* item = m_table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(column == ModuleColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                                      : Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
    if (item->background().color() != background)
        item->setBackground(background.isValid() ? QBrush(background) : QBrush());
}

void SpreadView::show(const record::PollRounds* rounds, const std::function<QString(std::uint8_t)>& name) {
    if (!rounds || !rounds->last()) {
        m_table->setRowCount(0);
        return;
    }
    const record::Spread::Round& last = *rounds->last();
    // The figures are captured by value, since a language change may call this long after the
    // round it describes has been replaced.
    m_roundText = [min25 = last.min[0], max25 = last.max[0], min10 = last.min[1], max10 = last.max[1],
                   count = rounds->spread().rounds()] {
        return tr("本轮 PM2.5 %1–%2 ug/m³，PM10 %3–%4 ug/m³（共 %5 轮）")
            .arg(min25, 0, 'f', 1)
            .arg(max25, 0, 'f', 1)
            .arg(min10, 0, 'f', 1)
            .arg(max10, 0, 'f', 1)
            .arg(count);
    };
    m_round->setText(m_roundText());
    const auto& modules = rounds->spread().modules();
    m_table->setRowCount(int(modules.size()));
    int row = 0;
    for (const auto& [address, module] : modules) {
        setCell(row, ModuleColumn, name(address));
        // The rows come from all modules of the run, the deviations from the last round only. A
        // module that round lacks keeps its row, with dashes for its deviations and its mean still
        // shown.
        const auto deviation = std::find_if(last.deviations.begin(), last.deviations.end(),
                                            [address](const auto& d) { return d.address == address; });
        const bool inRound = deviation != last.deviations.end();
        const QColor outside = inRound && deviation->outside ? QColor(255, 235, 160) : QColor();
        for (int which : {0, 1})
            setCell(row, Pm25Column + which, inRound ? DeviationText(*deviation, which) : QStringLiteral("—"),
                    outside);
        setCell(row, MeanColumn,
                QStringLiteral("%1 / %2").arg(Signed(module.meanUg(0)), Signed(module.meanUg(1))));
        // The state is the present one, the count that of the whole run: a module that warned
        // twice and has recovered reads "通过，2 次" on green.
        const QString state = module.warning ? tr("警告") : tr("通过");
        setCell(row, CheckColumn, module.warnings > 0 ? tr("%1，%2 次").arg(state).arg(module.warnings) : state,
                module.warning ? QColor(255, 235, 160) : QColor(200, 240, 200));
        ++row;
    }
}

} // namespace recordwindow
