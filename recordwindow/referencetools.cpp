/*
 * Reads a reference instrument's file for a run, draws its series on the trend and opens a
 * comparison with the run's record files. A successful addReference sets m_reference and
 * m_quantity together, and openComparison builds its request from them, so it refuses until a file
 * has been read. The record files are asked for through a callback at each comparison, since they
 * may have changed in between.
 */
#include "recordwindow/referencetools.h"

#include <QEvent>

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "recordwindow/comparisonview.h"
#include "recordwindow/comparisonwords.h"
#include "recordwindow/trendview.h"

namespace recordwindow {

// The trend is held by reference and the label by bare pointer, so both must outlive this object.
ReferenceTools::ReferenceTools(TrendView& trend, RecordFiles recordFiles, QLabel* message, QWidget* parent)
    : QObject(parent), m_trend(trend), m_recordFiles(std::move(recordFiles)), m_message(message),
      m_parent(parent) {}

void ReferenceTools::addButtons(QBoxLayout* bar) {
    auto* add = new QPushButton(m_parent);
    add->setObjectName(QStringLiteral("addReferenceButton"));
    bar->addWidget(add);
    m_add = add;
    m_compare = new QPushButton(m_parent);
    m_compare->setObjectName(QStringLiteral("compareButton"));
    m_compare->setEnabled(false);
    // sayTexts writes to both buttons, so it can run only once both exist.
    sayTexts();
    // A new language reaches the buttons: their words are said again then.
    add->installEventFilter(this);
    bar->addWidget(m_compare);
    connect(add, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(m_parent, tr("添加参比仪器的文件"), QString(),
                                                          tr("CSV 文件 (*.csv *.txt);;所有文件 (*)"));
        if (!path.isEmpty())
            addReference(path);
    });
    connect(m_compare, &QPushButton::clicked, this, &ReferenceTools::openComparison);
}

void ReferenceTools::sayTexts() {
    m_add->setText(tr("添加参比…"));
    m_add->setToolTip(tr("参比仪器的 CSV 文件：其读数画在趋势图上，并可与各模块对比"));
    m_compare->setText(tr("对比…"));
    m_compare->setToolTip(tr("各模块对参比的散点图、拟合线和指标（按记录文件计算，与 vt28c71 compare 相同）"));
}

bool ReferenceTools::eventFilter(QObject* watched, QEvent* event) {
    // Watching one button is enough, since sayTexts renews the words of both. The event is passed
    // on, so the button still handles it.
    if (watched == m_add && event->type() == QEvent::LanguageChange)
        sayTexts();
    return QObject::eventFilter(watched, event);
}

void ReferenceTools::say(const QString& text, bool problem) {
    m_message->setStyleSheet(problem ? QStringLiteral("color: #a00000;") : QString());
    m_message->setText(text);
}

// The unit the file was read in, and what said so, in the window's words.
QString ReferenceTools::concentrationUnitText(const analysis::ConcentrationUnitRead& unit) {
    using From = analysis::ConcentrationUnitRead::From;
    const bool milligram = unit.unit == analysis::ConcentrationUnit::Milligram;
    switch (unit.from) {
    case From::Given:
        return milligram ? tr("mg/m³（指定），换算为 ug/m³") : tr("ug/m³（指定）");
    case From::ColumnName:
        return milligram ? tr("mg/m³（据列名），换算为 ug/m³") : tr("ug/m³（据列名）");
    case From::Assumed:
        break;
    }
    return tr("列名未注明单位，按 ug/m³ 读入");
}

bool ReferenceTools::addReference(const QString& path) {
    // The reading the value column found names: PM2.5, or PM10 for a file with only that.
    analysis::ReferenceOptions options;
    // The first read uses the default options to find out which value column the file has. If that
    // column names PM10, the file is read again with that quantity, and m_quantity later follows
    // the options used last.
    auto read = analysis::ReadReferenceFile(path, options);
    if (const auto* file = std::get_if<analysis::ReferenceFile>(&read);
        file && analysis::QuantityNamed(file->valueColumn) == analysis::Quantity::Pm10) {
        options.quantity = analysis::Quantity::Pm10;
        read = analysis::ReadReferenceFile(path, options);
    }
    // Checked after the second read, so a failure of either ends here. The members are written
    // only below, so a failed file leaves the earlier reference, its curve and the compare button
    // as they were.
    if (const auto* error = std::get_if<analysis::ReferenceError>(&read)) {
        say(tr("无法读取参比文件 %1：%2").arg(QDir::toNativeSeparators(path), ComparisonWords::referenceError(*error)),
            true);
        return false;
    }
    m_reference = std::get<analysis::ReferenceFile>(std::move(read));
    m_quantity = options.quantity;
    m_trend.setReference(m_reference->series, tr("参比 %1").arg(analysis::QuantityName(m_quantity)));
    // The button is null until addButtons has run; a reference can be added without it.
    if (m_compare)
        m_compare->setEnabled(true);
    say(tr("已添加参比 %1：%2 个读数（%3 列“%4”，%5）")
            .arg(QFileInfo(path).fileName())
            .arg(m_reference->series.size())
            .arg(analysis::QuantityName(m_quantity), m_reference->valueColumn, concentrationUnitText(m_reference->unit)),
        false);
    return true;
}

ComparisonView* ReferenceTools::openComparison() {
    if (!m_reference)
        return nullptr;
    const auto files = m_recordFiles();
    if (const auto* none = std::get_if<QString>(&files)) {
        say(*none, true);
        return nullptr;
    }
    analysis::FileComparisonRequest request;
    request.records = std::get<QStringList>(files);
    request.referenceFile = m_reference->path;
    request.quantity = m_quantity;
    request.reference.quantity = m_quantity;
    // The view is made at the first comparison and used again for later ones. Without
    // WA_QuitOnClose it does not keep the application running once the other windows are closed.
    if (!m_view) {
        m_view = new ComparisonView(m_parent);
        m_view->setAttribute(Qt::WA_QuitOnClose, false);
    }
    m_view->compare(request);
    m_view->show();
    m_view->raise();
    return m_view;
}

} // namespace recordwindow
