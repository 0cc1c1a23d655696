/*
 * Builds the window that shows the live session's trend, figures and history and controls its
 * recording and exports. Data is pulled: while the window is shown, a timer calls refresh(), which
 * compares the session's generation with the one last shown and updates the views when it has
 * moved. The session does the recording; showRecordState() mirrors its state into the labels and
 * notices a recording that ended by itself. An export runs in slices from a timer of its own,
 * between the window's other events. Texts are kept as functions, in m_texts and m_messageText, so
 * that a language change can say them again.
 */
#include "recordwindow/recordwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/languagemenu.h"
#include "recordwindow/historymodel.h"
#include "recordwindow/historytable.h"
#include "recordwindow/liverangesource.h"
#include "recordwindow/markerpanel.h"
#include "recordwindow/modulepanel.h"
#include "recordwindow/placement.h"
#include "recordwindow/referencetools.h"
#include "recordwindow/runswitch.h"
#include "recordwindow/trendview.h"

namespace recordwindow {

namespace {
// One entry of the time window box. The text is the untranslated source string; it goes through
// tr() when it is put into the box, so the table itself holds no language.
struct SpanChoice {
    const char* text;
    std::chrono::seconds span; // 0: all
};
// The position here is the index in the box: the items are added in this order, and the chosen
// index is used to look up the span. The context named in each entry must be the one tr() uses in
// this class, or the texts are not found in the translation.
constexpr SpanChoice Spans[] = {{QT_TRANSLATE_NOOP("RecordWindow", "1 分钟"), std::chrono::minutes(1)},
                                {QT_TRANSLATE_NOOP("RecordWindow", "10 分钟"), std::chrono::minutes(10)},
                                {QT_TRANSLATE_NOOP("RecordWindow", "1 小时"), std::chrono::hours(1)},
                                {QT_TRANSLATE_NOOP("RecordWindow", "全部"), std::chrono::seconds(0)}};
// Rows written by one exportStep(). A larger number finishes in fewer steps but holds up the
// window longer at each one.
constexpr int ExportSliceLines = 20'000;
} // namespace

RecordWindow::RecordWindow(record::Session& session, QWidget* beside)
    : QWidget(nullptr, Qt::Window), m_session(session), m_beside(beside) {
    setObjectName(QStringLiteral("recordWindow"));
    // The main window alone keeps the tool running: closing it ends the tool, this window with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_texts.add([this] { setWindowTitle(tr("测量记录")); });
    if (beside)
        setWindowIcon(beside->windowIcon());
    buildControls();
    // "语言 / Language" in its context menu, as in the main window's.
    addAction(app::LanguageMenu(this)->menuAction());
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Only the interval is set here; showEvent() starts the timer and hideEvent() stops it, so a
    // hidden window does no refreshing.
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &RecordWindow::refresh);
    // A timer of interval 0 fires as soon as the event loop has dealt with the waiting events, so
    // the export goes on as fast as it can while clicks and repaints still get their turn.
    m_exportTimer.setInterval(0);
    connect(&m_exportTimer, &QTimer::timeout, this, &RecordWindow::exportStep);
    resize(1040, 760);
}

RecordWindow::~RecordWindow() = default;

qint64 RecordWindow::wallMs(record::Clock::time_point at) const {
    return m_session.wallMs(at);
}

