/*
 * Runs a batch test from a table with one row per slot and turns its outcomes into verdicts,
 * reports and log lines. A start has the rows, the plan and the reference checked, then builds a
 * master::BatchTest and the matching judging settings in m_judging. Progress from the batch sets
 * deadlines per slot, which a timer counts down between polls; its finished signal leads to
 * judging, the verdict cells and the station log. A retest works on the batch of the last start,
 * so it needs one. Message and verdict texts are kept as functions, so that a language change can
 * say them again.
 */
#include "station/slotspage.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "master/stationlog.h"
#include "protocol/modbus.h"

namespace station {

namespace {

// The order is the table's column order, and the header labels in the constructor are listed in
// the same order, with an empty one for the retest button. ColumnCount stays last, as it gives the
// table its width.
enum Column { PortColumn, AddressColumn, SerialColumn, Pm25Column, Pm10Column, LeftColumn, VerdictColumn,
              RetestColumn, ColumnCount };
// The values are the indexes of the reference box's entries, so their order must match the
// references array in the constructor. prepare switches on them.
enum Reference { NoReference, MedianReference, ModuleReference, FileReference };
constexpr int DefaultSlots = 8;
constexpr int MostSlots = 64;
// Serial numbers are text for the log and file names; longer than this is no label's number.
constexpr int LongestSerial = 64;
// The verdict, to be read from the next workplace.
constexpr int VerdictPointSize = 16;
// How often the time left is counted down between a slot's polls.
constexpr std::chrono::milliseconds TickEvery{250};

const char* const TestingColour = "#fff1a8";
const char* const PassColour = "#bfe8c4";
const char* const FailColour = "#f6c0c0";
const char* const AbortedColour = "#ffd8a0";


} // namespace

SlotsPage::SlotsPage(QWidget* parent)
    : QWidget(parent), m_count(new QSpinBox(this)), m_baud(new QComboBox(this)), m_plan(new QLineEdit(this)),
      m_reference(new QComboBox(this)), m_referenceValue(new QLineEdit(this)),
      m_startButton(new QPushButton(this)), m_stopButton(new QPushButton(this)),
      m_message(new QLabel(this)), m_table(new QTableWidget(0, ColumnCount, this)), m_ticker(new QTimer(this)) {
    m_ticker->setInterval(TickEvery);
    connect(m_ticker, &QTimer::timeout, this, &SlotsPage::tick);
    m_count->setObjectName(QStringLiteral("slotCount"));
    m_count->setRange(1, MostSlots);
    m_baud->setObjectName(QStringLiteral("testBaud"));
    // The number travels as item data beside its text; prepare reads the data, not the text.
    for (const int baud : protocol::ModuleBauds) {
        m_baud->addItem(QString::number(baud), baud);
    }
    m_baud->setCurrentText(QStringLiteral("9600"));
    m_plan->setObjectName(QStringLiteral("planFile"));
    m_reference->setObjectName(QStringLiteral("reference"));
    // Four empty entries hold the places. The texts are set by index later, so a language change
    // renames them without moving the selection.
    m_reference->addItems({QString(), QString(), QString(), QString()});
    m_referenceValue->setObjectName(QStringLiteral("referenceValue"));
    // The box already stands at its first entry before its signal is connected, so the field's
    // state for "no reference" is set by hand here.
    m_referenceValue->setEnabled(false);
    m_startButton->setObjectName(QStringLiteral("startTest"));
    m_stopButton->setObjectName(QStringLiteral("stopTest"));
    m_stopButton->setEnabled(false);
    m_message->setObjectName(QStringLiteral("testMessage"));
    m_message->setWordWrap(true);
    tell([] { return tr("扫描或输入每个模块的序列号，回车后转到下一个槽位；然后按“开始测试”。"); });
    m_table->setObjectName(QStringLiteral("slots"));
    m_table->horizontalHeader()->setSectionResizeMode(VerdictColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(SerialColumn, QHeaderView::Interactive);
    m_table->setColumnWidth(SerialColumn, 180);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* top = new QHBoxLayout;
    auto* countCaption = new QLabel(this);
    top->addWidget(countCaption);
    top->addWidget(m_count);
    auto* baudCaption = new QLabel(this);
    top->addWidget(baudCaption);
    top->addWidget(m_baud);
    auto* planCaption = new QLabel(this);
    top->addWidget(planCaption);
    top->addWidget(m_plan, 1);
    auto* referenceCaption = new QLabel(this);
    top->addWidget(referenceCaption);
    top->addWidget(m_reference);
    top->addWidget(m_referenceValue, 1);
    top->addWidget(m_startButton);
    top->addWidget(m_stopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_message);
    layout->addWidget(m_table, 1);
    connect(m_count, &QSpinBox::valueChanged, this, &SlotsPage::setSlotCount);
    connect(m_reference, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_referenceValue->setEnabled(index == ModuleReference || index == FileReference); });
    connect(m_startButton, &QPushButton::clicked, this, &SlotsPage::start);
    connect(m_stopButton, &QPushButton::clicked, this, &SlotsPage::stop);
    // The caption labels are local variables, so their pointers are captured by copy. The labels
    // themselves are children of the page and outlive the constructor.
    m_texts.add([=, this] {
        m_startButton->setText(tr("开始测试"));
        m_stopButton->setText(tr("停止"));
        m_plan->setPlaceholderText(tr("内置计划"));
        const QString references[] = {tr("无参考"), tr("批次中位数"), tr("总线上的参考模块（地址）"), tr("参考文件")};
        for (int i = 0; i < int(std::size(references)); ++i)
            m_reference->setItemText(i, references[i]);
        m_table->setHorizontalHeaderLabels({tr("端口"), tr("地址"), tr("序列号"), QStringLiteral("PM2.5"),
                                            QStringLiteral("PM10"), tr("剩余"), tr("结果"), {}});
        countCaption->setText(tr("槽位数"));
        baudCaption->setText(tr("波特率"));
        planCaption->setText(tr("测试计划"));
        referenceCaption->setText(tr("参考"));
    });
    // This makes the first rows: the table starts with none, and the change from the spin box's
    // minimum of 1 to 8 emits valueChanged, which calls setSlotCount. It must follow the connect
    // above, and a default of 1 would emit nothing.
    m_count->setValue(DefaultSlots);
}

// The page's captions, each row's and each verdict in the new language; the time left is said at the
// next tick.
void SlotsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_texts.sayAgain();
        m_message->setText(m_messageText());
        for (int row = 0; row < slotCount(); ++row) {
            sayRow(row);
            // A row that has not been tested yet has no stored text, and its verdict cell stays
            // empty.
            if (const auto state = m_stateTexts.constFind(row); state != m_stateTexts.cend())
                m_table->item(row, VerdictColumn)->setText((*state)());
        }
    }
    QWidget::changeEvent(event);
}

