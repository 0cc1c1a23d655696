/*
 * Shows one comparison of record files against a reference. compare() stores the request, selects
 * its averaging in the box and calls recompare(), which runs the analysis, clears the old charts
 * and then either reports the error or fills the summary, table, scatters and notes. A change of
 * the box or of the language goes through the same recompare() on the stored request, so m_request
 * must stay as compare() left it but for the averaging. m_shown holds a value only while the last
 * comparison succeeded, and it is what compare() reports back.
 */
#include "recordwindow/comparisonview.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "recordwindow/comparisonwords.h"

namespace recordwindow {

namespace {

using analysis::Verdict;

struct Averaging {
    const char* text;
    std::int64_t ms;
};
// The order is that of the box: the constructor selects index 2, the 24 hours, and the captions
// are renewed by index. QT_TRANSLATE_NOOP only marks a text for the translators; tr() looks it up
// when it is shown.
const Averaging Averagings[] = {{QT_TRANSLATE_NOOP("ComparisonView", "1 分钟"), analysis::OneMinuteMs},
                                {QT_TRANSLATE_NOOP("ComparisonView", "1 小时"), analysis::OneHourMs},
                                {QT_TRANSLATE_NOOP("ComparisonView", "24 小时"), analysis::OneDayMs}};

// A missing metric becomes a dash, which cannot be mistaken for a computed 0. With 3 decimals
// 0.98765 reads 0.988.
QString Value(const std::optional<double>& value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("—");
}

// A metric that was not computed gets the colour of a miss, though showTable() adds no word to it.
// NoTarget yields an invalid colour, on which showTable() leaves the cell's background as it is.
QColor VerdictColour(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return QColor(214, 240, 214);
    case Verdict::Miss:
    case Verdict::NotComputed:
        return QColor(250, 214, 214);
    case Verdict::NoTarget:
        break;
    }
    return {};
}

// The columns of the metrics table, as `vt28c71 compare` prints them.
enum Column { Unit, Interval, Pairs, Slope, Intercept, R2, Rmse, Nrmse, Bias, Reason, Columns };

} // namespace

ComparisonView::ComparisonView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("comparisonView"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* caption = new QLabel(this);
    bar->addWidget(caption);
    m_average = new QComboBox(this);
    m_average->setObjectName(QStringLiteral("averageBox"));
    // Each item carries its milliseconds as data: recompare() reads the averaging from there and
    // compare() finds the item by it, so neither depends on the translated text.
    for (const Averaging& averaging : Averagings)
        m_average->addItem(tr(averaging.text), QVariant::fromValue(averaging.ms));
    m_average->setCurrentIndex(2);
    bar->addWidget(m_average);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("comparisonSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(m_summary, 1);
    layout->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* charts = new QWidget(scroll);
    m_charts = new QGridLayout(charts);
    scroll->setWidget(charts);
    layout->addWidget(scroll, 3);

    m_table = new QTableWidget(0, Columns, this);
    m_table->setObjectName(QStringLiteral("metricsTable"));
    // All captions that change with the language are set in here, so that changeEvent() can have
    // them said again. The captured label is a child of this window and lives as long as it does.
    m_texts.add([this, caption] {
        setWindowTitle(tr("与参比仪器对比"));
        caption->setText(tr("判定所用的平均"));
        // Only the texts are replaced. The items' data and the selection stay, so renewing the
        // captions does not start a comparison by itself.
        for (int i = 0; i < int(std::size(Averagings)); ++i)
            m_average->setItemText(i, tr(Averagings[i].text));
        m_table->setHorizontalHeaderLabels({tr("模块"), tr("平均"), tr("配对数"), tr("斜率"), tr("截距"),
                                            QStringLiteral("R²"), QStringLiteral("RMSE"), QStringLiteral("NRMSE"),
                                            tr("偏差"), tr("说明")});
    });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 2);
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("comparisonNotes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_notes);
    // Connected after the box is filled and its default selected; earlier, those steps would
    // already run a comparison on an empty request.
    connect(m_average, &QComboBox::currentIndexChanged, this, [this] { recompare(); });
    resize(1100, 980);
}

// The captions in the new language, and the comparison said again (its summary, table and charts).
void ComparisonView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_texts.sayAgain();
        // Without records nothing has been compared yet, and there is no result to say again.
        if (!m_request.records.isEmpty())
            recompare();
    }
    QWidget::changeEvent(event);
}

bool ComparisonView::compare(const analysis::FileComparisonRequest& request) {
    m_request = request;
    // An averaging that the box does not offer gives index -1 and leaves the selection alone;
    // recompare() then uses the one selected.
    const int index = m_average->findData(QVariant::fromValue(request.averageMs));
    if (index >= 0 && index != m_average->currentIndex()) {
        // Without the blocker the new index would run recompare() through the signal, and the call
        // below would compare the same files a second time.
        const QSignalBlocker blocker(m_average);
        m_average->setCurrentIndex(index);
    }
    recompare();
    return m_shown.has_value();
}

