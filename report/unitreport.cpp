/*
 * Renders one unit's finished test twice from the same UnitReport, as an HTML page and as JSON.
 * Pass or fail is not decided here: both take it from the verdict, and the means from the tally.
 * The page is put together from the criteria table, the trend chart and a table of rows, with
 * values rounded, given units and escaped on the way. The JSON carries the numbers unrounded and
 * the criteria under their own names, with null for a value that is absent. Titles, units and
 * decimals hang on the criterion's name, so a new criterion has to be considered in each of those
 * helpers.
 */
#include "report/unitreport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "record/localtime.h"
#include "report/svgchart.h"

namespace report {

namespace {

// Replaces &, <, > and double quotes, so that a serial such as A<1 is shown as text and not read
// as a tag. It must be applied once only: a second pass would show the entities themselves.
QString E(const QString& text) {
    return text.toHtmlEscaped();
}

// The svg rules belong to the classes that TimeSeriesSvg writes (grid, box, line) and must change
// together with them. The verdict rules pair .verdict with the class name that UnitReportHtml
// chooses from the outcome.
constexpr const char* Style =
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:1000px}"
    "table{border-collapse:collapse;margin:8px 0 16px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:left}"
    "th{background:#f0f0f0}td.n{text-align:right;white-space:nowrap}.pass{color:#17692a}"
    ".fail{color:#b00020;font-weight:bold}.verdict{font-size:2.4em;font-weight:bold;padding:10px 18px;"
    "display:inline-block;border-radius:6px}.verdict.pass{background:#e3f4e6}.verdict.fail{background:#fde7ea}"
    ".verdict.aborted{background:#fff3d6;color:#7a4b00}svg{font-size:11px;margin:4px 0}svg .grid{stroke:#e6e6e6}"
    "svg .box{fill:none;stroke:#999}svg .line{fill:none;stroke-width:1.3}";

// The names compared here are the ones the verdict gives its criteria. An unknown name is returned
// as it is, so such a criterion still gets a readable row. The context string in translate must
// match the translation files; without a match Qt returns the source text.
QString CriterionTitle(const QString& name) {
    if (name == QLatin1String("reply_rate"))
        return QCoreApplication::translate("report::UnitReport", "应答率");
    if (name == QLatin1String("crc_errors"))
        return QCoreApplication::translate("report::UnitReport", "CRC 错误");
    if (name == QLatin1String("pm25>pm10"))
        return QCoreApplication::translate("report::UnitReport", "PM2.5 高于 PM10 的读数");
    if (name == QLatin1String("range"))
        return QCoreApplication::translate("report::UnitReport", "超出量程的读数");
    if (name == QLatin1String("frozen"))
        return QCoreApplication::translate("report::UnitReport", "读数不变的最长时间");
    if (name == QLatin1String("reference_pm2_5"))
        return QCoreApplication::translate("report::UnitReport", "PM2.5 平均值与参考");
    if (name == QLatin1String("reference_pm10"))
        return QCoreApplication::translate("report::UnitReport", "PM10 平均值与参考");
    return name;
}

// The unit a criterion is measured in.
QString UnitOf(const QString& name) {
    // The leading space is part of the unit, since Number appends it directly to the digits.
    if (name == QLatin1String("reply_rate"))
        return QStringLiteral(" %");
    if (name == QLatin1String("frozen"))
        return QStringLiteral(" s");
    // Matches both reference_pm2_5 and reference_pm10. The names left over are counts and have no
    // unit.
    if (name.startsWith(QLatin1String("reference")))
        return QStringLiteral(" µg/m³");
    return {};
}

QString Number(double value, const QString& name) {
    // Counts are shown whole, the rest with one decimal: 3 CRC errors give "3", a reply rate of
    // 99.5 gives "99.5 %". The rounding is for display only, so a rate of 97.96 reads "98.0 %" and
    // may still be marked as missed against a limit of 98.
    const bool count = name == QLatin1String("crc_errors") || name == QLatin1String("pm25>pm10") ||
                       name == QLatin1String("range");
    return QString::number(value, 'f', count ? 0 : 1) + UnitOf(name);
}

QString Limit(const analysis::CriterionResult& criterion) {
    // With both bounds the text is a range: 18 and 22 for reference_pm2_5 give "18.0 µg/m³ … 22.0
    // µg/m³". The single-bound cases below rely on this one being tested first.
    if (criterion.low && criterion.high) {
        return QStringLiteral("%1 … %2").arg(Number(*criterion.low, criterion.name), Number(*criterion.high, criterion.name));
    }
    if (criterion.low) {
        return QStringLiteral("≥ ") + Number(*criterion.low, criterion.name);
    }
    if (criterion.high) {
        // The limit of frozen is written as exclusive, other upper limits as inclusive.
        return (criterion.name == QLatin1String("frozen") ? QStringLiteral("< ") : QStringLiteral("≤ ")) +
               Number(*criterion.high, criterion.name);
    }
    return QStringLiteral("—");
}

QString VerdictText(analysis::Outcome outcome) {
    // Without a default, compilers can warn here when an Outcome is added and not handled. The
    // return after the switch covers a value outside the enumeration.
    switch (outcome) {
    case analysis::Outcome::Pass:
        return QCoreApplication::translate("report::UnitReport", "通过");
    case analysis::Outcome::Fail:
        return QCoreApplication::translate("report::UnitReport", "失败");
    case analysis::Outcome::Aborted:
        return QCoreApplication::translate("report::UnitReport", "中止");
    }
    return {};
}

QString CriteriaTable(const analysis::TestVerdict& verdict) {
    QString out = QStringLiteral("<table><tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr>\n")
                      .arg(QCoreApplication::translate("report::UnitReport", "检查项"),
                           QCoreApplication::translate("report::UnitReport", "名称"),
                           QCoreApplication::translate("report::UnitReport", "测量值"),
                           QCoreApplication::translate("report::UnitReport", "限值"),
                           QCoreApplication::translate("report::UnitReport", "结果"));
    // The criteria missed first, as the operator reads the report from the top.
    for (const bool met : {false, true}) {
        // The list is walked twice, once for each value of met, so the verdict's own order is kept
        // within the missed and within the met criteria.
        for (const analysis::CriterionResult& criterion : verdict.criteria) {
            if (criterion.met != met) {
                continue;
            }
            QString measured = criterion.measured ? Number(*criterion.measured, criterion.name) : QStringLiteral("—");
            // The reference goes into the same cell, in brackets after the measured value and with
            // the same unit and decimals.
            if (criterion.reference) {
                measured += QStringLiteral(" (%1 %2)")
                                .arg(QCoreApplication::translate("report::UnitReport", "参考"),
                                     Number(*criterion.reference, criterion.name));
            }
            QString result = met ? QStringLiteral("<td class=\"pass\">✓ %1</td>")
                                       .arg(QCoreApplication::translate("report::UnitReport", "合格"))
                                 : QStringLiteral("<td class=\"fail\">✗ %1</td>")
                                       .arg(QCoreApplication::translate("report::UnitReport", "不合格"));
            // A reason in why replaces the cell chosen above, so a criterion that could not be
            // computed says so instead of appearing as passed or simply missed. The row's place in
            // the table still follows met.
            if (!criterion.why.isEmpty()) {
                result =
                    QStringLiteral("<td class=\"fail\">✗ %1: %2</td>")
                        .arg(QCoreApplication::translate("report::UnitReport", "无法计算"), E(criterion.why));
            }
            // The result goes in without E because it is already markup, with why escaped inside
            // it. All five texts go into one arg call, which replaces the markers in a single
            // pass, so a "%2" within a name or reason stays plain text.
            out += QStringLiteral("<tr><td>%1</td><td><code>%2</code></td><td class=\"n\">%3</td><td class=\"n\">%4</td>%5</tr>\n")
                       .arg(E(CriterionTitle(criterion.name)), E(criterion.name), E(measured), E(Limit(criterion)), result);
        }
    }
    return out + QStringLiteral("</table>\n");
}

QString Row(const QString& title, const QString& value) {
    // Escapes both parts, so callers hand over plain text, never markup or text already escaped.
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(E(title), E(value));
}

// Local time with its UTC offset, as the record and the station log write times.
QString UtcText(std::int64_t ms, const QDateTime&) {
    std::string text;
    record::LocalTimeText().appendIso(text, ms);
    return QString::fromStdString(text);
}

QString TimeText(const QDateTime& time) {
    // A time that was not set becomes a dash, in the JSON as well as on the page.
    return time.isValid() ? UtcText(time.toMSecsSinceEpoch(), time) : QStringLiteral("—");
}

QString Trend(const UnitReport& report) {
    const record::TestTally& tally = report.unit.tally;
    // Without readings there is nothing to draw, so a sentence takes the place of an empty chart.
    if (tally.readings.empty()) {
        return QStringLiteral("<p>%1</p>\n")
            .arg(QCoreApplication::translate("report::UnitReport", "测试时间内没有读数。"));
    }
    ChartSeries pm25{QStringLiteral("PM2.5"), SeriesColour(0), {}, {}};
    ChartSeries pm10{QStringLiteral("PM10"), SeriesColour(1), {}, {}};
    for (const record::TestReading& reading : tally.readings) {
        // Milliseconds since the epoch are far below 2^53, so the double holds them exactly.
        pm25.x.push_back(static_cast<double>(reading.utcMs));
        pm25.y.push_back(reading.pm25);
        pm10.x.push_back(static_cast<double>(reading.utcMs));
        pm10.y.push_back(reading.pm10);
    }
    // Three poll intervals in milliseconds, so one lost reply does not break the line: polling
    // each second gives 3000, and a single miss leaves 2000 between points. Faster polling is held
    // at 2000 or more: 0.5 s would give 1500.
    const auto gapMs = static_cast<std::int64_t>(report.plan.pollIntervalSeconds * 3000);
    // The offset at the start, in minutes, is used for the whole axis, so a clock change during
    // the test does not shift the later labels.
    return TimeSeriesSvg({pm25, pm10}, std::max<std::int64_t>(gapMs, 2000), report.unit.started.offsetFromUtc() / 60,
                         QStringLiteral("µg/m³"));
}

QJsonValue Optional(const std::optional<double>& value) {
    // An absent value becomes an explicit null, which keeps the key in the JSON and cannot be
    // mistaken for 0.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString SafeFilePart(const QString& serial) {
    constexpr int Longest = 64;
    QString safe;
    // Cutting first is enough for the length limit, since each UTF-16 unit gives exactly one
    // character. Different serials can end up equal: "A/1" and "A_1" both become "A_1", so the
    // result alone does not make a file name unique.
    for (const QChar c : serial.left(Longest)) {
        // Plain ASCII ranges, not Unicode letter tests, so "ü" becomes '_' too.
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'_' || c == u'.';
        safe += kept ? c : u'_';
    }
    // Replacing the first dot is enough to end the loop: ".." becomes "_.".
    while (safe.startsWith(u'.')) {
        safe[0] = u'_'; // no hidden file, no ".."
    }
    // Only an empty serial is still empty here, as characters are replaced and not dropped.
    return safe.isEmpty() ? QStringLiteral("unit") : safe;
}

QString UnitReportHtml(const UnitReport& report) {
    const record::UnitTest& unit = report.unit;
    const analysis::TestVerdict& verdict = report.verdict;
    // Doubles as the CSS class for the colour of the large verdict; an outcome that is neither
    // Pass nor Fail is styled as aborted.
    const char* verdictClass = verdict.outcome == analysis::Outcome::Pass   ? "pass"
                               : verdict.outcome == analysis::Outcome::Fail ? "fail"
                                                                            : "aborted";
    QString out =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1 %2</title><style>%3</style>"
            "</head><body>\n")
            .arg(E(QCoreApplication::translate("report::UnitReport", "VT28C71-DS 测试报告")), E(unit.serial),
                 QLatin1String(Style));
    out +=
        QStringLiteral("<h1>%1 <code>%2</code></h1>\n")
            .arg(E(QCoreApplication::translate("report::UnitReport", "VT28C71-DS 测试报告")), E(unit.serial));
    // The translated word is followed by OutcomeName's text, the same that the JSON has under
    // "verdict", so page and JSON can be matched in whichever language the page is.
    out += QStringLiteral("<p><span class=\"verdict %1\">%2 · %3</span></p>\n")
               .arg(QLatin1String(verdictClass), E(VerdictText(verdict.outcome)), analysis::OutcomeName(verdict.outcome));
    const QStringList failed = verdict.failed();
    if (!failed.isEmpty()) {
        out += QStringLiteral("<p class=\"fail\">%1: %2</p>\n")
                   .arg(E(QCoreApplication::translate("report::UnitReport", "未通过")),
                        E(failed.join(QStringLiteral("; "))));
    }
    // Tested apart from the outcome, so the cause of an abort is shown whenever one is recorded,
    // next to the failed criteria if there are some.
    if (verdict.aborted != analysis::AbortCause::None) {
        out += QStringLiteral("<p class=\"fail\">%1: %2</p>\n")
                   .arg(E(QCoreApplication::translate("report::UnitReport", "测试中止")),
                        E(verdict.abortDetail));
    }
    // CriteriaTable and Trend return finished markup and escape their own texts, so their results
    // are appended without E.
    out += CriteriaTable(verdict);
    out += QStringLiteral("<h2>%1</h2>\n").arg(E(QCoreApplication::translate("report::UnitReport", "趋势")));
    out += Trend(report);
    out += QStringLiteral("<h2>%1</h2>\n<table>\n")
               .arg(E(QCoreApplication::translate("report::UnitReport", "测试")));
    out += Row(QCoreApplication::translate("report::UnitReport", "序列号"), unit.serial);
    out += Row(QCoreApplication::translate("report::UnitReport", "端口"), unit.port);
    out += Row(QCoreApplication::translate("report::UnitReport", "地址"), QString::number(unit.address));
    out += Row(QCoreApplication::translate("report::UnitReport", "工位"), report.station);
    out += Row(QCoreApplication::translate("report::UnitReport", "操作员"), report.operatorName);
    out += Row(QCoreApplication::translate("report::UnitReport", "开始（预热）"), TimeText(unit.started));
    // The bounds of the tally, which can differ from the unit's own start and end in the rows
    // around it; the start there includes the warm-up.
    out += Row(QCoreApplication::translate("report::UnitReport", "测试时间"),
               UtcText(unit.tally.startUtcMs, unit.started) + QStringLiteral(" – ") +
                   UtcText(unit.tally.endUtcMs, unit.started));
    out += Row(QCoreApplication::translate("report::UnitReport", "结束"), TimeText(unit.ended));
    out += Row(QCoreApplication::translate("report::UnitReport", "请求 / 应答"),
               QStringLiteral("%1 / %2").arg(unit.tally.requests).arg(unit.tally.answered));
    // No mean gives a dash, so missing readings do not look like a measured 0.0.
    const auto mean = [](const std::optional<double>& value) {
        return value ? QString::number(*value, 'f', 1) + QStringLiteral(" µg/m³") : QStringLiteral("—");
    };
    out +=
        Row(QCoreApplication::translate("report::UnitReport", "PM2.5 平均值"), mean(unit.tally.pm25Mean()));
    out += Row(QCoreApplication::translate("report::UnitReport", "PM10 平均值"), mean(unit.tally.pm10Mean()));
    // The reference is filled only for a plan that asks for one; otherwise the row would stand
    // empty.
    if (report.plan.reference) {
        out += Row(QCoreApplication::translate("report::UnitReport", "参考"), report.reference.source);
    }
    // An empty source stands for the built-in plan. The page translates that, while the JSON has
    // the fixed text "built-in".
    out += Row(QCoreApplication::translate("report::UnitReport", "测试计划"),
               report.plan.source.isEmpty() ? QCoreApplication::translate("report::UnitReport", "内置计划")
                                            : report.plan.source);
    out += Row(QStringLiteral("sha256"), report.plan.sha256);
    out += Row(QCoreApplication::translate("report::UnitReport", "记录文件"), unit.recordFile);
    out += QStringLiteral("</table>\n</body></html>\n");
    return out;
}