// The order of building matters. The bar is filled before buildRunSwitch() puts it into the live
// page, m_openFolder is made by buildFileRow() before its click is connected, and m_message must
// exist before ReferenceTools is given it. The reference buttons come last and so stand at the
// right end of the bar.
void RecordWindow::buildControls() {
    auto wall = [this](record::Clock::time_point at) { return wallMs(at); };
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    auto* spanCaption = new QLabel(this);
    m_texts.add([spanCaption] { spanCaption->setText(tr("时间窗口")); });
    bar->addWidget(spanCaption);
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("spanBox"));
    for (const SpanChoice& choice : Spans)
        m_span->addItem(tr(choice.text));
    // The items are renamed in place, not cleared and added again, so the choice made survives a
    // change of language.
    m_texts.add([this] {
        for (int i = 0; i < int(std::size(Spans)); ++i)
            m_span->setItemText(i, tr(Spans[i].text));
    });
    bar->addWidget(m_span);
    m_pause = new QPushButton(this);
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_pause->setCheckable(true);
    // The caption names what a click will do, so it depends on the state of the button and must
    // ask for it each time it is said.
    m_texts.add([this] { m_pause->setText(m_pause->isChecked() ? tr("继续") : tr("暂停")); });
    bar->addWidget(m_pause);
    auto* picture = new QPushButton(this);
    m_texts.add([picture] { picture->setText(tr("导出图片…")); });
    picture->setObjectName(QStringLiteral("pictureButton"));
    bar->addWidget(picture);
    bar->addStretch(1);
    m_record = new QPushButton(this);
    m_record->setObjectName(QStringLiteral("recordButton"));
    m_texts.add([this] {
        m_record->setText(m_session.isRecording() ? tr("停止记录") : tr("开始记录"));
        m_record->setToolTip(tr("把此后的每次通信写入文档文件夹下的“VT28C71 records”(Ctrl+R)"));
    });
    bar->addWidget(m_record);
    auto* exportButton = new QPushButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    m_texts.add([exportButton] {
        exportButton->setText(tr("导出…"));
        exportButton->setToolTip(tr("把内存中完整保留的最近 %1 条交换保存为记录文件；更早的只保留为趋势和统计的汇总")
                                     .arg(record::History::FullRows));
    });
    bar->addWidget(exportButton);
    auto* vertical = new QSplitter(Qt::Vertical, this);
    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    auto* trendPane = new QWidget(horizontal);
    auto* trendLayout = new QVBoxLayout(trendPane);
    trendLayout->setContentsMargins(0, 0, 0, 0);
    m_trend = new TrendView(m_session.history(), wall, trendPane);
    m_trend->setMinimumSize(360, 240);
    m_markers = new MarkerPanel(*m_trend, trendPane);
    // The window owns the range source; the markers' panel is given a plain pointer to it.
    m_range = std::make_unique<LiveRangeSource>(m_session);
    m_markers->setRangeSource(m_range.get());
    trendLayout->addWidget(m_trend, 1);
    trendLayout->addWidget(m_markers);
    m_modules = new ModulePanel([this] { showModules(); }, horizontal);
    horizontal->setStretchFactor(0, 3);
    horizontal->setStretchFactor(1, 1);
    horizontal->setSizes({640, 400});
    m_model = new HistoryModel(m_session.history(), wall, this);
    m_table = MakeHistoryTable(m_model, vertical);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 2);
    vertical->setSizes({430, 250});
    layout->addWidget(buildRunSwitch(bar, vertical), 1);

    layout->addLayout(buildFileRow());
    layout->addLayout(buildNotesRow());
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("recordMessage"));
    m_message->setWordWrap(true);
    // A path in a message can be copied.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);
    m_reference = new ReferenceTools(
        *m_trend, [this] { return liveRecordFiles(); }, m_message, this);
    m_reference->addButtons(bar);

    // Connected after the items were added, so filling the box does not call this. The index is
    // clamped because a combo box reports -1 when nothing is selected; that is taken as the first
    // entry.
    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_trend->setSpan(Spans[std::clamp(index, 0, int(std::size(Spans)) - 1)].span);
    });
    // The button is already in its new state when toggled is emitted, so the refresh() on
    // continuing finds it unchecked and makes up at once for the redraw put off during the pause.
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        m_pause->setText(paused ? tr("继续") : tr("暂停"));
        m_trend->setHeld(paused);
        if (!paused)
            refresh();
    });
    connect(picture, &QPushButton::clicked, this, &RecordWindow::choosePicture);
    connect(m_record, &QPushButton::clicked, this, &RecordWindow::toggleRecording);
    connect(exportButton, &QPushButton::clicked, this, &RecordWindow::chooseExport);
    connect(m_openFolder, &QPushButton::clicked, this, &RecordWindow::openFolder);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    connect(shortcut, &QShortcut::activated, this, &RecordWindow::toggleRecording);
}

// Puts the live bar above the live views in one widget and hands that to the run switch, so that
// choosing a past run hides the live controls along with the live views.
QWidget* RecordWindow::buildRunSwitch(QHBoxLayout* liveBar, QWidget* liveRun) {
    // The live run's bar and views are one page of the switch; past runs are pages of their own.
    auto* live = new QWidget(this);
    auto* liveLayout = new QVBoxLayout(live);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    liveLayout->addLayout(liveBar);
    liveLayout->addWidget(liveRun, 1);
    m_runs = new RunSwitch(live, this);
    return m_runs;
}