void ComparisonView::recompare() {
    // The box decides the averaging, whatever the request brought along.
    m_request.averageMs = m_average->currentData().toLongLong();
    auto compared = analysis::CompareFiles(m_request);
    // takeAt() gives up the layout item but deletes neither it nor its widget, so both are deleted
    // here. This comes before the result is looked at, so a failed comparison leaves no charts of
    // the previous one.
    while (QLayoutItem* item = m_charts->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // On an error everything of the previous comparison goes, so that no old figures stand beside
    // the message. Resetting m_shown is also what makes compare() return false.
    if (const auto* error = std::get_if<analysis::FileComparisonError>(&compared)) {
        m_shown.reset();
        m_table->setRowCount(0);
        m_notes->clear();
        m_summary->setStyleSheet(QStringLiteral("color: #a00000;"));
        m_summary->setText(
            tr("无法对比：%1")
                .arg(error->reference ? tr("参比文件 %1：%2")
                                            .arg(QDir::toNativeSeparators(error->reference->path),
                                                 ComparisonWords::referenceError(*error->reference))
                                      : error->text));
        return;
    }
    // The result is moved into the member first; comparison below refers into it, and
    // showScatters() reads the reference's label from it.
    m_shown = std::get<analysis::FileComparison>(std::move(compared));
    const analysis::Comparison& comparison = m_shown->comparison;
    // Takes back the red that an earlier error may have left.
    m_summary->setStyleSheet({});
    // The modules are counted in the first interval, or as 0 if there is none. The last three
    // texts go into one arg() call, so a "%4" within the reference's label is not taken for a
    // place to fill.
    m_summary->setText(tr("%1：%2 个模块对比参比 %3；%4 平均判定：%5")
                           .arg(analysis::QuantityName(comparison.quantity))
                           .arg(comparison.intervals.empty() ? 0 : comparison.intervals.front().units.size())
                           .arg(m_shown->sources.reference.label, analysis::IntervalName(m_request.averageMs),
                                comparison.passed ? tr("全部达标") : tr("有指标未达标或无法计算（—）")));
    showTable(comparison);
    showScatters(comparison);
    QStringList notes;
    for (const analysis::ComparisonNote& note : comparison.notes)
        notes.append(ComparisonWords::note(note));
    m_notes->setText(notes.join(u'\n'));
}

void ComparisonView::showTable(const analysis::Comparison& comparison) {
    m_table->setRowCount(0);
    // Fills one cell, which the table then owns. The default verdict adds neither word nor colour,
    // for cells that are not judged; the verdict's name is kept as the item's data beside the
    // text.
    auto add = [this](int row, int column, const QString& text, Verdict verdict = Verdict::NoTarget) {
        auto* item = new QTableWidgetItem(text);
        if (verdict == Verdict::Pass)
            item->setText(text + tr(" 达标"));
        else if (verdict == Verdict::Miss)
            item->setText(text + tr(" 未达标"));
        if (const QColor colour = VerdictColour(verdict); colour.isValid())
            item->setBackground(colour);
        item->setData(Qt::UserRole, analysis::VerdictName(verdict));
        m_table->setItem(row, column, item);
    };
    // Each interval gives a row per module and one closing row for the spread between the modules:
    // two intervals of three modules make 2 × (3 + 1) = 8 rows.
    for (const analysis::IntervalComparison& interval : comparison.intervals) {
        const QString name =
            analysis::IntervalName(interval.intervalMs) + (interval.deciding ? tr("（判定）") : QString());
        for (const analysis::UnitComparison& unit : interval.units) {
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            const analysis::Agreement& a = unit.agreement;
            add(row, Unit, unit.label);
            add(row, Interval, name);
            add(row, Pairs, QString::number(a.pairs));
            add(row, Slope, Value(a.slope, 3), unit.verdicts.slope);
            add(row, Intercept, Value(a.intercept, 2), unit.verdicts.intercept);
            add(row, R2, Value(a.r2, 3), unit.verdicts.r2);
            add(row, Rmse, Value(a.rmse, 2));
            // The percent sign is added only to a number, so that a missing NRMSE reads as a plain
            // dash.
            add(row, Nrmse, a.nrmse ? Value(a.nrmse, 1) + QStringLiteral(" %") : Value(a.nrmse, 1),
                unit.verdicts.error);
            add(row, Bias, Value(a.bias, 2));
            add(row, Reason, ComparisonWords::reason(a.reason));
        }
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        const analysis::Precision& p = interval.precision;
        add(row, Unit, tr("模块间"));
        add(row, Interval, name);
        add(row, Pairs, QString::number(p.intervals));
        // SD and CV can be missing separately: an SD of 1.234 without a CV reads "SD 1.23 ug/m³,
        // CV —", and without an SD the cell is a dash.
        add(row, Slope,
            p.sd
                ? QStringLiteral("SD %1 ug/m³, CV %2")
                      .arg(Value(p.sd, 2), p.cv ? Value(p.cv, 1) + QStringLiteral(" %") : QStringLiteral("—"))
                : QStringLiteral("—"),
            interval.precisionVerdict);
        add(row, Reason, ComparisonWords::reason(p.reason));
        // This text is wider than one metric, so it takes the cells from Slope (3) to Bias (8): 8
        // - 3 + 1 = 6 columns. The span follows from the enum, which must keep Slope before Bias.
        m_table->setSpan(row, Slope, 1, Bias - Slope + 1);
    }
}

void ComparisonView::showScatters(const analysis::Comparison& comparison) {
    // Only the interval that decides is drawn. If there is none, the grid stays empty, as
    // recompare() has cleared it.
    const analysis::IntervalComparison* deciding = comparison.deciding();
    if (!deciding)
        return;
    // Up to four modules stand two to a row, more of them three to a row. With five modules the
    // last, n = 4, goes to row 1, column 1.
    const int perRow = deciding->units.size() > 4 ? 3 : 2;
    int n = 0;
    for (const analysis::UnitComparison& unit : deciding->units) {
        m_charts->addWidget(scatter(unit, m_shown->sources.reference.label, deciding->intervalMs), n / perRow,
                            n % perRow);
        ++n;
    }
}

// Builds the chart of one module, the reference's means along x and the module's along y. The view
// is returned without a parent and gets one when the caller adds it to the grid.
QWidget* ComparisonView::scatter(const analysis::UnitComparison& unit, const QString& reference,
                                 std::int64_t intervalMs) {
    auto* chart = new QChart;
    chart->setTitle(tr("%1（%2 平均，%3 对）")
                        .arg(unit.label, analysis::IntervalName(intervalMs))
                        .arg(unit.pairs.size()));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* points = new QScatterSeries;
    points->setName(tr("平均值"));
    points->setMarkerSize(7);
    points->setColor(QColor(0, 114, 189));
    points->setBorderColor(QColor(0, 114, 189));
    // Starting from 1 keeps the axes from collapsing to nothing when there are no pairs or all
    // means are 0.
    double high = 1;
    for (std::size_t i = 0; i < unit.pairs.size(); ++i) {
        points->append(unit.pairs.reference[i], unit.pairs.unit[i]);
        high = std::max({high, unit.pairs.reference[i], unit.pairs.unit[i]});
    }
    // A tenth of room above the highest mean: 40 gives 44, which is also where both lines end.
    high *= 1.1;
    auto* identity = new QLineSeries;
    identity->setName(QStringLiteral("1:1"));
    identity->setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    identity->append(0, 0);
    identity->append(high, high);
    chart->addSeries(identity);
    // The fitted line needs both figures. With a slope of 0.9, an intercept of -2 and high at 44
    // it runs from (0, -2) to (44, 37.6), and its name shows the sign apart from the number, as "−
    // 2.00".
    if (unit.agreement.slope && unit.agreement.intercept) {
        auto* fitted = new QLineSeries;
        fitted->setName(tr("拟合 y = %1x %2 %3")
                            .arg(*unit.agreement.slope, 0, 'f', 3)
                            .arg(*unit.agreement.intercept < 0 ? QStringLiteral("−") : QStringLiteral("+"))
                            .arg(std::abs(*unit.agreement.intercept), 0, 'f', 2));
        fitted->setPen(QPen(QColor(217, 83, 25), 1.5));
        fitted->append(0, *unit.agreement.intercept);
        fitted->append(high, *unit.agreement.slope * high + *unit.agreement.intercept);
        chart->addSeries(fitted);
    }
    // Added after the lines, so that the points are drawn over them.
    chart->addSeries(points);
    auto* x = new QValueAxis;
    x->setTitleText(tr("参比 %1 (ug/m³)").arg(QFileInfo(reference).fileName()));
    x->setRange(0, high);
    // This may widen the range to round tick values, so y has to copy the range and the tick count
    // from x afterwards, not from high.
    x->applyNiceNumbers();
    // Both axes alike, so that the 1:1 line is the diagonal.
    auto* y = new QValueAxis;
    y->setTitleText(tr("模块 (ug/m³)"));
    y->setRange(x->min(), x->max());
    y->setTickCount(x->tickCount());
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The axes must be in the chart before a series can attach to them. All series need both axes,
    // or the points and the lines would not share one scale.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The view owns the chart, and the chart its series and axes, so deleting the view in
    // recompare() frees them all.
    auto* view = new QChartView(chart);
    view->setObjectName(QStringLiteral("scatter-") + unit.label);
    view->setMinimumSize(320, 300);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace recordwindow
