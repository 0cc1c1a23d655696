/*
 * Shows the figures at and between the trend's two markers, and writes the exchanges between them
 * to a file. A marker change reported by the trend, a new range source and a language change all
 * end in refresh(), which reads the markers and sources from the trend afresh instead of keeping
 * copies. Nothing here watches for new readings, so an owner whose run goes on has to call
 * refresh() itself. The export hands the range to the source and reports in a label of its own,
 * which refresh() leaves alone.
 */
#include "recordwindow/markerpanel.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "record/session.h"
#include "recordwindow/rangesource.h"
#include "recordwindow/trendmarkers.h"
#include "recordwindow/trendview.h"

namespace recordwindow {

namespace {

// In the order of the readings in MarkedFigures: refresh() uses one index for both, so swapping
// the names would put each reading's figures under the other's name.
const char* const ReadingNames[2] = {"PM2.5", "PM10"};

// A missing value becomes a dash, unlike the empty cell refresh() writes in the column of a marker
// that is not set.
QString Value(const std::optional<double>& value, int decimals = 1) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("—");
}

} // namespace

MarkerPanel::MarkerPanel(TrendView& trend, QWidget* parent) : QWidget(parent), m_trend(trend) {
    setObjectName(QStringLiteral("markerPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    m_times = new QLabel(this);
    m_times->setObjectName(QStringLiteral("markerTimes"));
    m_times->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_times, 1);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportRangeButton"));
    m_export->setEnabled(false);
    top->addWidget(m_export);
    auto* clear = new QPushButton(this);
    clear->setObjectName(QStringLiteral("clearMarkersButton"));
    top->addWidget(clear);
    layout->addLayout(top);

    m_table = new QTableWidget(0, 8, this);
    m_table->setObjectName(QStringLiteral("markerTable"));
    // Only the fixed captions go here, for changeEvent() to say again; the times and the note
    // contain figures, so refresh() builds them.
    m_texts.add([this, clear] {
        m_export->setText(tr("导出区间…"));
        m_export->setToolTip(tr("把两个标记之间的交换保存为记录文件"));
        clear->setText(tr("清除标记"));
        m_table->setHorizontalHeaderLabels({tr("读数"), tr("标记 1"), tr("标记 2"), tr("差值 (2−1)"), tr("数量"),
                                            tr("最小"), tr("最大"), tr("平均")});
    });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    layout->addWidget(m_table);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("markerNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("markerMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);

    connect(m_export, &QPushButton::clicked, this, &MarkerPanel::chooseExport);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_trend.setMarker(0, std::nullopt);
        m_trend.setMarker(1, std::nullopt);
    });
    // The callback holds this, so the trend must not report a marker change once the panel is
    // gone.
    m_trend.onMarkersChanged([this] { refresh(); });
    // Hidden explicitly, so that showing the parent does not bring up an empty panel; refresh()
    // shows it once a marker is set.
    setVisible(false);
}

// The source is not owned: it must stay alive until another one, or null, is set here.
void MarkerPanel::setRangeSource(const RangeSource* source) {
    m_source = source;
    refresh();
}

// Items are made on first use and kept, so a repeated refresh() changes only the texts that
// differ.
void MarkerPanel::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* item = m_table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                           : Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