void SlotsPage::sayRow(int row) {
    serialField(row)->setPlaceholderText(tr("扫描序列号"));
    qobject_cast<QPushButton*>(m_table->cellWidget(row, RetestColumn))->setText(tr("重测"));
}

// The message is kept as how to say it, so that a new language says it again in its words.
void SlotsPage::tell(std::function<QString()> text) {
    // The function is moved into the member first and called from there; the parameter is empty
    // after the move.
    m_messageText = std::move(text);
    m_message->setText(m_messageText());
}

SlotsPage::~SlotsPage() = default;

int SlotsPage::slotCount() const {
    return m_table->rowCount();
}

// Grows or shrinks the table at its end, so the rows that stay keep their serial numbers and
// readings. The spin box and this method call each other: setValue emits valueChanged, which comes
// back here with the same count, finds no rows to add and stops. The count should lie within the
// spin box's range of 1 to 64, since the box clamps what it is given.
void SlotsPage::setSlotCount(int count) {
    const int before = m_table->rowCount();
    m_table->setRowCount(count);
    // Without this, shrinking from 8 to 5 rows and growing back would leave old texts for rows 5
    // to 7, and the next language change would write them into the new, untested rows.
    for (int row = count; row < before; ++row)
        m_stateTexts.remove(row);
    for (int row = before; row < count; ++row) {
        addRow(row);
    }
    if (m_count->value() != count) {
        m_count->setValue(count);
    }
}

