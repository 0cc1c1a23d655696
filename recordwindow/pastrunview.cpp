/*
 * Reads a record file in a worker thread, then builds and feeds the views that show it from one
 * m_run. While the worker reads, the widget thread leaves m_run alone, and poll() turns the
 * atomics into progress. Once m_done is seen, finishLoading() joins the worker and either hands a
 * message to m_ended or builds the page. From then on the same timer, at a slower pace, watches
 * the file for growth, and readNewLines() takes in new lines while the follow box is ticked.
 * showRun() brings the selector, trend, table, summary line and message up to date together.
 */
#include "recordwindow/pastrunview.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "recordwindow/historytable.h"
#include "recordwindow/markerpanel.h"
#include "recordwindow/modulepanel.h"
#include "recordwindow/pasthistorymodel.h"
#include "recordwindow/referencetools.h"
#include "recordwindow/trendview.h"

namespace recordwindow {

namespace {
// Lines the worker reads between looks at the cancel flag: a few milliseconds.
constexpr std::size_t LoadSliceLines = 8192;
// The progress bar's look at the worker while it reads, and the look at the file once read.
constexpr int LoadingPollMs = 50;
constexpr int GrowthPollMs = 1000;
} // namespace

PastRunView::PastRunView(const QString& path, Ended ended, QWidget* parent)
    : QWidget(parent), m_path(path), m_ended(std::move(ended)),
      m_run(std::make_unique<record::PastRecord>(path)) {
    setObjectName(QStringLiteral("pastRun"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildLoading();
    // The scale of the progress bar, taken once before the reading begins. A file still being
    // written can be read past this size, which poll() caps.
    m_size = QFileInfo(path).size();
    connect(&m_poll, &QTimer::timeout, this, &PastRunView::poll);
    m_poll.start(LoadingPollMs);
    // From here until the join the run belongs to the worker. m_opened is a plain bool: it is
    // written before the release store of m_done and read after the acquire load in poll(), so the
    // widget thread sees its final value.
    m_worker = std::thread([this] {
        m_opened = m_run->open();
        if (m_opened) {
            // A cancel is noticed between two slices, not within one. Relaxed order is enough, as
            // neither the flag nor the position hands over other data.
            while (!m_cancel.load(std::memory_order_relaxed) && m_run->readOn(LoadSliceLines))
                m_read.store(m_run->position(), std::memory_order_relaxed);
        }
        m_done.store(true, std::memory_order_release);
    });
}

PastRunView::~PastRunView() {
    // A std::thread destroyed while joinable ends the program, so a view closed during loading
    // waits for its worker. Raising the flag first keeps that wait to the step in hand instead of
    // the rest of the file.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void PastRunView::buildLoading() {
    m_loadingPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_loadingPage);
    column->addStretch(1);
    m_loadingWhat = new QLabel(m_loadingPage);
    m_loadingWhat->setWordWrap(true);
    column->addWidget(m_loadingWhat);
    auto* row = new QHBoxLayout;
    m_progress = new QProgressBar(m_loadingPage);
    m_progress->setObjectName(QStringLiteral("loadProgress"));
    m_progress->setRange(0, 1000);
    row->addWidget(m_progress, 1);
    m_cancelButton = new QPushButton(m_loadingPage);
    m_cancelButton->setObjectName(QStringLiteral("cancelLoadButton"));
    row->addWidget(m_cancelButton);
    column->addLayout(row);
    column->addStretch(2);
    layout()->addWidget(m_loadingPage);
    connect(m_cancelButton, &QPushButton::clicked, this, &PastRunView::cancel);
    sayTexts();
}

// The captions of the page shown, loading or loaded, in the language in use.
void PastRunView::sayTexts() {
    // A loading page that still exists means m_follow is not made yet. finishLoading() clears this
    // pointer before buildRun() calls here again.
    if (m_loadingPage) {
        m_loadingWhat->setText(tr("正在读取 %1…").arg(QDir::toNativeSeparators(m_path)));
        m_cancelButton->setText(tr("取消"));
        return;
    }
    m_follow->setText(tr("跟随"));
    m_follow->setToolTip(tr("文件仍在写入时，每秒读入新写的行"));
}

void PastRunView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        sayTexts();
        if (m_loaded) {
            m_model->retranslate();
            showRun();
        }
    }
    QWidget::changeEvent(event);
}

// Only raises the flag. The worker stops after its slice and sets m_done, the next poll() sees
// that, and finishLoading() calls m_ended; the owner hears of it later, not from within this call.
void PastRunView::cancel() {
    m_cancel = true;
}