QHBoxLayout* RecordWindow::buildFileRow() {
    auto* status = new QHBoxLayout;
    auto* fileCaption = new QLabel(this);
    m_texts.add([fileCaption] { fileCaption->setText(tr("记录文件：")); });
    status->addWidget(fileCaption);
    m_recordPath = new QLabel(this);
    // Until a file is made; showRecordState() shows it then.
    m_texts.add([this] { m_recordPath->setText(tr("（未记录）")); });
    m_recordPath->setObjectName(QStringLiteral("recordPath"));
    m_recordPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->addWidget(m_recordPath, 1);
    m_openFolder = new QPushButton(this);
    m_texts.add([this] { m_openFolder->setText(tr("打开文件夹")); });
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    // There is nothing to open at first; showRecordState() enables the button once a record file
    // exists.
    m_openFolder->setEnabled(false);
    status->addWidget(m_openFolder);
    auto* folder = new QPushButton(this);
    folder->setObjectName(QStringLiteral("chooseFolderButton"));
    m_texts.add([folder] {
        folder->setText(tr("文件夹…"));
        folder->setToolTip(tr("选择记录文件所在的文件夹（会被记住）"));
    });
    status->addWidget(folder);
    m_lineState = new QLabel(this);
    m_lineState->setObjectName(QStringLiteral("lineState"));
    m_lineState->setStyleSheet(QStringLiteral("color: #a00000;"));
    status->addWidget(m_lineState);

    connect(folder, &QPushButton::clicked, this, &RecordWindow::chooseFolder);
    return status;
}

QHBoxLayout* RecordWindow::buildNotesRow() {
    // A note or the module's serial number, typed in, goes into the record with its time.
    auto* notes = new QHBoxLayout;
    auto* noteCaption = new QLabel(this);
    notes->addWidget(noteCaption);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("noteEdit"));
    notes->addWidget(m_note, 1);
    auto* noteButton = new QPushButton(this);
    noteButton->setObjectName(QStringLiteral("noteButton"));
    notes->addWidget(noteButton);
    auto* serialButton = new QPushButton(this);
    m_texts.add([this, noteCaption, noteButton, serialButton] {
        noteCaption->setText(tr("备注："));
        m_note->setPlaceholderText(tr("备注或模块序列号，写入记录"));
        noteButton->setText(tr("写入备注"));
        serialButton->setText(tr("写入序列号"));
    });
    serialButton->setObjectName(QStringLiteral("serialButton"));
    notes->addWidget(serialButton);
    // The string is the kind under which the session records the text. Enter in the field does the
    // same as the note button; a serial number needs its own button.
    connect(noteButton, &QPushButton::clicked, this, [this] { addNote(QStringLiteral("note")); });
    connect(m_note, &QLineEdit::returnPressed, this, [this] { addNote(QStringLiteral("note")); });
    connect(serialButton, &QPushButton::clicked, this, [this] { addNote(QStringLiteral("serial")); });
    return notes;
}

// The window's texts in the new language; the figures, the history and the trend are said anew at
// once, not at the next refresh.
void RecordWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // This also puts the label of the record file back to its "not recorded" text. The
        // refresh() below must follow it, as showRecordState() then writes the path of an existing
        // file there again.
        m_texts.sayAgain();
        // Empty until the first message has been told; calling an empty std::function would throw.
        if (m_messageText)
            m_message->setText(m_messageText());
        m_model->retranslate();
        // A value that the session's generation is not expected to have, so that refresh() takes
        // the views as out of date although no exchange has come in.
        m_shownGeneration = ~std::uint64_t(0);
        m_trendStale = true;
        refresh();
    }
    QWidget::changeEvent(event);
}

void RecordWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed at the first showing only: a window moved by the user and then closed opens again
    // where it was left.
    if (!m_placed) {
        placeBesideMainWindow();
        m_placed = true;
    }
    // Brings the views up to date at once, since nothing was refreshed while the window was hidden
    // and the timer's first tick is a whole interval away.
    refresh();
    m_refresh.start();
}

void RecordWindow::hideEvent(QHideEvent* event) {
    m_refresh.stop();
    QWidget::hideEvent(event);
}

