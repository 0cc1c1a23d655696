/*
 * Renders a finished comparison of units against a reference as one self-contained HTML page.
 * ComparisonHtml appends the parts in reading order: the verdict, the notes, the inputs, the
 * targets, a metrics table per interval and the charts. The helpers return fragments of markup and
 * keep no state; verdicts and metrics arrive already computed and are only formatted here. A value
 * that is absent is shown as a dash, in most places with the reason beside it.
 */
#include "report/comparisonreport.h"

#include "analysis/comparisontext.h"
#include "report/svgchart.h"

namespace report {

namespace {

using analysis::Verdict;

// Text from files, such as paths, labels and column names, goes through here before it enters the
// markup; otherwise a label like "A<B" would be read as the start of a tag.
QString E(const QString& text) { return text.toHtmlEscaped(); }

// The page's look, inline: a report opened anywhere, offline, looks the same.
constexpr const char* Style = (
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:1100px}"
    "table{border-collapse:collapse;margin:8px 0 16px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right;white-space:nowrap}td.l{white-space:normal}td.u{white-space:nowrap}"
    "th{background:#f0f0f0}td.l,th.l{text-align:left}.pass{color:#17692a}.miss{color:#b00020;font-weight:bold}"
    ".none{color:#777}.verdict{font-size:1.3em;padding:8px 12px;display:inline-block;border-radius:4px}"
    ".verdict.pass{background:#e3f4e6}.verdict.miss{background:#fde7ea}"
    "svg{font-size:11px;margin:4px 8px 4px 0}svg .grid{stroke:#e6e6e6}svg .box{fill:none;stroke:#999}"
    "svg .one{stroke:#555;stroke-dasharray:5 4}svg .fit{stroke-width:2}svg .line{fill:none;stroke-width:1.3}"
    ".scatter{display:inline-block;vertical-align:top;text-align:center}");

// A missing value gives a dash whatever the verdict. Otherwise the verdict picks the colour and
// the mark: 0.98765 with 3 decimals and Pass becomes "0.988 ✓", while a verdict other than Pass or
// Miss leaves the number plain.
QString Cell(const std::optional<double>& value, int decimals, Verdict verdict, const QString& suffix = {}) {
    if (!value)
        return QStringLiteral("<td class=\"none\">—</td>");
    const QString text = QString::number(*value, 'f', decimals) + suffix;
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("<td class=\"pass\">%1 ✓</td>").arg(text);
    case Verdict::Miss:
        return QStringLiteral("<td class=\"miss\">%1 ✗</td>").arg(text);
    default:
        return QStringLiteral("<td>%1</td>").arg(text);
    }
}

// Both ends are needed: with either one absent the result is a dash, not a half-open range. The
// two times use the same offset from the sources, so ranges in the page can be compared with each
// other.
QString Range(const analysis::ComparisonSources& sources, std::optional<std::int64_t> first,
              std::optional<std::int64_t> last) {
    if (!first || !last)
        return QStringLiteral("—");
    return E(analysis::TimeText(*first, sources.offsetMinutes)) + QStringLiteral(" – ") +
           E(analysis::TimeText(*last, sources.offsetMinutes));
}