void PastRunView::poll() {
    if (!m_loaded) {
        if (!m_done.load(std::memory_order_acquire)) {
            const qint64 read = m_read.load(std::memory_order_relaxed);
            // With 3,000,000 of 4,000,000 bytes read this gives 750. An empty file would divide by
            // zero and stays at 0; a position beyond the size noted at the start is held at 1000.
            m_progress->setValue(m_size > 0 ? int(std::min<qint64>(1000, read * 1000 / m_size)) : 0);
            return;
        }
        finishLoading();
        return;
    }
    if (m_follow->isChecked())
        readNewLines();
    else if (m_run->fileSize() != m_seenSize && m_follow->isHidden()) {
        // isHidden() tells whether the box itself was hidden, so the test also works while the
        // whole view is out of sight. Once the box is shown this branch is not taken again;
        // showRun() adds the hint about the growth to the message.
        m_follow->show();
        showRun();
    }
}

// Runs once. The join gives m_run back to the widget thread and makes loading() false. The timer
// must stop here: another poll() with m_loaded still false would join a second time, which
// std::thread answers with an exception.
void PastRunView::finishLoading() {
    m_worker.join();
    m_poll.stop();
    // A cancel that comes after the last slice still counts, even if the file was read in full.
    if (!m_opened || m_cancel) {
        const QString message = m_cancel ? tr("已取消读取 %1。").arg(QDir::toNativeSeparators(m_path))
                                         : notShownMessage();
        // The owner may delete this view: nothing of it is touched after.
        m_ended(this, message);
        return;
    }
    m_loaded = true;
    delete m_loadingPage;
    m_loadingPage = nullptr;
    m_progress = nullptr;
    m_loadingWhat = nullptr;
    m_cancelButton = nullptr;
    m_seenSize = m_run->fileSize();
    buildRun();
    showRun();
    m_poll.start(GrowthPollMs);
}

QString PastRunView::notShownMessage() const {
    const QString name = QDir::toNativeSeparators(m_path);
    switch (m_run->problem()) {
    case record::PastRecord::Problem::NotARecord:
        return tr("%1 不是记录文件：它的第一行不是“# VT28C71-DS record”。请打开本程序或 vt28c71 log 写的记录文件。")
            .arg(name);
    case record::PastRecord::Problem::CannotOpen:
        if (QFileInfo(m_path).isDir())
            return tr("%1 是文件夹，不是记录文件。").arg(name);
        return tr("无法打开 %1（%2）。").arg(name, m_run->error());
    case record::PastRecord::Problem::BadHeader:
        return tr("%1 的文件头不完整，无法读取（%2）。").arg(name, m_run->error());
    case record::PastRecord::Problem::None:
        break;
    }
    return {};
}

void PastRunView::buildRun() {
    // The views and lambdas below keep this pointer or a reference to the run. m_run is set in the
    // constructor and not replaced, so they go on looking at the same object as it grows.
    const record::PastRecord* run = m_run.get();
    auto wall = [run](record::Clock::time_point at) { return run->clock().ms(at); };
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("pastRunInfo"));
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(m_info);

    auto* vertical = new QSplitter(Qt::Vertical, this);
    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    // The trend with the markers' panel under it, their range written from the file.
    auto* trendPane = new QWidget(horizontal);
    auto* trendLayout = new QVBoxLayout(trendPane);
    trendLayout->setContentsMargins(0, 0, 0, 0);
    m_trend = new TrendView(*run->history(), wall, trendPane);
    m_trend->setObjectName(QStringLiteral("pastTrend"));
    m_trend->setMinimumSize(360, 240);
    m_trend->setAcceptDrops(false); // files dropped on the trend go to the window
    m_trend->setSpan(std::chrono::seconds(0));
    m_markers = new MarkerPanel(*m_trend, trendPane);
    m_markers->setRangeSource(this);
    trendLayout->addWidget(m_trend, 1);
    trendLayout->addWidget(m_markers);
    m_modules = new ModulePanel([this] { showModules(); }, horizontal);
    horizontal->addWidget(m_modules);
    horizontal->setStretchFactor(0, 3);
    horizontal->setStretchFactor(1, 1);
    horizontal->setSizes({640, 400});
    m_model = new PastHistoryModel(*run, this);
    m_table = MakeHistoryTable(m_model, vertical);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 2);
    vertical->setSizes({430, 250});
    layout()->addWidget(vertical);

    auto* bottom = new QHBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("pastRunMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(m_message, 1);
    // A reference added to the run: its line on the trend, the comparison of this file against it.
    auto* reference = new ReferenceTools(*m_trend, [this] { return std::variant<QStringList, QString>(QStringList{m_path}); },
                                         m_message, this);
    reference->addButtons(bottom);
    m_follow = new QCheckBox(this);
    m_follow->setObjectName(QStringLiteral("followBox"));
    // Stays hidden until poll() finds that the file has grown, so a finished run offers nothing to
    // follow.
    m_follow->hide();
    bottom->addWidget(m_follow);
    qobject_cast<QVBoxLayout*>(layout())->addLayout(bottom);
    // Ticking the box reads at once instead of waiting up to a second for the next poll().
    connect(m_follow, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            readNewLines();
    });
    sayTexts();
}

