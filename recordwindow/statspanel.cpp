/*
 * Shows a run's counts, reading figures and check states as labels that are found again by name.
 * The constructor lays out three boxes and enters each value label in m_values; show() then builds
 * the same names from the same tables (Results, FigureRows, Flags) and writes the new texts
 * through set(). Names must therefore be formed alike in both places. Captions and label sizes are
 * registered with m_texts, which runs them again when the language changes.
 */
#include "recordwindow/statspanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "recordwindow/resulttext.h"

namespace recordwindow {

namespace {

using record::Result;
using record::Statistics;

// The order here is the order on screen, filled left to right with two results to a grid row.
constexpr Result Results[] = {Result::Ok,        Result::NoReply,      Result::CrcError,      Result::Exception,
                              Result::Short,     Result::WrongAddress, Result::WrongFunction, Result::Noise,
                              Result::LateReply, Result::LineLost};
constexpr record::Flag Flags[] = {record::FlagPm25AbovePm10, record::FlagRange, record::FlagFrozen,
                                  record::FlagWarmUp, record::FlagInterval};
// Indexed by which: 0 is PM2.5, 1 is PM10, the same numbers that show() casts to
// Statistics::Reading.
const char* const ReadingNames[] = {"pm2_5", "pm10"};
// Count and RoundTrip are never shown: they stand for the longest text expected, and addValue()
// measures them to size the label.
const QString Count = QStringLiteral("0000000000");
const QString RoundTrip = QStringLiteral("0000.00 ms");
// The first four are figures of the whole run. From index 4 on come the sliding means, which must
// keep the order of Statistics::Windows because show() addresses them as 4 + w.
const char* const FigureRows[] = {"last", "min", "max", "mean", "mean1min", "mean15min", "mean1h"};
// One title for each entry of FigureRows, in the same order. They are only marked for translation
// here; Words() looks them up on each call, so they follow the language in use.
const char* const FigureTitles[] = {
    QT_TRANSLATE_NOOP("RecordWindow", "最新"),       QT_TRANSLATE_NOOP("RecordWindow", "最小"),
    QT_TRANSLATE_NOOP("RecordWindow", "最大"),       QT_TRANSLATE_NOOP("RecordWindow", "平均"),
    QT_TRANSLATE_NOOP("RecordWindow", "1 分钟均值"), QT_TRANSLATE_NOOP("RecordWindow", "15 分钟均值"),
    QT_TRANSLATE_NOOP("RecordWindow", "1 小时均值")};

QString Words(const char* text) {
    return QCoreApplication::translate("RecordWindow", text);
}

// Takes tenths of a unit: 123 gives "12.3", and no value gives a dash.
QString Tenths(std::optional<double> tenths) {
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("—");
}

// Two decimals below 10 ms, one from there on: 9.87 gives "9.87 ms" and 12.34 gives "12.3 ms".
QString Milliseconds(std::optional<double> ms) {
    return ms ? QString::number(*ms, 'f', *ms < 10 ? 2 : 1) + QStringLiteral(" ms") : QStringLiteral("—");
}

// The part of a label's name after "count-". A stem that ends in a hyphen loses it, so that the
// name does not end in one.
QString ResultKey(Result result) {
    QString name = QLatin1String(record::ResultNameStem(result));
    if (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name;
}

} // namespace

StatsPanel::StatsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* counts = new QGroupBox(this);
    m_texts.add([counts] { counts->setTitle(tr("统计")); });
    auto* countGrid = new QGridLayout(counts);
    // Wraps a text that is the same in every language as the list function addValue() asks for.
    const auto fixed = [](const QString& text) { return [text] { return QStringList{text}; }; };
    int row = 0;
    for (Result result : Results) {
        // Result number 3 goes to row 1, columns 2 and 3: caption in the even column, value in the
        // odd one beside it.
        addCaption(countGrid, row / 2, (row % 2) * 2,
                   [result] { return result == Result::Exception ? tr("异常应答") : ResultWords(result); });
        addValue(countGrid, row / 2, (row % 2) * 2 + 1, QStringLiteral("count-") + ResultKey(result), fixed(Count));
        ++row;
    }
    // From results placed to grid rows used, rounded up so that a half-filled row is not written
    // over: 10 results give row 5, and 9 would as well.
    row = (row + 1) / 2;
    addCaption(countGrid, row, 0, [] { return tr("应答率"); });
    addValue(countGrid, row, 1, QStringLiteral("replyRate"), fixed(QStringLiteral("100.0 %")));
    addCaption(countGrid, row, 2, [] { return tr("请求数"); });
    // The increment ends this grid row; the two round-trip figures go on the next.
    addValue(countGrid, row++, 3, QStringLiteral("requests"), fixed(Count));
    addCaption(countGrid, row, 0, [] { return tr("往返中位数"); });
    addValue(countGrid, row, 1, QStringLiteral("roundTripMedian"), fixed(RoundTrip));
    addCaption(countGrid, row, 2, [] { return tr("往返 p99"); });
    addValue(countGrid, row, 3, QStringLiteral("roundTripP99"), fixed(RoundTrip));
    layout->addWidget(counts);