// Fills a new row with defaults: row 0 gets address 1, row 7 gets address 8. The table owns the
// items and cell widgets set here and deletes them with the row. The lambdas hold the row number,
// which stays right because rows come and go only at the table's end.
void SlotsPage::addRow(int row) {
    m_table->setItem(row, PortColumn, new QTableWidgetItem(QStringLiteral("COM1")));
    m_table->setItem(row, AddressColumn, new QTableWidgetItem(QString::number(row + 1)));
    for (const int column : {Pm25Column, Pm10Column, LeftColumn, VerdictColumn}) {
        auto* item = new QTableWidgetItem;
        // Enabled without the editable flag makes these cells read-only. The port and address
        // cells keep the default flags, so the operator can type in them.
        item->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, column, item);
    }
    QFont big = m_table->item(row, VerdictColumn)->font();
    big.setPointSize(VerdictPointSize);
    big.setBold(true);
    m_table->item(row, VerdictColumn)->setFont(big);
    auto* field = new QLineEdit(m_table);
    field->setObjectName(QStringLiteral("serial%1").arg(row));
    field->setMaxLength(LongestSerial);
    m_table->setCellWidget(row, SerialColumn, field);
    connect(field, &QLineEdit::returnPressed, this, [this, row] { entered(row); });
    auto* again = new QPushButton(m_table);
    again->setObjectName(QStringLiteral("retest%1").arg(row));
    again->setEnabled(false);
    m_table->setCellWidget(row, RetestColumn, again);
    connect(again, &QPushButton::clicked, this, [this, row] { retest(row); });
    sayRow(row);
}

void SlotsPage::setAddresses(const QString& port, const QList<int>& addresses) {
    // An empty list leaves the table as it is, rather than shrinking it to no rows.
    if (addresses.isEmpty()) {
        return;
    }
    setSlotCount(static_cast<int>(addresses.size()));
    for (int row = 0; row < addresses.size(); ++row) {
        m_table->item(row, PortColumn)->setText(port);
        m_table->item(row, AddressColumn)->setText(QString::number(addresses.at(row)));
    }
}

QString SlotsPage::port(int slot) const {
    return m_table->item(slot, PortColumn)->text().trimmed();
}

int SlotsPage::address(int slot) const {
    // Text that is no number gives 0, which prepare refuses as below the lowest address.
    return m_table->item(slot, AddressColumn)->text().toInt();
}

QString SlotsPage::serial(int slot) const {
    return serialField(slot)->text().trimmed();
}

QLineEdit* SlotsPage::serialField(int slot) const {
    return qobject_cast<QLineEdit*>(m_table->cellWidget(slot, SerialColumn));
}

QString SlotsPage::verdictText(int slot) const {
    return m_table->item(slot, VerdictColumn)->text();
}

void SlotsPage::entered(int slot) {
    // The signal goes out for the last row too; only the move of the focus needs a next row.
    emit serialEntered(slot, serial(slot));
    if (slot + 1 < m_table->rowCount()) {
        serialField(slot + 1)->setFocus(Qt::OtherFocusReason);
        m_table->scrollToItem(m_table->item(slot + 1, PortColumn));
    }
}