// The figures and the trend of the module chosen, or of all of them; with one module those of the
// line, as live.
void PastRunView::showModules() {
    const record::PastRecord* run = m_run.get();
    // The run has a single set of rounds, so the port asked for is ignored.
    const RunFigures figures{run->statistics(),
                             run->checks(),
                             run->history(),
                             run->modules(),
                             [run](const record::ModuleKey& key) { return run->moduleHistory(key); },
                             [run](const QString&) { return run->rounds(); },
                             run->portKey()};
    m_trend->setSources(m_modules->show(figures, [run](record::Clock::time_point at) { return run->clock().ms(at); }));
    m_markers->refresh();
}

void PastRunView::readNewLines() {
    if (!m_loaded)
        return;
    // One slice a call keeps the window responsive: a backlog of 50,000 lines takes three calls,
    // of 20,000, 20,000 and 10,000 lines.
    m_run->readOn(FollowSliceLines);
    m_seenSize = m_run->fileSize();
    if (m_run->generation() != m_shownGeneration || m_run->stopped() != m_shownStopped)
        showRun();
}

void PastRunView::showRun() {
    const record::PastRecord* run = m_run.get();
    m_shownGeneration = run->generation();
    m_shownStopped = run->stopped();
    // The selector takes in the run's modules first, since showModules() shows the figures by its
    // choice.
    m_modules->updateModules(m_run->modules());
    showModules();
    m_model->refresh();
    m_trend->redraw();
    m_markers->refresh();
    QStringList modules;
    for (const auto& [key, module] : run->modules().modules())
        modules << QString::number(key.address);
    m_info->setText(tr("文件：%1    串口：%2    模块：%3    开始：%4    共 %5 条交换")
                        .arg(QDir::toNativeSeparators(m_path), run->port(),
                             modules.isEmpty() ? QStringLiteral("—") : modules.join(tr("、")),
                             run->header().started.isEmpty() ? QStringLiteral("—") : run->header().started)
                        .arg(run->lines()));
    const QString said = problems();
    m_message->setText(said);
    m_message->setStyleSheet(said.isEmpty() ? QString() : QStringLiteral("color: #a00000;"));
}

QString PastRunView::problems() const {
    const record::PastRecord& run = *m_run;
    QStringList said;
    if (run.lines() == 0)
        said << tr("文件中没有交换记录。");
    if (run.stopped()) {
        // "line 12: why"
        const QString error = run.error();
        const qsizetype colon = error.indexOf(QLatin1Char(':'));
        said << tr("第 %1 行无法解析（%2）：此前的 %3 条照常显示，其后的行未读入。")
                    .arg(error.left(colon).section(QLatin1Char(' '), 1), error.mid(colon + 2))
                    .arg(run.lines());
    }
    if (run.unknownResults() > 0) {
        QStringList names;
        for (const std::string& name : run.unknownNames())
            names << QString::fromStdString(name);
        said << tr("%1 行的结果本程序不认识（%2）：按原样显示在历史中，不计入统计和趋势。")
                    .arg(run.unknownResults())
                    .arg(names.join(tr("、")));
    }
    const bool following = m_follow && m_follow->isChecked();
    // While following, a half-written last line is to be expected, as its writer may be in the
    // middle of it.
    if (run.unfinishedLine() && !following)
        said << tr("最后一行不完整（运行可能被中断），未读入。");
    if (m_follow && !m_follow->isHidden() && !following)
        said << tr("文件在打开后仍在增长（可能是正在运行的 vt28c71 log）：勾选“跟随”读入新写的行。");
    if (following)
        said << tr("正在跟随文件，新写的行每秒读入。");
    return said.join(QLatin1Char(' '));
}

bool PastRunView::writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const {
    // Until the worker is joined this thread must not read the run, so the request is refused with
    // a reason instead of waiting.
    if (!m_loaded) {
        error = tr("文件尚未读完");
        return false;
    }
    return m_run->writeRange(beginMs, endMs, path, error);
}

} // namespace recordwindow
