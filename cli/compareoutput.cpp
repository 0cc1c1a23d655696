/*
 * Renders a finished comparison in two forms: indented text for a reader and one JSON document for
 * a script. Both take the metrics, verdicts and shortfall reasons as already worked out and only
 * format them, with names from analysis and times shifted by sources.offsetMinutes. For the text,
 * each metric becomes a string cell first and Table then aligns the cells; in the JSON the metrics
 * stay unrounded numbers. A metric that could not be computed is a dash in the text and null in
 * the JSON, never a zero.
 */
#include "cli/compareoutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "analysis/comparisontext.h"

namespace cli {

namespace {

using analysis::Verdict;

// Fixed decimals, so 0.98765 with three gives 0.988. The dash keeps a missing value apart from a
// real 0.
QString Value(const std::optional<double>& value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("—");
}

// The suffix follows only a real value, so a missing percentage reads as the bare dash. With
// 12.34, one decimal, " %" and a miss, the cell is "12.3 %" and then the verdict's name in
// capitals.
QString Judged(const std::optional<double>& value, int decimals, Verdict verdict, const QString& suffix = {}) {
    QString text = Value(value, decimals);
    if (value)
        text += suffix;
    const QString name = analysis::VerdictName(verdict);
    // Other verdicts add no word: the value stands alone, so a metric without a target does not
    // look judged.
    if (verdict == Verdict::Pass || verdict == Verdict::Miss)
        text += u' ' + (verdict == Verdict::Miss ? name.toUpper() : name);
    return text;
}

QString Range(const analysis::ComparisonSources& sources, std::optional<std::int64_t> first,
              std::optional<std::int64_t> last) {
    // Both ends are needed; a range with just one of them also reads as "no lines".
    if (!first || !last)
        return QStringLiteral("no lines");
    return analysis::TimeText(*first, sources.offsetMinutes) + QStringLiteral(" to ") +
           analysis::TimeText(*last, sources.offsetMinutes);
}

// Works in two passes, since a column's width is known only after its longest cell in any row has
// been seen. The rows may differ in length.
QString Table(const QList<QStringList>& rows) {
    QList<qsizetype> widths;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Columns are added as cells turn up. As i rises from 0 by one, the list is never more
            // than one short, and a single append is enough.
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    QString out;
    for (const QStringList& row : rows) {
        QString line;
        // Two blanks separate the columns: with a longest cell of 5 characters, every cell of that
        // column is padded to 7.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += row[i].leftJustified(widths[i] + 2);
        // Trimming drops the padding after the last cell, which matters for the often empty reason
        // column. It strips the front too, so a row stays aligned only while its first cell has
        // text.
        out += line.trimmed().prepend(QStringLiteral("  ")) + u'\n';
    }
    return out;
}

// A default QJsonValue is null, so the key stays in the object and a script can rely on finding
// it.
QJsonValue Json(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

QString ReferenceText(const analysis::ComparisonSources& sources) {
    const analysis::ReferenceSource& ref = sources.reference;
    if (ref.isUnit)
        return QStringLiteral("the unit %1").arg(ref.label);
    // All strings go into one arg call, which fills the places in a single pass: a "%1" inside a
    // column name or a time format is kept as text.
    return QStringLiteral("%1 (time column \"%2\", value column \"%3\" in %4; times %5, zone %6)")
        .arg(ref.label, ref.file.timeColumn, ref.file.valueColumn, analysis::ConcentrationUnitText(ref.file.unit), ref.file.timeFormat, ref.file.timeZone);
}

} // namespace

QString CompareText(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources) {
    QString out;
    // May be null when no interval decides; the targets line below then gets an empty interval
    // name.
    const analysis::IntervalComparison* deciding = comparison.deciding();
    // Counted in the first interval, so the heading is right for the whole comparison only while
    // every interval lists the same units. Without intervals it is 0, and the heading says "0
    // units".
    const std::size_t units = comparison.intervals.empty() ? 0 : comparison.intervals.front().units.size();
    // The reference text is filled in last because each chained arg call scans the result of the
    // one before: a percent sign and digit in a column name would otherwise be taken for a place
    // to fill.
    out += QStringLiteral("%1 of %2 unit%3 against %4\n")
               .arg(analysis::QuantityName(comparison.quantity))
               .arg(units)
               .arg(units == 1 ? "" : "s")
               .arg(ReferenceText(sources));
    for (const analysis::RecordFileSummary& file : sources.files)
        out += QStringLiteral("  %1: %2 lines, %3\n").arg(file.path).arg(file.exchanges).arg(Range(sources, file.firstMs, file.lastMs));
    out += QStringLiteral("  reference: %1 readings, %2\n")
               .arg(sources.reference.readings)
               .arg(Range(sources, sources.reference.firstMs, sources.reference.lastMs));
    out += QStringLiteral("targets: %1; the %2 means decide\n")
               .arg(sources.targets.source, deciding ? analysis::IntervalName(deciding->intervalMs) : QString());
    for (const analysis::IntervalComparison& interval : comparison.intervals) {
        // The 75 % is fixed text, not read from the comparison, so a change to the rule for
        // counting a mean has to be made here as well.
        out += QStringLiteral("\n%1 means (counted at 75 % of their readings)%2\n")
                   .arg(analysis::IntervalName(interval.intervalMs), interval.deciding ? QStringLiteral(", deciding") : QString());
        // Reasons that hold for every unit are given once under the heading. The continue then
        // skips both the table and the line on precision between units.
        if (const std::vector<analysis::Shortfall> none = interval.reasonsForNone(); !none.empty()) {
            out += QStringLiteral("  — for every unit: %1\n").arg(analysis::ShortfallsText(none));
            continue;
        }
        // The titles are an ordinary first row, so they count towards the column widths. The last
        // column has no title and holds the reason for a shortfall.
        QList<QStringList> rows{{QStringLiteral("unit"), QStringLiteral("pairs"), QStringLiteral("slope"),
                                 QStringLiteral("intercept"), QStringLiteral("R²"), QStringLiteral("RMSE"),
                                 QStringLiteral("NRMSE"), QStringLiteral("bias"), QString()}};
        for (const analysis::UnitComparison& unit : interval.units) {
            const analysis::Agreement& a = unit.agreement;
            // The cells must keep the order of the titles above. RMSE and bias are shown without a
            // verdict; the error verdict belongs to NRMSE.
            rows.append({unit.label, QString::number(a.pairs), Judged(a.slope, 3, unit.verdicts.slope),
                         Judged(a.intercept, 2, unit.verdicts.intercept), Judged(a.r2, 3, unit.verdicts.r2),
                         Value(a.rmse, 2), Judged(a.nrmse, 1, unit.verdicts.error, QStringLiteral(" %")),
                         Value(a.bias, 2), analysis::ShortfallText(a.reason)});
        }
        out += Table(rows);
        const analysis::Precision& p = interval.precision;
        // SD alone decides which line is written. CV can be missing while SD is there and is then
        // a dash; the reason appears only when SD is missing.
        if (p.sd)
            out += QStringLiteral("  between units: SD %1 ug/m3, CV %2 over %3 intervals%4\n")
                       .arg(Value(p.sd, 2), p.cv ? Value(p.cv, 1) + QStringLiteral(" %") : QStringLiteral("—"))
                       .arg(p.intervals)
                       .arg(interval.precisionVerdict == Verdict::Pass   ? QStringLiteral(": pass")
                            : interval.precisionVerdict == Verdict::Miss ? QStringLiteral(": MISS")
                                                                         : QString());
        else
            out += QStringLiteral("  between units: — (%1)\n").arg(analysis::ShortfallText(p.reason));
    }
    if (!comparison.notes.empty()) {
        out += QStringLiteral("\nnotes:\n");
        for (const analysis::ComparisonNote& note : comparison.notes)
            out += QStringLiteral("  - ") + analysis::NoteText(note) + u'\n';
    }
    // Taken from the comparison's own flag, not from the verdicts printed above. A metric that
    // could not be computed also ends in MISS, so this can follow tables in which no cell says so.
    out += comparison.passed ? QStringLiteral("\nresult: PASS (every unit meets every target)\n")
                             : QStringLiteral("\nresult: MISS (a target missed, or a metric could not be computed: —)\n");
    return out;
}

// Unlike the text, this lists every interval with all its units, even when one reason holds for
// them all. QJsonObject sorts its keys, so the order of insertion here does not show in the
// output.
QString CompareJson(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources) {
    QJsonObject root;
    root[QStringLiteral("quantity")] = analysis::QuantityKey(comparison.quantity);
    QJsonArray files;
    // A missing time is an empty string, not null as for the metrics. Each end is tested alone, so
    // a single known end is still given.
    for (const analysis::RecordFileSummary& file : sources.files) {
        QJsonArray addresses;
        for (const int address : file.addresses)
            addresses.append(address);
        files.append(QJsonObject{{QStringLiteral("path"), file.path},
                                 {QStringLiteral("port"), file.portLine},
                                 {QStringLiteral("lines"), file.exchanges},
                                 {QStringLiteral("addresses"), addresses},
                                 {QStringLiteral("first"), file.firstMs ? analysis::TimeText(*file.firstMs, sources.offsetMinutes) : QString()},
                                 {QStringLiteral("last"), file.lastMs ? analysis::TimeText(*file.lastMs, sources.offsetMinutes) : QString()}});
    }
    root[QStringLiteral("files")] = files;
    QJsonArray units;
    for (const analysis::UnitSource& unit : sources.units) {
        units.append(QJsonObject{{QStringLiteral("unit"), unit.label},
                                 {QStringLiteral("port"), unit.portLine},
                                 {QStringLiteral("exchanges"), unit.exchanges},
                                 {QStringLiteral("readings"), unit.readings},
                                 {QStringLiteral("first"), unit.firstMs ? analysis::TimeText(*unit.firstMs, sources.offsetMinutes) : QString()},
                                 {QStringLiteral("last"), unit.lastMs ? analysis::TimeText(*unit.lastMs, sources.offsetMinutes) : QString()}});
    }
    root[QStringLiteral("units")] = units;
    const analysis::ReferenceSource& ref = sources.reference;
    QJsonObject reference{{QStringLiteral("label"), ref.label}, {QStringLiteral("is_unit"), ref.isUnit},
                          {QStringLiteral("readings"), ref.readings}};
    // These keys describe a reference read from a file and are absent when it is a unit, so a
    // reader has to look at is_unit first.
    if (!ref.isUnit) {
        reference[QStringLiteral("time_column")] = ref.file.timeColumn;
        reference[QStringLiteral("value_column")] = ref.file.valueColumn;
        reference[QStringLiteral("unit")] = analysis::ConcentrationUnitText(ref.file.unit);
        reference[QStringLiteral("time_format")] = ref.file.timeFormat;
        reference[QStringLiteral("time_zone")] = ref.file.timeZone;
        reference[QStringLiteral("gaps")] = ref.file.gaps;
    }
    root[QStringLiteral("reference")] = reference;
    root[QStringLiteral("targets")] = sources.targets.source;
    QJsonArray averages;
    for (const analysis::IntervalComparison& interval : comparison.intervals) {
        // Hides the outer array of the same name, which root already holds its own copy of; this
        // one starts empty for each interval.
        QJsonArray units;
        for (const analysis::UnitComparison& unit : interval.units) {
            const analysis::Agreement& a = unit.agreement;
            units.append(QJsonObject{
                {QStringLiteral("unit"), unit.label},
                {QStringLiteral("pairs"), a.pairs},
                {QStringLiteral("slope"), Json(a.slope)},
                {QStringLiteral("intercept"), Json(a.intercept)},
                {QStringLiteral("r2"), Json(a.r2)},
                {QStringLiteral("rmse"), Json(a.rmse)},
                {QStringLiteral("nrmse"), Json(a.nrmse)},
                {QStringLiteral("bias"), Json(a.bias)},
                {QStringLiteral("verdicts"), QJsonObject{{QStringLiteral("slope"), analysis::VerdictName(unit.verdicts.slope)},
                                                         {QStringLiteral("intercept"), analysis::VerdictName(unit.verdicts.intercept)},
                                                         {QStringLiteral("r2"), analysis::VerdictName(unit.verdicts.r2)},
                                                         {QStringLiteral("error"), analysis::VerdictName(unit.verdicts.error)}}},
                {QStringLiteral("reason"), analysis::ShortfallText(a.reason)}});
        }
        const analysis::Precision& p = interval.precision;
        // The division is done in double to keep parts of a second: 1500 ms gives 1.5, 3600000 ms
        // gives 3600. The number of reference means is cast because QJsonValue has no constructor
        // for size_t.
        averages.append(QJsonObject{
            {QStringLiteral("interval"), analysis::IntervalName(interval.intervalMs)},
            {QStringLiteral("interval_s"), double(interval.intervalMs) / 1000},
            {QStringLiteral("deciding"), interval.deciding},
            {QStringLiteral("reference_means"), qint64(interval.reference.starts.size())},
            {QStringLiteral("units"), units},
            {QStringLiteral("precision"), QJsonObject{{QStringLiteral("units"), p.units},
                                                      {QStringLiteral("intervals"), p.intervals},
                                                      {QStringLiteral("sd"), Json(p.sd)},
                                                      {QStringLiteral("cv"), Json(p.cv)},
                                                      {QStringLiteral("mean"), Json(p.mean)},
                                                      {QStringLiteral("verdict"), analysis::VerdictName(interval.precisionVerdict)},
                                                      {QStringLiteral("reason"), analysis::ShortfallText(p.reason)}}}});
    }
    root[QStringLiteral("averages")] = averages;
    QJsonArray notes;
    for (const analysis::ComparisonNote& note : comparison.notes)
        notes.append(analysis::NoteText(note));
    root[QStringLiteral("notes")] = notes;
    root[QStringLiteral("passed")] = comparison.passed;
    // toJson returns UTF-8 bytes, so they are decoded as such to keep characters beyond ASCII in
    // labels and notes.
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace cli
