/*
 * Puts the analysis's coded reasons, notes and reference file errors into sentences. Each of the
 * three switches on the kind and fills in the fields which that kind uses; reason() also calls
 * span() for a length of time. Nothing is stored, so a text is in the language in use when it is
 * asked for and must be asked for again after a change. The switches have no default, which lets a
 * compiler warn of a kind without words; a value outside the enum gives an empty text.
 */
#include "recordwindow/comparisonwords.h"

#include <cstdlib>

#include <QDir>

namespace recordwindow {

// Works in whole minutes: 179 gives 2 hours and 59 minutes, 120 gives 2 hours with no minutes
// named, and anything below 1 gets words instead of a 0.
QString ComparisonWords::span(std::int64_t ms) {
    const std::int64_t minutes = analysis::WholeMinutes(ms);
    if (minutes < 1)
        return tr("不到一分钟");
    if (minutes < 60)
        return tr("%1 分钟").arg(minutes);
    return minutes % 60 ? tr("%1 小时 %2 分钟").arg(minutes / 60).arg(minutes % 60)
                        : tr("%1 小时").arg(minutes / 60);
}

QString ComparisonWords::reason(const analysis::Shortfall& reason) {
    using Kind = analysis::Shortfall::Kind;
    switch (reason.kind) {
    case Kind::None:
        return {};
    case Kind::TooFewPairs: {
        QString text = tr("%1 个配对均值，需要 %2 个").arg(reason.count).arg(reason.needed);
        // A negative unitMeans stands for no count to tell, and the bracket with the means of
        // either side is left out. 0 is a count and is shown.
        if (reason.unitMeans >= 0)
            text += tr("（计入的 %1 均值：模块 %2 个，参比 %3 个）")
                        .arg(analysis::IntervalName(reason.intervalMs))
                        .arg(reason.unitMeans)
                        .arg(reason.referenceMeans);
        return text;
    }
    case Kind::ReferenceMeanNotAbove0:
        return tr("参比均值不大于 0：无 NRMSE");
    // Without spread in the reference the fit has nothing to divide by, so slope, intercept and R²
    // are missing together. A flat module alone, the next case, costs only R².
    case Kind::ReferenceFlat:
        return tr("参比均值没有变化：无斜率、截距和 R²");
    case Kind::UnitFlat:
        return tr("模块均值没有变化：无 R²");
    case Kind::NoReadings:
        return tr("模块没有读数");
    case Kind::NoOverlap:
        return tr("模块与参比的读数在时间上不重叠（时区有误？）");
    case Kind::ShortOverlap:
        return tr("模块与参比只重叠 %1，不到 %2 的 75 %")
            .arg(span(reason.overlapMs), analysis::IntervalName(reason.intervalMs));
    case Kind::OneUnit:
        return tr("只有一个模块：无模块间精密度");
    case Kind::TooFewCommonIntervals:
        return tr("每个模块都有均值的区间 %1 个，需要 %2 个").arg(reason.count).arg(reason.needed);
    // CV divides the SD by the mean, so only CV is lost here; the SD can still be shown.
    case Kind::UnitsMeanNotAbove0:
        return tr("模块均值不大于 0：无 CV");
    }
    return {};
}

QString ComparisonWords::note(const analysis::ComparisonNote& note) {
    using Kind = analysis::ComparisonNote::Kind;
    switch (note.kind) {
    case Kind::NoTargets:
        return tr("%1 没有目标值：没有公开的默认值（可用 vt28c71 compare --targets 文件 给出）")
            .arg(analysis::QuantityName(note.quantity));
    case Kind::ReferenceLikelyMilligram:
        return tr("模块读数约为参比的 %1 倍：参比很可能是 mg/m³，而不是 ug/m³（可用 vt28c71 compare --unit "
                  "mg 对比）")
            .arg(note.factor);
    case Kind::ReferenceLikelyMicrogram:
        return tr("参比读数约为模块的 %1 倍：参比很可能是 ug/m³，而不是按列名读入的 mg/m³").arg(note.factor);
    case Kind::LikelyTimeShift:
        // The sign is written out because QString::number() gives none for a positive shift: 8
        // reads "+8", and -1 reads "-1".
        return tr("参比的时间移动 %1 小时后，模块与它吻合得多（R² %2，不移动时 "
                  "%3）：参比或记录的时区很可能有误")
            .arg((note.hours > 0 ? QStringLiteral("+") : QStringLiteral("-")) +
                 QString::number(std::abs(note.hours)))
            .arg(note.movedR2, 0, 'f', 2)
            .arg(note.unmovedR2, 0, 'f', 2);
    case Kind::DayFirstGuessed:
        return tr(
            "参比的日期中没有大于 12 的日：按日在前读入（若是月在前，可用 vt28c71 compare --time-format "
            "month-first 对比）");
    case Kind::LastLineCut:
        // The path is shown with the platform's own separators, backslashes on Windows.
        return tr("%1：最后一行不完整，未计入").arg(QDir::toNativeSeparators(note.path));
    }
    return {};
}

QString ComparisonWords::referenceError(const analysis::ReferenceError& error) {
    using Kind = analysis::ReferenceError::Kind;
    switch (error.kind) {
    case Kind::CannotOpen:
        // Here the text that came with the error is the whole message and is passed on as it is.
        return error.text;
    case Kind::NoLines:
        return tr("文件中没有数据行");
    case Kind::NoSeparator:
        return tr("看不出字段的分隔方式（最后一行中没有制表符、;、, 或 |）");
    case Kind::NoData:
        // A tab would be invisible in the message, so it is named in words; another separator is
        // shown as the character itself.
        return tr("前 %1 行中没有数据（%2 个以 %3 分隔、含有数字的字段）")
            .arg(error.number)
            .arg(error.count)
            .arg(error.separator == '\t' ? tr("制表符") : QString(QLatin1Char(error.separator)));
    case Kind::ColumnOutOfRange:
        return tr("没有第 %1 列：文件只有第 1 到 %2 列").arg(error.number).arg(error.count);
    case Kind::NoSuchColumn:
        // Both texts go into one arg() call, which fills them in a single pass: a column name that
        // contains "%2" is printed as it stands. The cases below that quote two or more texts do
        // the same.
        return tr("没有名为“%1”的列（各列：%2）").arg(error.text, error.detail);
    case Kind::NoColumnLine:
        return tr("文件没有列名行，找不到名为“%1”的列").arg(error.text);
    case Kind::NoTimeColumn:
        return tr("找不到时间列（可用 vt28c71 compare --time-column 指定）");
    case Kind::NoValueColumn:
        return tr("找不到 %1 列（可用 vt28c71 compare --value-column 指定）")
            .arg(analysis::QuantityName(error.quantity));
    case Kind::ValueIsTime:
        return tr("读数列就是时间列（可用 vt28c71 compare --value-column 指定）");
    case Kind::UnknownTimeForm:
        return tr("%1 列的时间（“%2”）格式无法识别（可用 vt28c71 compare --time-format 指定）")
            .arg(error.column, error.text);
    case Kind::UnknownTimeZone:
        return tr("“%1”既不是 UTC 偏移（+08:00），也不是本系统认识的时区（Europe/Berlin）").arg(error.text);
    case Kind::FieldCount:
        // number is what the line has and count what the data should have, in that order.
        return tr("第 %1 行：%2 个字段，数据应有 %3 个").arg(error.line).arg(error.number).arg(error.count);
    case Kind::TimeNotInForm:
        return tr("第 %1 行：时间“%2”不符合文件的格式（%3）").arg(error.line).arg(error.text, error.detail);
    case Kind::NoOffset:
        return tr("第 %1 行：时间“%2”没有 UTC 偏移，窗口不知它是哪个时区的时间（可用 vt28c71 compare "
                  "--time-zone "
                  "给出时区）")
            .arg(error.line)
            .arg(error.text);
    case Kind::SkippedHour:
        return tr("第 %1 行：时间“%2”在 %3 不存在（拨快时钟时跳过的一小时）")
            .arg(error.line)
            .arg(error.text, error.detail);
    case Kind::NotANumber:
        // The decimal point in force is named beside the value, so that a "1,5" read with "." can
        // be recognised as a matter of notation.
        return tr("第 %1 行：%2 列的值“%3”不是数字（小数点为“%4”）")
            .arg(error.line)
            .arg(error.column, error.text, QString(QLatin1Char(error.decimal)));
    case Kind::NoValues:
        return tr("%1 列没有读数").arg(error.column);
    }
    return {};
}

} // namespace recordwindow