// Gives one table of record files, one of units, then a paragraph on the reference and one on the
// quantity and targets.
QString Inputs(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources) {
    QString out = QStringLiteral("<h2>Inputs</h2>\n<table><tr><th class=\"l\">record file</th><th class=\"l\">port</th>"
                                 "<th class=\"l\">addresses</th><th>lines</th><th class=\"l\">time range</th></tr>\n");
    for (const analysis::RecordFileSummary& file : sources.files) {
        QStringList addresses;
        for (const int address : file.addresses)
            addresses.append(QString::number(address));
        // The first arg() call fills %1 to %3 in one pass; each later call fills the lowest marker
        // still left, so the line count must come before the time range.
        out += QStringLiteral("<tr><td class=\"l\">%1</td><td class=\"l\">%2</td><td class=\"l\">%3</td><td>%4</td>"
                              "<td class=\"l\">%5</td></tr>\n")
                   .arg(E(file.path), E(file.portLine), addresses.join(QStringLiteral(", ")))
                   .arg(file.exchanges)
                   .arg(Range(sources, file.firstMs, file.lastMs));
    }
    out += QStringLiteral("</table>\n<table><tr><th class=\"l\">unit</th><th class=\"l\">port</th><th>exchanges</th>"
                          "<th>readings</th><th class=\"l\">readings from – to</th></tr>\n");
    for (const analysis::UnitSource& unit : sources.units) {
        out += QStringLiteral("<tr><td class=\"l u\">%1</td><td class=\"l\">%2</td><td>%3</td><td>%4</td>"
                              "<td class=\"l\">%5</td></tr>\n")
                   .arg(E(unit.label), E(unit.portLine))
                   .arg(unit.exchanges)
                   .arg(unit.readings)
                   .arg(Range(sources, unit.firstMs, unit.lastMs));
    }
    out += QStringLiteral("</table>\n");
    const analysis::ReferenceSource& ref = sources.reference;
    out += QStringLiteral("<p>Reference: <b>%1</b>").arg(E(ref.label));
    // The reference can itself be one of the recorded units. The file details, such as time
    // column, zone and skipped lines, are printed only in the other case. Both branches continue
    // the paragraph opened above, which is closed after the reading count and range.
    if (ref.isUnit) {
        out += QStringLiteral(" (a unit of the records)");
    } else {
        out += QStringLiteral(", time column <i>%1</i> (%2, zone %3), values <i>%4</i> in %5; %6 lines skipped before "
                              "the data, %7 lines without a value")
                   .arg(E(ref.file.timeColumn), E(ref.file.timeFormat), E(ref.file.timeZone), E(ref.file.valueColumn),
                        E(analysis::ConcentrationUnitText(ref.file.unit)))
                   .arg(ref.file.skippedLines)
                   .arg(ref.file.gaps);
    }
    out += QStringLiteral("; %1 readings, %2.</p>\n").arg(ref.readings).arg(Range(sources, ref.firstMs, ref.lastMs));
    // The counting rule is fixed text here, not read from the comparison, so a change of the 75 %
    // share or of the median spacing in the analysis needs the same change in this sentence. The
    // bare "%" is left alone by arg(), since no digit follows it.
    out += QStringLiteral("<p>Quantity: %1. Targets: %2. A mean counts when its interval holds at least 75 % of the "
                          "readings expected there (the interval over the series' median spacing).</p>\n")
               .arg(analysis::QuantityName(comparison.quantity), E(sources.targets.source));
    return out;
}

QString TargetsTable(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources) {
    const analysis::QuantityTargets& t = sources.targets.of(comparison.quantity);
    if (!t.given)
        return QStringLiteral("<p class=\"miss\">No targets for %1: there is no public default. Give them with "
                              "--targets FILE.</p>\n")
            .arg(analysis::QuantityName(comparison.quantity));
    // Targets may be given in part: a bound that is not set becomes a dash while its neighbours
    // still show theirs.
    const auto target = [](const analysis::Bounds& bounds) {
        return bounds.set() ? E(bounds.text()) : QStringLiteral("—");
    };
    // The seven texts go into a single arg() call, which replaces the markers in one pass, so
    // their order must match %1 to %7.
    return QStringLiteral("<table><tr><th>slope</th><th>intercept</th><th>R²</th><th>RMSE or NRMSE</th>"
                          "<th>SD or CV</th></tr><tr><td>%1</td><td>%2 µg/m³</td><td>%3</td><td>%4 µg/m³ or %5 %</td>"
                          "<td>%6 µg/m³ or %7 %</td></tr></table>\n")
        .arg(target(t.slope), target(t.intercept), target(t.r2), target(t.rmse), target(t.nrmse), target(t.sd),
             target(t.cv));
}