void RecordWindow::placeBesideMainWindow() {
    if (!m_beside)
        return;
    const QScreen* screen = m_beside->screen();
    if (!screen)
        return;
    // This window's frame is not known before the window manager has framed it: the main window's
    // is taken for it.
    const QRect main = m_beside->frameGeometry();
    const QRect client = m_beside->geometry();
    // The widths of the main window's title bar and borders. With 8 at the left, right and bottom
    // and 31 at the top, a client area of 1040 x 760 makes a frame of 1056 x 799.
    const QMargins frame(client.left() - main.left(), client.top() - main.top(), main.right() - client.right(),
                         main.bottom() - client.bottom());
    const QSize frameSize = size().grownBy(frame);
    const QSize minimum = minimumSizeHint().grownBy(frame);
    const QRect place = PlaceBeside(main, frameSize, minimum, screen->availableGeometry());
    // PlaceBeside() works with whole frames, while resize() takes the size of the client area and
    // move() the corner of the frame. So the margins are taken off the size and not off the
    // position.
    resize(place.size().shrunkBy(frame));
    move(place.topLeft());
}

void RecordWindow::refresh() {
    // Done at each refresh, outside the generation check, because the line and the recording can
    // change state without a new exchange.
    showRecordState();
    const std::uint64_t generation = m_session.generation();
    if (generation != m_shownGeneration) {
        m_shownGeneration = generation;
        // The selector learns of new modules before showModules() uses its choice.
        m_modules->updateModules(m_session.modules());
        showModules();
        m_model->refresh();
        m_trendStale = true;
    }
    // While paused the redraw is put off, not dropped: m_trendStale stays set until a refresh
    // finds the button unchecked. The figures and the history go on in the meantime.
    if (m_trendStale && !m_pause->isChecked()) {
        m_trend->redraw();
        m_markers->refresh();
        m_trendStale = false;
    }
}

// The figures and the trend of the module chosen, or of all of them; with one module those of the
// line, as without a selector.
void RecordWindow::showModules() {
    const record::Session& session = m_session;
    // The figures are gathered from the session at each call. Unlike a past run, the session is
    // asked for the rounds of a given port.
    const RunFigures run{session.statistics(),
                         session.checks(),
                         &session.history(),
                         session.modules(),
                         [&session](const record::ModuleKey& key) { return session.moduleHistory(key); },
                         [&session](const QString& port) { return session.rounds(port); },
                         session.port()};
    m_trend->setSources(m_modules->show(run, [this](auto at) { return wallMs(at); }));
    m_markers->refresh();
}

void RecordWindow::showRecordState() {
    const bool recording = m_session.isRecording();
    // Catches the one refresh at which a recording has gone from running to stopped with an error,
    // so the warning appears once and not at each tick. A stop made with the button does not get
    // here, as toggleRecording() updates m_wasRecording itself. Path and error are copied into the
    // function because it may be called again later, after the session's own values have changed.
    if (m_wasRecording && !recording && !m_session.recordError().isEmpty()) {
        warn([path = QDir::toNativeSeparators(m_session.recordPath()), error = m_session.recordError()] {
            return tr("记录已停止：写入 %1 失败（%2）。\n轮询和历史不受影响；请检查磁盘空间或文件夹后重新开始记录。")
                .arg(path, error);
        });
    }
    m_wasRecording = recording;
    m_record->setText(recording ? tr("停止记录") : tr("开始记录"));
    // Only a file that was made is shown: a recording that could not start leaves none.
    const QString path = QFileInfo(m_session.recordPath()).isFile() ? m_session.recordPath() : QString();
    if (!path.isEmpty()) {
        const QString shown =
            QDir::toNativeSeparators(path) +
            (recording ? tr("（记录中，%1 条）").arg(m_session.recordedLines())
                       : tr("（已停止，%1 条）").arg(m_session.recordedLines()));
        if (m_recordPath->text() != shown)
            m_recordPath->setText(shown);
    }
    m_openFolder->setEnabled(!path.isEmpty() && QFileInfo(path).absoluteDir().exists());
    // Stays empty while the port is open or was never opened, which clears the label.
    QString line;
    switch (m_session.lineState()) {
    case record::Session::LineState::Closed:
        line = tr("串口已关闭");
        break;
    case record::Session::LineState::Lost:
        // Looked at once a second: the device may be back while the port stays closed.
        if (const QString back = m_session.deviceBackAt(); !back.isEmpty())
            line = tr("设备已重新接入（%1），按“打开串口”即可重新打开").arg(back);
        else
            line = tr("设备已断开，串口已关闭");
        break;
    case record::Session::LineState::NeverOpened:
    case record::Session::LineState::Open:
        break;
    }
    // Text and colour are set together, and only when the text changes: red for a closed or lost
    // line, green once the device is back.
    if (m_lineState->text() != line) {
        m_lineState->setText(line);
        m_lineState->setStyleSheet(m_session.deviceBackAt().isEmpty() ? QStringLiteral("color: #a00000;")
                                                                       : QStringLiteral("color: #006000;"));
    }
}