    auto* readings = new QGroupBox(this);
    m_texts.add([readings] { readings->setTitle(tr("读数 (ug/m³，预热期读数不计入均值)")); });
    auto* readingGrid = new QGridLayout(readings);
    readingGrid->addWidget(new QLabel(QStringLiteral("PM2.5")), 0, 1, Qt::AlignRight);
    readingGrid->addWidget(new QLabel(QStringLiteral("PM10")), 0, 2, Qt::AlignRight);
    // Row 0 holds the column headings, so figure r stands in row r + 1.
    for (int r = 0; r < int(std::size(FigureRows)); ++r) {
        addCaption(readingGrid, r + 1, 0, [r] { return Words(FigureTitles[r]); });
        for (int which : {0, 1})
            addValue(readingGrid, r + 1, which + 1,
                     QStringLiteral("%1-%2").arg(QLatin1String(ReadingNames[which]), QLatin1String(FigureRows[r])),
                     [] { return QStringList{QStringLiteral("6553.5") + tr(" (不完整)")}; })
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    layout->addWidget(readings);

    auto* checks = new QGroupBox(this);
    m_texts.add([checks] { checks->setTitle(tr("检查")); });
    auto* checkGrid = new QGridLayout(checks);
    row = 0;
    for (record::Flag flag : Flags) {
        const QString name = QLatin1String(record::FlagName(flag));
        addCaption(checkGrid, row, 0, [flag] { return CheckTitle(flag); });
        // Each of the three states, with room either side.
        QLabel* state = addValue(checkGrid, row, 1, QStringLiteral("check-") + name, [] {
            QStringList states;
            for (const char* text : {QT_TRANSLATE_NOOP("RecordWindow", "通过"), QT_TRANSLATE_NOOP("RecordWindow", "警告"),
                                     QT_TRANSLATE_NOOP("RecordWindow", "失败")})
                states << QStringLiteral("　") + Words(text) + QStringLiteral("　");
            return states;
        });
        state->setAlignment(Qt::AlignCenter);
        addValue(checkGrid, row, 2, QStringLiteral("checkCount-") + name,
                 [] { return QStringList{tr("%1 次").arg(Count)}; });
        // The time is given as zeros in the form hours, minutes, seconds, only to measure the
        // width.
        addValue(checkGrid, row++, 3, QStringLiteral("checkLast-") + name, [] {
            return QStringList{tr("最近 %1").arg(QStringLiteral("00:00:00"))};
        });
    }
    layout->addWidget(checks);
    layout->addStretch(1);
}

// Renews captions and label sizes. Words inside the values, such as a check's state, change with
// the next show().
void StatsPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_texts.sayAgain();
    QWidget::changeEvent(event);
}

// The text is a function rather than a string so that m_texts can ask for it again in another
// language.
void StatsPanel::addCaption(QGridLayout* grid, int row, int column, std::function<QString()> text) {
    auto* label = new QLabel;
    grid->addWidget(label, row, column);
    m_texts.add([label, text = std::move(text)] { label->setText(text()); });
}

// The label is entered in m_values under its name, which must be unique: a second label of the
// same name would take its place there, and set() would no longer reach the first.
QLabel* StatsPanel::addValue(QGridLayout* grid, int row, int column, const QString& name,
                             std::function<QStringList()> widest) {
    auto* label = new QLabel(QStringLiteral("—"));
    label->setObjectName(name);
    m_texts.add([label, widest = std::move(widest)] {
        // Measured inside the registered function, because translated texts differ in width from
        // one language to another.
        const QFontMetrics metrics = label->fontMetrics();
        int width = 0;
        for (const QString& text : widest())
            width = std::max(width, metrics.horizontalAdvance(text));
        label->setFixedSize(width + 6, metrics.height() + 2);
    });
    // It paints its own background, so a new text repaints the label alone, not the box behind it.
    label->setAutoFillBackground(true);
    grid->addWidget(label, row, column);
    m_values.insert(name, label);
    return label;
}

// An unknown name is ignored. An unchanged text is not set again, which spares a repaint when
// show() is called often.
void StatsPanel::set(const QString& name, const QString& text) {
    QLabel* label = m_values.value(name);
    if (label && label->text() != text)
        label->setText(text);
}

void StatsPanel::show(const Statistics& statistics, const std::vector<const record::Checks*>& checks,
                      const std::function<qint64(record::Clock::time_point)>& wallMs) {
    for (Result result : Results)
        set(QStringLiteral("count-") + ResultKey(result), QString::number(statistics.count(result)));
    QStringList codes;
    // An int, since a std::uint8_t would wrap from 255 to 0 and never end the loop. Only codes
    // that occurred get a line in the tool tip.
    for (int code = 0; code < 256; ++code) {
        if (const auto n = statistics.exceptions(std::uint8_t(code)))
            codes << QStringLiteral("%1 × %2 %3")
                         .arg(n)
                         .arg(ResultWords(Result::Exception, std::uint8_t(code)),
                              ExceptionMeaning(std::uint8_t(code)));
    }
    // The name relies on ResultKey() giving "exception" for Result::Exception. With no exceptions
    // the joined text is empty, which leaves the label without a tool tip.
    if (QLabel* exceptions = m_values.value(QStringLiteral("count-exception")))
        exceptions->setToolTip(codes.join(QLatin1Char('\n')));
    const auto rate = statistics.replyRate();
    set(QStringLiteral("replyRate"),
        rate ? QString::number(*rate * 100.0, 'f', 1) + QStringLiteral(" %") : QStringLiteral("—"));
    set(QStringLiteral("requests"), QString::number(statistics.requests()));
    set(QStringLiteral("roundTripMedian"), Milliseconds(statistics.roundTripMedianMs()));
    set(QStringLiteral("roundTripP99"), Milliseconds(statistics.roundTripP99Ms()));

    for (int which : {0, 1}) {
        const auto reading = static_cast<Statistics::Reading>(which);
        const Statistics::Figures& figures = statistics.figures(reading);
        auto optionalTenths = [](std::optional<std::uint16_t> v) {
            return v ? std::optional<double>(*v) : std::nullopt;
        };
        const QString prefix = QLatin1String(ReadingNames[which]) + QLatin1Char('-');
        set(prefix + QStringLiteral("last"), Tenths(optionalTenths(figures.last)));
        set(prefix + QStringLiteral("min"), Tenths(optionalTenths(figures.min)));
        set(prefix + QStringLiteral("max"), Tenths(optionalTenths(figures.max)));
        set(prefix + QStringLiteral("mean"), Tenths(figures.mean));
        // A mean over a window that is not yet complete is still shown, with a mark after it; no
        // mean at all is a dash without the mark.
        for (std::size_t w = 0; w < Statistics::Windows.size(); ++w) {
            const auto mean = statistics.slidingMean(reading, w);
            QString text = Tenths(mean ? std::optional<double>(mean->value) : std::nullopt);
            if (mean && !mean->complete)
                text += tr(" (不完整)");
            set(prefix + QLatin1String(FigureRows[4 + w]), text);
        }
    }

    showChecks(checks, wallMs);
}

// Merges the checks of all modules flag by flag, then writes the result into that flag's three
// labels. With an empty list the severity stays at Pass.
void StatsPanel::showChecks(const std::vector<const record::Checks*>& checks,
                            const std::function<qint64(record::Clock::time_point)>& wallMs) {
    for (record::Flag flag : Flags) {
        const QString name = QLatin1String(record::FlagName(flag));
        record::Checks::State state;
        auto severity = record::Checks::Severity::Pass;
        for (const record::Checks* one : checks) {
            const record::Checks::State& fired = one->state(flag);
            state.count += fired.count;
            // Keeps the latest time of all modules; the first one that has fired is taken as it
            // is.
            if (fired.last && (!state.last || *fired.last > *state.last))
                state.last = fired.last;
            state.active = state.active || fired.active;
            // The maximum is the worst state only as long as the values of Severity rise from Pass
            // through Warning to Fail.
            severity = std::max(severity, one->severity(flag));
        }
        QString text = tr("通过");
        QColor colour(200, 240, 200);
        switch (severity) {
        case record::Checks::Severity::Pass:
            break;
        case record::Checks::Severity::Warning:
            text = tr("警告");
            colour = QColor(255, 235, 160);
            break;
        case record::Checks::Severity::Fail:
            text = tr("失败");
            colour = QColor(255, 190, 190);
            break;
        }
        // Used without a null check: the constructor made a label for every entry of Flags under
        // this same name.
        QLabel* label = m_values.value(QStringLiteral("check-") + name);
        // The colour changes only together with the text. The label starts with a dash, so the
        // first call sets both.
        if (label->text() != text) {
            label->setText(text);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, colour);
            label->setPalette(palette);
        }
        set(QStringLiteral("checkCount-") + name, tr("%1 次").arg(state.count));
        // Stays empty when the check has not fired. For frozen readings that have moved again, the
        // time is worded as the end of the freeze instead of the latest occurrence.
        QString last;
        if (state.last && flag == record::FlagFrozen && !state.active)
            last = tr("冻结至 %1").arg(m_time.timeOfDay(wallMs(*state.last)));
        else if (state.last)
            last = tr("最近 %1").arg(m_time.timeOfDay(wallMs(*state.last)));
        set(QStringLiteral("checkLast-") + name, last);
    }
}

} // namespace recordwindow