QString MetricsTable(const analysis::IntervalComparison& interval) {
    const QString title = QStringLiteral("<h3>%1 means%2</h3>\n")
                              .arg(analysis::IntervalName(interval.intervalMs),
                                   interval.deciding ? QStringLiteral(" (deciding)") : QString());
    // When the interval has reasons that rule out a result for the units as a whole, they are
    // stated once in place of a table of dashes, and the precision line is left out as well.
    if (const std::vector<analysis::Shortfall> none = interval.reasonsForNone(); !none.empty())
        return title + QStringLiteral("<p class=\"none\">— for every unit: %1</p>\n").arg(E(analysis::ShortfallsText(none)));
    QString out = title + QStringLiteral("<table><tr><th class=\"l\">unit</th><th>pairs</th><th>slope</th>"
                                 "<th>intercept</th><th>R²</th><th>RMSE</th><th>NRMSE</th><th>bias</th>"
                                 "<th class=\"l\">why —</th></tr>\n");
    for (const analysis::UnitComparison& unit : interval.units) {
        const analysis::Agreement& a = unit.agreement;
        out += QStringLiteral("<tr><td class=\"l u\">%1</td><td>%2</td>").arg(E(unit.label)).arg(a.pairs);
        // RMSE and NRMSE carry the same verdict, because the error target is met by one or the
        // other; both cells therefore get the same mark. Bias is passed with NoTarget and shows as
        // a plain number.
        out += Cell(a.slope, 3, unit.verdicts.slope) + Cell(a.intercept, 2, unit.verdicts.intercept) +
               Cell(a.r2, 3, unit.verdicts.r2) + Cell(a.rmse, 2, unit.verdicts.error) +
               Cell(a.nrmse, 1, unit.verdicts.error, QStringLiteral(" %")) + Cell(a.bias, 2, Verdict::NoTarget);
        out += QStringLiteral("<td class=\"l none\">%1</td></tr>\n").arg(E(analysis::ShortfallText(a.reason)));
    }
    out += QStringLiteral("</table>\n");
    const analysis::Precision& p = interval.precision;
    // The SD decides whether there is a precision to show; a CV absent beside it still gets a dash
    // from Cell. As with the errors above, SD and CV share one verdict.
    if (p.sd)
        out += QStringLiteral("<p>Precision between units over %1 intervals in which every unit has a mean: <table><tr>"
                              "<th>SD</th><th>CV</th></tr><tr>%2%3</tr></table></p>\n")
                   .arg(p.intervals)
                   .arg(Cell(p.sd, 2, interval.precisionVerdict, QStringLiteral(" µg/m³")),
                        Cell(p.cv, 1, interval.precisionVerdict, QStringLiteral(" %")));
    else
        out += QStringLiteral("<p>Precision between units: — (%1)</p>\n").arg(E(analysis::ShortfallText(p.reason)));
    return out;
}

// The interval whose scatter is shown: the deciding one if it has pairs, else the finest with some.
const analysis::IntervalComparison* ScatterInterval(const analysis::Comparison& comparison) {
    // One unit with at least two pairs is enough for the whole interval, since a single point
    // gives no line to fit. Other units may then have fewer points in their own charts.
    const auto hasPairs = [](const analysis::IntervalComparison& interval) {
        for (const analysis::UnitComparison& unit : interval.units) {
            if (unit.pairs.size() >= 2)
                return true;
        }
        return false;
    };
    if (const analysis::IntervalComparison* deciding = comparison.deciding(); deciding && hasPairs(*deciding))
        return deciding;
    // Takes the first match, so "finest" holds only while the intervals are ordered from finest to
    // coarsest; Charts relies on the same order when it takes the front one. The returned pointer
    // refers into the comparison and is valid only as long as that is.
    for (const analysis::IntervalComparison& interval : comparison.intervals) {
        if (hasPairs(interval))
            return &interval;
    }
    return nullptr;
}