QByteArray UnitReportJson(const UnitReport& report) {
    const record::UnitTest& unit = report.unit;
    const record::TestTally& tally = unit.tally;
    QJsonArray criteria;
    for (const analysis::CriterionResult& criterion : report.verdict.criteria) {
        // These five keys are in each criterion, with null for a value not set; reference and why
        // are added below only when present, so a reader must allow for their absence.
        QJsonObject object{{"name", criterion.name}, {"met", criterion.met}, {"measured", Optional(criterion.measured)},
                           {"low", Optional(criterion.low)}, {"high", Optional(criterion.high)}};
        if (criterion.reference) {
            object.insert(QStringLiteral("reference"), *criterion.reference);
        }
        if (!criterion.why.isEmpty()) {
            object.insert(QStringLiteral("why"), criterion.why);
        }
        criteria.append(object);
    }
    QJsonArray readings;
    for (const record::TestReading& reading : tally.readings) {
        readings.append(QJsonObject{{"time", UtcText(reading.utcMs, unit.started)}, {"pm2_5", reading.pm25},
                                    {"pm10", reading.pm10}});
    }
    // QJsonObject sorts its keys, so the order written here is not the order in the output. The
    // counts are cast to double, which keeps whole numbers exact up to 2^53.
    QJsonObject root{
        {"serial", unit.serial},
        {"port", unit.port},
        {"address", unit.address},
        {"station", report.station},
        {"operator", report.operatorName},
        {"started", TimeText(unit.started)},
        {"test_from", UtcText(tally.startUtcMs, unit.started)},
        {"test_to", UtcText(tally.endUtcMs, unit.started)},
        {"ended", TimeText(unit.ended)},
        {"verdict", analysis::OutcomeName(report.verdict.outcome)},
        {"failed", QJsonArray::fromStringList(report.verdict.failed())},
        {"criteria", criteria},
        {"requests", static_cast<double>(tally.requests)},
        {"answered", static_cast<double>(tally.answered)},
        {"reply_rate", Optional(tally.replyRatePercent())},
        {"pm2_5_mean", Optional(tally.pm25Mean())},
        {"pm10_mean", Optional(tally.pm10Mean())},
        {"plan", report.plan.source.isEmpty() ? QStringLiteral("built-in") : report.plan.source},
        {"plan_sha256", report.plan.sha256},
        {"record", unit.recordFile},
        {"readings", readings},
    };
    // The key exists only for an aborted test and holds the detail text, not a true or false.
    if (report.verdict.aborted != analysis::AbortCause::None) {
        root.insert(QStringLiteral("aborted"), report.verdict.abortDetail);
    }
    // The same condition as for the page's reference row. The means inside can still be null, and
    // "missing" is passed on from the reference as it stands.
    if (report.plan.reference) {
        root.insert(QStringLiteral("reference"),
                    QJsonObject{{"source", report.reference.source}, {"pm2_5", Optional(report.reference.pm25)},
                                {"pm10", Optional(report.reference.pm10)}, {"missing", report.reference.missing}});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace report