// The batch as the page stands: its slots, the plan, the reference; false with the problem shown.
bool SlotsPage::prepare() {
    QList<master::BatchSlot> units;
    for (int row = 0; row < slotCount(); ++row) {
        // The range is checked before the cast to std::uint8_t below, which would wrap a typed 300
        // to 44. The first bad row ends the check and is named counting from 1, so row 2 is
        // reported as slot 3.
        const int at = address(row);
        if (serial(row).isEmpty() || at < 1 || at >= protocol::ReadAddressStation || port(row).isEmpty()) {
            tell([row] { return tr("槽位 %1 缺少序列号、端口或有效地址（1-249）。").arg(row + 1); });
            return false;
        }
        units.append({port(row), static_cast<std::uint8_t>(at), serial(row)});
    }
    analysis::TestPlan plan = analysis::BuiltInPlan();
    if (!m_plan->text().trimmed().isEmpty()) {
        const auto read = analysis::ReadPlan(m_plan->text().trimmed());
        if (const auto* problem = std::get_if<analysis::PlanProblem>(&read)) {
            // The problem's text is made now and kept as a string. After a language change only
            // the sentence around it is said anew.
            tell([text = problem->text(m_plan->text().trimmed())] { return tr("测试计划有误：%1").arg(text); });
            return false;
        }
        plan = std::get<analysis::TestPlan>(read);
    }
    master::BatchSettings settings;
    settings.times = master::BatchTimesOf(plan.warmUpSeconds, plan.testSeconds, plan.pollIntervalSeconds);
    settings.line.baud = m_baud->currentData().toInt();
    // The folder is fixed here for the whole run: finished opens the log in m_judging.directory,
    // not in m_directory.
    settings.directory = m_directory.isEmpty() ? master::StationLog::defaultDirectory() : m_directory;
    settings.program = QStringLiteral("vt28c71-station");
    // A fresh object, so that no reference kind or file of an earlier run carries over into this
    // one.
    m_judging = report::BatchJudging{};
    m_judging.plan = plan;
    m_judging.directory = settings.directory;
    const QString value = m_referenceValue->text().trimmed();
    switch (m_reference->currentIndex()) {
    case MedianReference:
        m_judging.reference = report::ReferenceKind::Median;
        // Set for the median alone; the other kinds leave the batch's own default.
        settings.pollNeighbours = true;
        break;
    case ModuleReference: {
        const int reference = value.toInt();
        if (reference < 1 || reference >= protocol::ReadAddressStation) {
            tell([] { return tr("请输入参考模块的地址（1-249）。"); });
            return false;
        }
        m_judging.reference = report::ReferenceKind::Module;
        settings.referenceAddress = static_cast<std::uint8_t>(reference);
        break;
    }
    case FileReference:
        if (value.isEmpty()) {
            tell([] { return tr("请输入参考文件的路径。"); });
            return false;
        }
        m_judging.reference = report::ReferenceKind::File;
        m_judging.referenceFile = value;
        break;
    default:
        break;
    }
    // Without a tester set, the station and operator names keep the values of the fresh
    // BatchJudging.
    if (m_tester) {
        std::tie(m_judging.station, m_judging.operatorName) = m_tester();
    }
    // The old batch is replaced only here, after the checks have passed, so a refused start leaves
    // it in place. Replacing it destroys it along with its connections. The new signals are
    // connected before start, so that none is missed.
    m_batch = std::make_unique<master::BatchTest>(settings);
    connect(m_batch.get(), &master::BatchTest::progress, this, &SlotsPage::showProgress);
    connect(m_batch.get(), &master::BatchTest::finished, this, &SlotsPage::finished);
    m_batch->start(units);
    return true;
}

void SlotsPage::start() {
    if (running()) {
        return;
    }
    // The rows are repainted only after this succeeds; a refused start leaves the earlier verdicts
    // on show, with the problem in the message line.
    if (!prepare()) {
        return;
    }
    for (int row = 0; row < slotCount(); ++row) {
        setState(row, [] { return tr("预热中"); }, QLatin1String(TestingColour));
    }
    tell([] { return tr("测试中……"); });
    setRunning(true);
}

// Only asks the batch to end. The buttons and the running state change later, when its finished
// signal arrives.
void SlotsPage::stop() {
    if (m_batch) {
        m_batch->stop();
    }
}

void SlotsPage::retest(int slot) {
    // The order counts: the batch is asked only when it exists and nothing runs, and if it
    // refuses, the page stays unchanged. It gets the slot number alone, so text typed into the row
    // since the start is not passed on.
    if (running() || !m_batch || !m_batch->retest(slot)) {
        return;
    }
    setState(slot, [] { return tr("预热中"); }, QLatin1String(TestingColour));
    tell([slot] { return tr("槽位 %1 重测中……").arg(slot + 1); });
    setRunning(true);
}

void SlotsPage::showProgress(int slot, const master::SlotProgress& progress) {
    // Done is skipped because the verdict comes through finished; a deadline set here would have
    // tick write over the cell.
    if (slot < 0 || slot >= slotCount() || progress.state == master::SlotState::Done) {
        return;
    }
    if (progress.pm25) {
        // Both readings are expected together: pm10 is dereferenced on the strength of pm25 being
        // set.
        m_table->item(slot, Pm25Column)->setText(QString::number(*progress.pm25, 'f', 1));
        m_table->item(slot, Pm10Column)->setText(QString::number(*progress.pm10, 'f', 1));
    }
    // The durations left become points in time, so tick can count down without hearing from the
    // module. The direct call shows the new values without waiting for the timer.
    m_deadlines[slot] = {QDeadlineTimer(progress.warmUpLeft), QDeadlineTimer(progress.left)};
    tick();
}