QString Charts(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources) {
    const analysis::IntervalComparison* shown = ScatterInterval(comparison);
    // Without a usable interval the time series is left out too, not just the scatter charts.
    if (!shown)
        return QStringLiteral("<h2>Charts</h2><p>No paired means to draw.</p>\n");
    const QString name = analysis::IntervalName(shown->intervalMs);
    const QString quantity = analysis::QuantityName(comparison.quantity);
    QString out = QStringLiteral("<h2>Each unit against the reference (%1 means)</h2>\n"
                                 "<p>Points: paired means; solid line: the fit; dashed: 1:1.</p>\n")
                      .arg(name);
    for (std::size_t n = 0; n < shown->units.size(); ++n) {
        const analysis::UnitComparison& unit = shown->units[n];
        // The colour follows the unit's index, and the time series below picks its colours in the
        // same way. A unit keeps its colour across both kinds of chart as long as the intervals
        // list the units in the same order.
        ChartSeries points{unit.label, SeriesColour(n), unit.pairs.reference, unit.pairs.unit};
        out += QStringLiteral("<div class=\"scatter\">%1<br>%2</div>\n")
                   .arg(ScatterSvg(points, unit.agreement.slope, unit.agreement.intercept,
                                   QStringLiteral("reference %1 µg/m³").arg(quantity), QStringLiteral("unit µg/m³")),
                        E(unit.label));
    }
    // The time series at the finest means: the shape of the run shows best there.
    const analysis::IntervalComparison& finest = comparison.intervals.front();
    std::vector<ChartSeries> lines;
    const auto line = [&lines](const QString& label, const QString& colour, const analysis::Means& means) {
        ChartSeries series{label, colour, {}, means.means};
        // The starts are copied through iterators, which converts each one, so they need not have
        // the element type of x. Starts and means must run in parallel, as the two vectors become
        // the x and y of the same points.
        series.x.assign(means.starts.begin(), means.starts.end());
        lines.push_back(std::move(series));
    };
    for (std::size_t n = 0; n < finest.units.size(); ++n)
        line(finest.units[n].label, SeriesColour(n), finest.units[n].means);
    // The reference joins as one more line after the units, in a fixed black instead of an indexed
    // colour.
    line(QStringLiteral("reference ") + sources.reference.label, QStringLiteral("#000000"), finest.reference);
    out += QStringLiteral("<h2>Time series (%1 means)</h2>\n").arg(analysis::IntervalName(finest.intervalMs));
    // One and a half intervals: 60000 ms gives 90000. This lies between the spacing of
    // neighbouring means, one interval, and the two intervals left where one mean is missing.
    out += TimeSeriesSvg(lines, finest.intervalMs + finest.intervalMs / 2, sources.offsetMinutes,
                         quantity + QStringLiteral(" µg/m³"));
    return out;
}

} // namespace

QString ComparisonHtml(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources) {
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                 "<title>%1 comparison</title><style>%2</style></head><body>\n")
                      .arg(analysis::QuantityName(comparison.quantity), QLatin1String(Style));
    // May be null when no interval decides; the headline below then has an empty interval name, so
    // the pointer is tested before use in both branches.
    const analysis::IntervalComparison* deciding = comparison.deciding();
    out += QStringLiteral("<h1>%1: units against %2</h1>\n")
               .arg(analysis::QuantityName(comparison.quantity), E(sources.reference.label));
    // The headline repeats the comparison's own result and does not recount the cells. A metric
    // that could not be computed is worded as a miss, so a dash in the tables can go with a MISS
    // even where no cell is marked ✗.
    out += comparison.passed
               ? QStringLiteral("<p class=\"verdict pass\">PASS: every unit meets every target at %1 means</p>\n")
                     .arg(deciding ? analysis::IntervalName(deciding->intervalMs) : QString())
               : QStringLiteral("<p class=\"verdict miss\">MISS: a target is missed, or a metric could not be computed "
                                "(—), at %1 means</p>\n")
                     .arg(deciding ? analysis::IntervalName(deciding->intervalMs) : QString());
    if (!comparison.notes.empty()) {
        out += QStringLiteral("<ul>");
        for (const analysis::ComparisonNote& note : comparison.notes)
            out += QStringLiteral("<li class=\"miss\">%1</li>").arg(E(analysis::NoteText(note)));
        out += QStringLiteral("</ul>\n");
    }
    out += Inputs(comparison, sources);
    out += QStringLiteral("<h2>Metrics</h2>\n") + TargetsTable(comparison, sources);
    // The tables follow the stored order of the intervals, and the title of each tells whether it
    // is the deciding one.
    for (const analysis::IntervalComparison& interval : comparison.intervals)
        out += MetricsTable(interval);
    out += Charts(comparison, sources);
    out += QStringLiteral("</body></html>\n");
    return out;
}

} // namespace report
