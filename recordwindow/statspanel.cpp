#include "recordwindow/statspanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "recordwindow/resulttext.h"

namespace recordwindow {

namespace {

using record::Result;
using record::Statistics;

constexpr Result Results[] = {Result::Ok,        Result::NoReply,      Result::CrcError,      Result::Exception,
                              Result::Short,     Result::WrongAddress, Result::WrongFunction, Result::Noise,
                              Result::LateReply, Result::LineLost};
constexpr record::Flag Flags[] = {record::FlagPm25AbovePm10, record::FlagRange, record::FlagFrozen,
                                  record::FlagWarmUp, record::FlagInterval};
const char* const ReadingNames[] = {"pm2_5", "pm10"};
const QString Count = QStringLiteral("0000000000");
const QString RoundTrip = QStringLiteral("0000.00 ms");
const char* const FigureRows[] = {"last", "min", "max", "mean", "mean1min", "mean15min", "mean1h"};
const char* const FigureTitles[] = {"最新",       "最小",        "最大",      "平均",
                                    "1 分钟均值", "15 分钟均值", "1 小时均值"};

QString Tenths(std::optional<double> tenths) {
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("—");
}

QString Milliseconds(std::optional<double> ms) {
    return ms ? QString::number(*ms, 'f', *ms < 10 ? 2 : 1) + QStringLiteral(" ms") : QStringLiteral("—");
}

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

    auto* counts = new QGroupBox(QStringLiteral("统计"), this);
    auto* countGrid = new QGridLayout(counts);
    int row = 0;
    for (Result result : Results) {
        countGrid->addWidget(
            new QLabel(result == Result::Exception ? QStringLiteral("异常应答") : ResultWords(result)),
            row / 2, (row % 2) * 2);
        addValue(countGrid, row / 2, (row % 2) * 2 + 1, QStringLiteral("count-") + ResultKey(result), Count);
        ++row;
    }
    row = (row + 1) / 2;
    countGrid->addWidget(new QLabel(QStringLiteral("应答率")), row, 0);
    addValue(countGrid, row, 1, QStringLiteral("replyRate"), QStringLiteral("100.0 %"));
    countGrid->addWidget(new QLabel(QStringLiteral("请求数")), row, 2);
    addValue(countGrid, row++, 3, QStringLiteral("requests"), Count);
    countGrid->addWidget(new QLabel(QStringLiteral("往返中位数")), row, 0);
    addValue(countGrid, row, 1, QStringLiteral("roundTripMedian"), RoundTrip);
    countGrid->addWidget(new QLabel(QStringLiteral("往返 p99")), row, 2);
    addValue(countGrid, row, 3, QStringLiteral("roundTripP99"), RoundTrip);
    layout->addWidget(counts);

    auto* readings = new QGroupBox(QStringLiteral("读数 (ug/m³，预热期读数不计入均值)"), this);
    auto* readingGrid = new QGridLayout(readings);
    readingGrid->addWidget(new QLabel(QStringLiteral("PM2.5")), 0, 1, Qt::AlignRight);
    readingGrid->addWidget(new QLabel(QStringLiteral("PM10")), 0, 2, Qt::AlignRight);
    for (int r = 0; r < int(std::size(FigureRows)); ++r) {
        readingGrid->addWidget(new QLabel(QString::fromUtf8(FigureTitles[r])), r + 1, 0);
        for (int which : {0, 1})
            addValue(
                readingGrid, r + 1, which + 1,
                QStringLiteral("%1-%2").arg(QLatin1String(ReadingNames[which]), QLatin1String(FigureRows[r])),
                QStringLiteral("6553.5 (不完整)"))
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    layout->addWidget(readings);

    auto* checks = new QGroupBox(QStringLiteral("检查"), this);
    auto* checkGrid = new QGridLayout(checks);
    row = 0;
    for (record::Flag flag : Flags) {
        const QString name = QLatin1String(record::FlagName(flag));
        checkGrid->addWidget(new QLabel(CheckTitle(flag)), row, 0);
        QLabel* state =
            addValue(checkGrid, row, 1, QStringLiteral("check-") + name, QStringLiteral("　通过　"));
        state->setAlignment(Qt::AlignCenter);
        addValue(checkGrid, row, 2, QStringLiteral("checkCount-") + name, Count + QStringLiteral(" 次"));
        addValue(checkGrid, row++, 3, QStringLiteral("checkLast-") + name, QStringLiteral("最近 00:00:00"));
    }
    layout->addWidget(checks);
    layout->addStretch(1);
}

QLabel* StatsPanel::addValue(QGridLayout* grid, int row, int column, const QString& name,
                             const QString& widest) {
    auto* label = new QLabel(QStringLiteral("—"));
    label->setObjectName(name);
    const QFontMetrics metrics = label->fontMetrics();
    label->setFixedSize(metrics.horizontalAdvance(widest) + 6, metrics.height() + 2);
    // It paints its own background, so a new text repaints the label alone, not the box behind it.
    label->setAutoFillBackground(true);
    grid->addWidget(label, row, column);
    m_values.insert(name, label);
    return label;
}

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
    for (int code = 0; code < 256; ++code) {
        if (const auto n = statistics.exceptions(std::uint8_t(code)))
            codes << QStringLiteral("%1 × %2 %3")
                         .arg(n)
                         .arg(ResultWords(Result::Exception, std::uint8_t(code)),
                              ExceptionMeaning(std::uint8_t(code)));
    }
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
        for (std::size_t w = 0; w < Statistics::Windows.size(); ++w) {
            const auto mean = statistics.slidingMean(reading, w);
            QString text = Tenths(mean ? std::optional<double>(mean->value) : std::nullopt);
            if (mean && !mean->complete)
                text += QStringLiteral(" (不完整)");
            set(prefix + QLatin1String(FigureRows[4 + w]), text);
        }
    }

    showChecks(checks, wallMs);
}

void StatsPanel::showChecks(const std::vector<const record::Checks*>& checks,
                            const std::function<qint64(record::Clock::time_point)>& wallMs) {
    for (record::Flag flag : Flags) {
        const QString name = QLatin1String(record::FlagName(flag));
        record::Checks::State state;
        auto severity = record::Checks::Severity::Pass;
        for (const record::Checks* one : checks) {
            const record::Checks::State& fired = one->state(flag);
            state.count += fired.count;
            if (fired.last && (!state.last || *fired.last > *state.last))
                state.last = fired.last;
            state.active = state.active || fired.active;
            severity = std::max(severity, one->severity(flag));
        }
        QString text = QStringLiteral("通过");
        QColor colour(200, 240, 200);
        switch (severity) {
        case record::Checks::Severity::Pass:
            break;
        case record::Checks::Severity::Warning:
            text = QStringLiteral("警告");
            colour = QColor(255, 235, 160);
            break;
        case record::Checks::Severity::Fail:
            text = QStringLiteral("失败");
            colour = QColor(255, 190, 190);
            break;
        }
        QLabel* label = m_values.value(QStringLiteral("check-") + name);
        if (label->text() != text) {
            label->setText(text);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, colour);
            label->setPalette(palette);
        }
        set(QStringLiteral("checkCount-") + name, QStringLiteral("%1 次").arg(state.count));
        QString last;
        if (state.last && flag == record::FlagFrozen && !state.active)
            last = QCoreApplication::translate("RecordWindow", "冻结至 %1").arg(m_time.timeOfDay(wallMs(*state.last)));
        else if (state.last)
            last = QStringLiteral("最近 ") + m_time.timeOfDay(wallMs(*state.last));
        set(QStringLiteral("checkLast-") + name, last);
    }
}

} // namespace recordwindow