// Gives either the files to compare or the reason why there are none, in words for the user. The
// current path alone is not enough: the file must exist, as a recording that failed to start may
// have left just the path.
std::variant<QStringList, QString> RecordWindow::liveRecordFiles() const {
    if (QFileInfo(m_session.recordPath()).isFile())
        return QStringList{m_session.recordPath()};
    return tr("对比按记录文件计算：请先“开始记录”，记录一段时间后再对比。");
}

void RecordWindow::openFolder() {
    const QString folder = QFileInfo(m_session.recordPath()).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    // No file manager to open it: the path, to copy.
    tell([folder = QDir::toNativeSeparators(folder)] {
        return tr("无法打开文件管理器。记录文件所在的文件夹：%1").arg(folder);
    });
}

// Reads the setting at each call, so a newly chosen folder is used by the next recording without a
// restart. A missing or empty setting means the default folder.
QString RecordWindow::RecordFolder() {
    const QString chosen = QSettings(QStringLiteral("vt28c71"), QStringLiteral("vt28c71"))
                               .value(QStringLiteral("record/folder"))
                               .toString();
    return chosen.isEmpty() ? record::Session::DefaultFolder() : chosen;
}

void RecordWindow::SetRecordFolder(const QString& folder) {
    QSettings(QStringLiteral("vt28c71"), QStringLiteral("vt28c71")).setValue(QStringLiteral("record/folder"), folder);
}

void RecordWindow::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("选择记录文件夹"), RecordFolder());
    // An empty string means the dialog was cancelled; the folder remembered before is kept. A
    // recording under way is not touched, only those started later use the new folder.
    if (folder.isEmpty())
        return;
    SetRecordFolder(folder);
    tell([folder = QDir::toNativeSeparators(folder)] { return tr("新的记录文件将写入 %1").arg(folder); });
}

void RecordWindow::addNote(const QString& kind) {
    // simplified() trims the ends and turns each run of white space, tabs and line breaks
    // included, into one blank: "  SN   12 " becomes "SN 12". A text of blanks alone becomes empty
    // and writes nothing.
    const QString text = m_note->text().simplified();
    if (text.isEmpty())
        return;
    m_session.addNote(kind, text);
    m_note->clear();
    const bool serial = kind == QLatin1String("serial");
    tell([serial, text] { return serial ? tr("已写入序列号：%1").arg(text) : tr("已写入备注：%1").arg(text); });
}

// The message is kept as how to say it, so that a new language says it again in its words.
void RecordWindow::tell(std::function<QString()> text) {
    // Kept before it is shown, so that changeEvent() can call the same function again. It may
    // therefore run long after this call and must hold copies of its values, not references to
    // locals.
    m_messageText = std::move(text);
    m_message->setText(m_messageText());
    // Takes away the red that an earlier warn() may have left.
    m_message->setStyleSheet({});
}

void RecordWindow::warn(std::function<QString()> text) {
    // Must come before the red is set, because tell() clears the style. It also fills m_message,
    // from which the box below takes its text.
    tell(std::move(text));
    m_message->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Not modal: polling, the history and this window go on while it is shown.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), m_message->text(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("recordMessageBox"));
    // Closing the box deletes it, so repeated warnings do not pile up as hidden children of this
    // window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void RecordWindow::toggleRecording() {
    if (m_session.isRecording()) {
        m_session.stopRecording();
        tell([] { return tr("记录已停止。"); });
    } else if (m_session.startRecording(RecordFolder())) {
        tell([] { return tr("正在记录：每次通信结束时写入一行。"); });
    } else {
        warn([path = QDir::toNativeSeparators(m_session.recordPath()), error = m_session.recordError()] {
            return tr("无法开始记录：不能创建 %1（%2）。\n请检查文件夹是否存在、是否可写，磁盘是否已满；"
                      "也可以用“文件夹…”选择另一个文件夹。")
                .arg(path, error);
        });
    }
    // Brought into line before showRecordState() compares it, so that a stop asked for here is not
    // reported as a recording that broke off.
    m_wasRecording = m_session.isRecording();
    showRecordState();
}