void MarkerPanel::refresh() {
    const std::optional<qint64> first = m_trend.marker(0), second = m_trend.marker(1);
    if (!first && !second) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const std::vector<TrendView::Source> sources = m_trend.sources();
    QStringList times;
    for (int which : {0, 1}) {
        const std::optional<qint64> at = m_trend.marker(which);
        times << tr("标记 %1：%2")
                     .arg(which + 1)
                     .arg(at ? m_time.dateTimeMs(*at)
                             : tr("（Ctrl+%1设置）").arg(which == 0 ? tr("单击") : tr("右击")));
    }
    // Signed, not a length: marker 2 lying 1500 ms before marker 1 gives "-1.500 s".
    if (first && second)
        times << QStringLiteral("Δt = %1 s").arg(QString::number(double(*second - *first) / 1000.0, 'f', 3));
    m_times->setText(times.join(QStringLiteral("    ")));
    m_export->setEnabled(m_source && first && second);

    // Each module's readings (or the line's, with one module), a row each.
    const bool range = first && second;
    std::chrono::milliseconds resolution{0};
    // Two rows for each source, so three modules give 2 × 3 = 6. Surplus rows go with their items;
    // those that stay keep theirs for setCell().
    m_table->setRowCount(int(2 * sources.size()));
    int row = 0;
    for (const TrendView::Source& source : sources) {
        const record::History& history = *source.history;
        // Markers are in wall-clock milliseconds, but the measurement takes offsets from the
        // history's own start: with a start at 5000, a marker at 8000 becomes 3000. Each source
        // has its own history, so this is worked out for each.
        const qint64 startMs = m_trend.wallMs(history.start());
        const MarkedFigures figures =
            MeasureMarkers(history, first.value_or(*second) - startMs, second.value_or(*first) - startMs);
        // The coarsest resolution of all sources is the one the note names; zero leaves the note
        // out.
        resolution = std::max(resolution, figures.resolution);
        for (int which : {0, 1}) {
            const MarkedReading& r = figures.readings[which];
            const QString reading = QLatin1String(ReadingNames[which]);
            setCell(row, 0, source.name.isEmpty() ? reading : source.name + u' ' + reading);
            setCell(row, 1, first ? Value(r.at[0]) : QString());
            setCell(row, 2, second ? Value(r.at[1]) : QString());
            // Marker 2 minus marker 1, whichever comes first in time: 12.5 at marker 1 and 10.0 at
            // marker 2 give -2.5.
            setCell(row, 3, r.at[0] && r.at[1] && range ? Value(*r.at[1] - *r.at[0]) : QStringLiteral("—"));
            setCell(row, 4, range ? QString::number(r.count) : QString());
            setCell(row, 5, range ? Value(r.min) : QString());
            setCell(row, 6, range ? Value(r.max) : QString());
            setCell(row, 7, range ? Value(r.mean, 2) : QString());
            ++row;
        }
    }
    // Up to three modules' rows in view; more scroll.
    const int shown = std::min(row, 6);
    // Exactly the header, the shown rows and the frame. Four modules make 8 rows, of which 6 fit,
    // and only then may a scroll bar appear.
    m_table->setFixedHeight(m_table->horizontalHeader()->height() +
                            shown * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth());
    m_table->setVerticalScrollBarPolicy(row > shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QString note;
    if (resolution.count() > 0 && range) {
        note = tr("区间较早的部分已不逐条保留：那里的数量、最小、最大和平均来自每 %1 的汇总，按整段计入")
                   .arg(TrendView::IntervalText(resolution));
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

// The captions in the new language, and the markers' times and figures said again.
void MarkerPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_texts.sayAgain();
        refresh();
    }
    QWidget::changeEvent(event);
}

void MarkerPanel::chooseExport() {
    // The quotes in the pattern fence off the fixed text; without them letters such as d and s in
    // it would be read as date and time fields.
    const QString suggested = QDir(record::Session::DefaultFolder())
                                  .filePath(QDateTime::currentDateTime().toString(
                                      QStringLiteral("'vt28c71-range-'yyyyMMdd-HHmmss'.csv'")));
    const QString path =
        QFileDialog::getSaveFileName(this, tr("导出区间"), suggested, tr("记录文件 (*.csv)"));
    // An empty path means the dialog was cancelled; the last export's message then stays.
    if (!path.isEmpty())
        exportRange(path);
}

bool MarkerPanel::exportRange(const QString& path) {
    const std::optional<qint64> first = m_trend.marker(0), second = m_trend.marker(1);
    // Returns false without touching the message, as nothing was tried.
    if (!m_source || !first || !second)
        return false;
    QString error;
    // Marker 2 may lie before marker 1, so the two are sorted: the source gets the earlier time as
    // the beginning.
    const bool written =
        m_source->writeRange(std::min(*first, *second), std::max(*first, *second), path, error);
    // Success clears the style, or the red of an earlier failure would stay.
    m_message->setStyleSheet(written ? QString() : QStringLiteral("color: #a00000;"));
    // Path and error go into one arg() call: chained calls would take a "%2" within the path for a
    // place to fill.
    m_message->setText(
        written
            ? tr("已导出区间到 %1").arg(QDir::toNativeSeparators(path))
            : tr("无法导出区间到 %1（%2）。请选择可写的文件夹。").arg(QDir::toNativeSeparators(path), error));
    return written;
}

} // namespace recordwindow
