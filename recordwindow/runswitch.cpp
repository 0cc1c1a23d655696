/*
 * Switches between an optional live widget and the record files opened beside it, each file having
 * its own page in a stack and its own entry in a selector. An entry carries its page's pointer as
 * item data, so pages are found by pointer and the two orders need not match. open adds page and
 * entry together, and ended removes both, whether the close button or the view's own callback asks
 * for it. Without a live widget, a label fills the stack while no file is open.
 */
#include "recordwindow/runswitch.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "recordwindow/pastrunview.h"
#include "recordwindow/recordwindow.h"

namespace recordwindow {

namespace {
// Null data gives an empty list, and URLs that are not local files are left out, so a mixed drop
// yields just its local files.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}
} // namespace

RunSwitch::RunSwitch(QWidget* live, QWidget* parent) : QWidget(parent), m_live(live) {
    setObjectName(QStringLiteral("runSwitch"));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* caption = new QLabel(this);
    bar->addWidget(caption);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("runBox"));
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(m_choice);
    auto* openButton = new QPushButton(this);
    openButton->setObjectName(QStringLiteral("openRecordButton"));
    bar->addWidget(openButton);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("closeRunButton"));
    m_close->setEnabled(false);
    bar->addWidget(m_close);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_pages = new QStackedWidget(this);
    if (m_live) {
        m_pages->addWidget(m_live);
        // The live entry gets no item data; showChoice reads that as a null page and falls back to
        // m_live.
        m_choice->addItem(QString());
    } else {
        m_empty = new QLabel(this);
        m_empty->setObjectName(QStringLiteral("noRunLabel"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_pages->addWidget(m_empty);
        m_choice->setEnabled(false);
    }
    layout->addWidget(m_pages, 1);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("runMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);

    m_texts.add([this, caption, openButton] {
        caption->setText(tr("运行"));
        m_choice->setToolTip(tr("实时运行，或打开的记录文件（每个文件单独显示，不与实时数据混合）"));
        openButton->setText(tr("打开记录…"));
        openButton->setToolTip(tr("打开一个或多个记录文件（也可以把文件拖到窗口上）"));
        m_close->setText(tr("关闭文件"));
        if (m_live)
            m_choice->setItemText(0, tr("实时")); // the live run stays first
        else
            m_empty->setText(tr("没有打开的记录。用“打开记录…”或把记录文件拖到这里。"));
    });
    connect(openButton, &QPushButton::clicked, this, &RunSwitch::chooseFiles);
    connect(m_close, &QPushButton::clicked, this, &RunSwitch::closeShown);
    // Connected last, because adding the live entry to the empty selector already changes its
    // index.
    connect(m_choice, &QComboBox::currentIndexChanged, this, &RunSwitch::showChoice);
}

void RunSwitch::open(const QStringList& paths) {
    int first = -1;
    for (const QString& path : paths) {
        auto* view = new PastRunView(
            path, [this](PastRunView* ended, const QString& message) { this->ended(ended, message); }, m_pages);
        // The page has to be in the stack before its entry is added: the first entry in an empty
        // selector becomes current at once and calls showChoice, which ignores pages outside the
        // stack.
        m_pages->addWidget(view);
        if (m_empty) {
            // removeWidget does not delete the label, so ended can put it back later.
            m_pages->removeWidget(m_empty);
            m_choice->setEnabled(true);
        }
        m_choice->addItem(QFileInfo(path).fileName(), QVariant::fromValue(static_cast<QWidget*>(view)));
        m_choice->setItemData(m_choice->count() - 1, QDir::toNativeSeparators(path), Qt::ToolTipRole);
        // Remembers the first of the new entries. With the live run and one file at 0 and 1,
        // opening two more adds 2 and 3, and 2 is shown.
        if (first < 0)
            first = m_choice->count() - 1;
    }
    if (first >= 0) {
        say({}, false);
        m_choice->setCurrentIndex(first);
        // setCurrentIndex signals nothing when the index is already current, so the page is also
        // set directly; doing it twice does no harm.
        showChoice(first);
    }
}

void RunSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_texts.sayAgain();
    QWidget::changeEvent(event);
}

void RunSwitch::chooseFiles() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, tr("打开记录"), RecordWindow::RecordFolder(), tr("记录文件 (*.csv);;所有文件 (*)"));
    if (!paths.isEmpty())
        open(paths);
}

QList<PastRunView*> RunSwitch::pastRuns() const {
    QList<PastRunView*> runs;
    for (int i = 0; i < m_choice->count(); ++i) {
        if (auto* view = dynamic_cast<PastRunView*>(m_choice->itemData(i).value<QWidget*>()))
            runs << view;
    }
    return runs;
}

PastRunView* RunSwitch::shownRun() const {
    return dynamic_cast<PastRunView*>(m_pages->currentWidget());
}

void RunSwitch::showChoice(int index) {
    QWidget* page = index < 0 ? nullptr : m_choice->itemData(index).value<QWidget*>();
    if (!page)
        page = m_live ? m_live : m_empty;
    // When the last file is closed without a live run, the selector reports -1 while the label is
    // still outside the stack. The check skips that moment, and ended calls again once the label
    // is back.
    if (page && m_pages->indexOf(page) >= 0)
        m_pages->setCurrentWidget(page);
    m_close->setEnabled(shownRun() != nullptr);
}

void RunSwitch::closeShown() {
    if (PastRunView* view = shownRun())
        ended(view, {});
}

void RunSwitch::ended(PastRunView* view, const QString& message) {
    for (int i = 0; i < m_choice->count(); ++i) {
        // The live entry holds a null pointer, so it never matches a view and keeps its place at
        // index 0.
        if (m_choice->itemData(i).value<QWidget*>() == view) {
            m_choice->removeItem(i);
            break;
        }
    }
    m_pages->removeWidget(view);
    // The call may come from the view's own callback, so deletion waits for the event loop.
    view->deleteLater();
    if (m_pages->count() == 0 && m_empty) {
        m_pages->addWidget(m_empty);
        m_choice->setEnabled(false);
    }
    // Removing the entry may already have called showChoice while the view was still in the stack.
    // This second call brings page and close button in line with the selector.
    showChoice(m_choice->currentIndex());
    if (!message.isEmpty())
        say(message, true);
}

void RunSwitch::say(const QString& text, bool warning) {
    // Several files that cannot be shown are each said.
    const bool append = warning && !m_message->styleSheet().isEmpty() && !m_message->text().isEmpty();
    // A non-empty style marks the text shown as a warning, so it must be read before it is set
    // below. Two failed files give two lines; a plain message replaces them.
    m_message->setText(append ? m_message->text() + QLatin1Char('\n') + text : text);
    m_message->setStyleSheet(warning ? QStringLiteral("color: #a00000;") : QString());
}

void RunSwitch::dragEnterEvent(QDragEnterEvent* event) {
    // A drop is delivered only if the drag was accepted here.
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void RunSwitch::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    open(files);
}

} // namespace recordwindow