void RecordWindow::chooseExport() {
    // The quoted parts of the format are taken literally; without the quotes the "s" in "csv", for
    // one, would be read as seconds.
    const QString suggested = QDir(record::Session::DefaultFolder())
                                  .filePath(QDateTime::currentDateTime().toString(
                                      QStringLiteral("'vt28c71-export-'yyyyMMdd-HHmmss'.csv'")));
    const QString path = QFileDialog::getSaveFileName(this, tr("导出测量记录"), suggested, tr("记录文件 (*.csv)"));
    if (!path.isEmpty())
        exportTo(path);
}

// Starts an export and returns; true means that the file was opened, not that the export is done,
// which exportStep() reports in the message. A call while another export runs replaces that one,
// as there is a single m_export.
bool RecordWindow::exportTo(const QString& path) {
    m_export = std::make_unique<record::HistoryExport>(m_session.history(), m_session.historyHeader());
    m_exportPath = path;
    if (!m_export->open(path)) {
        warn([path = QDir::toNativeSeparators(path), error = m_export->error()] {
            return tr("无法导出到 %1（%2）。请选择可写的文件夹。").arg(path, error);
        });
        m_export.reset();
        return false;
    }
    tell([total = m_export->total()] { return tr("正在导出 %1 条…").arg(total); });
    m_exportTimer.start();
    return true;
}

void RecordWindow::exportStep() {
    // Reached when a second exportTo() replaced a running export and then could not open its file:
    // m_export is gone but the timer still ticks.
    if (!m_export) {
        m_exportTimer.stop();
        return;
    }
    // True means that rows are left for the next tick.
    if (m_export->step(ExportSliceLines))
        return;
    m_exportTimer.stop();
    if (m_export->failed()) {
        warn([path = QDir::toNativeSeparators(m_exportPath), error = m_export->error()] {
            return tr("导出到 %1 失败（%2）。").arg(path, error);
        });
    } else {
        // The counts are copied out because the export object is deleted below, while this
        // function is kept to say the message again in another language.
        tell([written = m_export->written(), leftOut = m_export->leftOut(),
              path = QDir::toNativeSeparators(m_exportPath)] {
            QString text = tr("已导出 %1 条到 %2").arg(written).arg(path);
            if (leftOut > 0)
                text += tr("；更早的 %1 条只保留为趋势和统计的汇总").arg(leftOut);
            return text;
        });
    }
    m_export.reset();
}

void RecordWindow::choosePicture() {
    const QString suggested = QDir(record::Session::DefaultFolder())
                                  .filePath(QDateTime::currentDateTime().toString(
                                      QStringLiteral("'vt28c71-trend-'yyyyMMdd-HHmmss'.png'")));
    const QString path = QFileDialog::getSaveFileName(this, tr("导出趋势图"), suggested, tr("PNG 图片 (*.png)"));
    if (!path.isEmpty() && !saveTrendPicture(path))
        warn([path = QDir::toNativeSeparators(path)] { return tr("无法保存图片 %1。请选择可写的文件夹。").arg(path); });
}

// Saves the trend as it is on screen with a title line above it: window title, port and the range
// shown. Returns false when the image cannot be written, which choosePicture() turns into a
// warning.
bool RecordWindow::saveTrendPicture(const QString& path) {
    const QPixmap trend = m_trend->grab();
    const auto [beginMs, endMs] = m_trend->shownRange();
    // Cutting each time to 19 characters, the length of "yyyy-MM-dd HH:mm:ss", leaves out what
    // follows the seconds.
    const QString title = QStringLiteral("%1 — %2 — %3 – %4")
                              .arg(windowTitle(), m_session.portDescription(),
                                   m_time.dateTimeMs(beginMs).left(19), m_time.dateTimeMs(endMs).left(19));
    const int band = fontMetrics().height() + 8;
    QImage picture(trend.width(), trend.height() + band, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font());
    painter.drawText(QRect(6, 0, picture.width() - 12, band), Qt::AlignVCenter | Qt::AlignLeft, title);
    painter.drawPixmap(0, band, trend);
    // Ends the painting before the image is written out.
    painter.end();
    return picture.save(path, "PNG");
}

} // namespace recordwindow