void SlotsPage::tick() {
    for (auto it = m_deadlines.cbegin(); it != m_deadlines.cend(); ++it) {
        // Rounded up to whole seconds: 1500 ms shows 2, 1 ms still shows 1, and 0 appears only
        // once the time is over.
        const qint64 seconds = (it->test.remainingTime() + 999) / 1000;
        m_table->item(it.key(), LeftColumn)->setText(tr("%1 秒").arg(seconds));
        const bool testing = it->warmUp.hasExpired();
        setState(it.key(), [testing] { return testing ? tr("测试中") : tr("预热中"); }, QLatin1String(TestingColour));
    }
}

void SlotsPage::showVerdict(const report::JudgedUnit& unit) {
    const int slot = unit.report.unit.slot;
    const analysis::TestVerdict& verdict = unit.report.verdict;
    // Taken out before the verdict is written, or the next tick would put the testing text and
    // colour back.
    m_deadlines.remove(slot);
    m_table->item(slot, LeftColumn)->setText(QString());
    QTableWidgetItem* cell = m_table->item(slot, VerdictColumn);
    // The tooltip leads to the written report; where there is none, it gives the reason for the
    // abort.
    cell->setToolTip(unit.htmlPath.isEmpty() ? verdict.abortDetail : unit.htmlPath);
    switch (verdict.outcome) {
    case analysis::Outcome::Pass:
        setState(slot, [] { return tr("通过"); }, QLatin1String(PassColour));
        break;
    case analysis::Outcome::Fail:
        setState(slot, [failed = verdict.failed().join(QStringLiteral("; "))] { return tr("失败：%1").arg(failed); },
                 QLatin1String(FailColour));
        break;
    case analysis::Outcome::Aborted:
        setState(slot, [detail = verdict.abortDetail] { return tr("中止：%1").arg(detail); },
                 QLatin1String(AbortedColour));
        break;
    }
}

void SlotsPage::finished(const QList<master::SlotOutcome>& outcomes) {
    const QList<report::JudgedUnit> judged = report::JudgeBatch(m_judging, outcomes);
    master::StationLog log(m_judging.directory);
    // One problem variable serves opening and appending. After the first failure nothing more is
    // appended, but the remaining verdicts are still shown, and the message reports that failure.
    std::optional<QString> problem = log.open();
    const master::TestContext context{m_judging.station, m_judging.operatorName,
                                      m_judging.plan.source.isEmpty() ? QStringLiteral("built-in")
                                                                      : m_judging.plan.source,
                                      m_judging.plan.sha256};
    for (const report::JudgedUnit& unit : judged) {
        showVerdict(unit);
        if (!problem) {
            problem = log.append(master::TestEvent(unit.report.unit, analysis::OutcomeName(unit.report.verdict.outcome),
                                                   unit.report.verdict.failed(), context));
        }
    }
    tell([problem, directory = m_judging.directory] {
        return problem ? tr("站点记录写不进去：%1").arg(*problem) : tr("测试完成。报告和站点记录在 %1。").arg(directory);
    });
    // Comes after the verdicts and log lines, because a window waiting to close does so on the
    // runningChanged this emits.
    setRunning(false);
    emit batchDone();
}

void SlotsPage::setState(int slot, std::function<QString()> text, const QString& colour) {
    QTableWidgetItem* cell = m_table->item(slot, VerdictColumn);
    // The text is called before it is moved into the hash; the other way round it would be an
    // empty function, and calling that throws.
    cell->setText(text());
    m_stateTexts.insert(slot, std::move(text));
    cell->setBackground(QColor(colour));
}

void SlotsPage::setRunning(bool running) {
    if (running) {
        m_ticker->start();
    } else {
        m_ticker->stop();
        // Drops what is left of the deadlines, so a later retest counts down only its own slot.
        m_deadlines.clear();
    }
    m_startButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
    // The slot count is locked during a run, so the operator cannot remove rows the batch still
    // reports on.
    m_count->setEnabled(!running);
    for (int row = 0; row < slotCount(); ++row) {
        // Retesting needs a batch from an earlier start; once there is one, the button works in
        // every row.
        m_table->cellWidget(row, RetestColumn)->setEnabled(!running && m_batch);
    }
    // Emitted last, so that listeners find the buttons already in their new state.
    emit runningChanged(running);
}

} // namespace station
