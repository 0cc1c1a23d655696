#include "cli/comparecommand.h"

#include <QCommandLineParser>

namespace cli {

namespace {

constexpr const char* Usage = (
    "Usage: vt28c71 compare RECORD... (--reference FILE [reference options] | --reference-address A\n"
    "                       [--reference-port P]) [--average 24h|1h|1min] [--quantity pm2_5|pm10]\n"
    "                       [--targets FILE] [--format text|json|html] [--output FILE]\n"
    "Compares the units of record files (a unit is a port and an address) with a reference instrument\n"
    "or one of the units: 1-hour and 24-hour means (and those of --average) that count when 75 % of\n"
    "their readings are there; slope, intercept, R², RMSE, NRMSE and bias per unit, SD and CV between\n"
    "units, each against its target (the US EPA's PM2.5 targets unless --targets gives others).\n"
    "Exit status: 0 every unit meets every target at --average (default 24h), 5 a target missed or a\n"
    "metric that could not be computed, 1 wrong usage or a file that cannot be read.\n");

QCommandLineOption Option(const char* name, const char* text, const char* value) {
    return QCommandLineOption(QLatin1String(name), QLatin1String(text), QLatin1String(value));
}

// The options of compare, declared once for the parser and for reading them.
struct CompareParser {
    QCommandLineParser parser;
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    const QCommandLineOption reference = Option("reference", "The reference instrument's CSV file.", "FILE");
    const QCommandLineOption timeColumn = Option("time-column", "The reference's time column: its name or number.", "C");
    const QCommandLineOption valueColumn = Option("value-column", "The reference's value column: its name or number.", "C");
    const QCommandLineOption unit = Option("unit", "The reference's unit: ug (ug/m3) or mg (mg/m3).", "ug|mg");
    const QCommandLineOption separator = Option("separator", "The reference's field separator: , ; | or tab.", "S");
    const QCommandLineOption decimal = Option("decimal", "The reference's decimal mark: . or ,", "D");
    const QCommandLineOption timeFormat =
        Option("time-format", "iso, day-first, month-first, unix, unix-ms or a pattern (dd.MM.yyyy HH:mm:ss).", "F");
    const QCommandLineOption timeZone =
        Option("time-zone", "For reference times without an offset: +08:00, UTC or Europe/Berlin.", "Z");
    const QCommandLineOption referenceAddress = Option("reference-address", "The unit at this address is the reference.", "A");
    const QCommandLineOption referencePort = Option("reference-port", "The reference unit's port, where several are.", "P");
    const QCommandLineOption average = Option("average", "The means whose verdicts decide: 24h (default), 1h or 1min.", "I");
    const QCommandLineOption quantity = Option("quantity", "pm2_5 (default) or pm10.", "Q");
    const QCommandLineOption targets = Option("targets", "A JSON file of targets.", "FILE");
    const QCommandLineOption format = Option("format", "text (default), json or html.", "F");
    const QCommandLineOption output = Option("output", "Write to FILE (default: standard output).", "FILE");

    CompareParser() {
        parser.addOptions({help, reference, timeColumn, valueColumn, unit, separator, decimal, timeFormat, timeZone,
                           referenceAddress, referencePort, average, quantity, targets, format, output});
        parser.addPositionalArgument(QStringLiteral("RECORD"), QStringLiteral("Record files."),
                                     QStringLiteral("RECORD..."));
    }
};

// The option's value among named choices into target; the error when it is none of them.
template <typename T>
std::optional<QString> Choose(const QCommandLineParser& parser, const QCommandLineOption& option,
                              std::initializer_list<std::pair<const char*, T>> choices, std::optional<T>& target) {
    if (!parser.isSet(option))
        return std::nullopt;
    QStringList names;
    for (const auto& [name, value] : choices) {
        if (parser.value(option) == QLatin1String(name)) {
            target = value;
            return std::nullopt;
        }
        names.append(QLatin1String(name));
    }
    const QString last = names.takeLast();
    return QStringLiteral("--%1 needs %2 or %3, not '%4'")
        .arg(option.names().constFirst(), names.join(QStringLiteral(", ")), last, parser.value(option));
}

// How the reference file is to be read, or the error.
std::optional<QString> ReadReferenceOptions(const CompareParser& p, analysis::ReferenceOptions& ref) {
    const QCommandLineParser& parser = p.parser;
    ref.timeColumn = parser.value(p.timeColumn);
    ref.valueColumn = parser.value(p.valueColumn);
    if (auto error = Choose(parser, p.unit,
                            {{"ug", analysis::ConcentrationUnit::Microgram}, {"mg", analysis::ConcentrationUnit::Milligram}},
                            ref.unit))
        return error;
    if (auto error = Choose(parser, p.separator, {{",", ','}, {";", ';'}, {"|", '|'}, {"tab", '\t'}}, ref.separator))
        return error;
    if (auto error = Choose(parser, p.decimal, {{".", '.'}, {",", ','}}, ref.decimal))
        return error;
    if (ref.separator && ref.decimal && *ref.separator == *ref.decimal)
        return QStringLiteral("--separator and --decimal are the same mark");
    ref.timeFormat = analysis::NamedTimeFormat(parser.value(p.timeFormat));
    ref.timeZone = parser.value(p.timeZone);
    if (!ref.timeZone.isEmpty() && !analysis::WallClock::fromName(ref.timeZone))
        return QStringLiteral("--time-zone needs a UTC offset (+08:00), UTC or a zone such as Europe/Berlin, not '%1'")
            .arg(ref.timeZone);
    return std::nullopt;
}

// Which reference: a file, or a unit of the records.
std::optional<QString> ReadReferenceChoice(const CompareParser& p, CompareOptions& out) {
    const QCommandLineParser& parser = p.parser;
    const bool byFile = parser.isSet(p.reference);
    if (byFile == parser.isSet(p.referenceAddress))
        return QStringLiteral("give either --reference FILE or --reference-address A");
    for (const QCommandLineOption* option :
         {&p.timeColumn, &p.valueColumn, &p.unit, &p.separator, &p.decimal, &p.timeFormat, &p.timeZone}) {
        if (!byFile && parser.isSet(*option))
            return QStringLiteral("--%1 belongs to --reference FILE").arg(option->names().constFirst());
    }
    if (byFile) {
        if (parser.isSet(p.referencePort))
            return QStringLiteral("--reference-port belongs to --reference-address");
        out.referenceFile = parser.value(p.reference);
        return ReadReferenceOptions(p, out.reference);
    }
    bool ok = false;
    const int address = parser.value(p.referenceAddress).toInt(&ok);
    if (!ok || address < 0 || address > 255)
        return QStringLiteral("--reference-address needs an address from 0 to 255, not '%1'")
            .arg(parser.value(p.referenceAddress));
    out.referenceAddress = address;
    out.referencePort = parser.value(p.referencePort);
    return std::nullopt;
}

} // namespace

std::variant<CompareOptions, CompareUsage> ParseCompareOptions(const QStringList& arguments) {
    const auto usageError = [](const QString& problem) {
        return CompareUsage{1, {}, QStringLiteral("vt28c71: %1; see 'vt28c71 compare --help'\n").arg(problem)};
    };
    CompareParser p;
    QCommandLineParser& parser = p.parser;
    if (!parser.parse(QStringList{QStringLiteral("vt28c71")} + arguments))
        return usageError(parser.errorText().replace(u'\n', u' '));
    if (parser.isSet(p.help)) {
        const QString options = parser.helpText();
        return CompareUsage{0, QString::fromUtf8(Usage) + u'\n' + options.mid(options.indexOf(QStringLiteral("Options:"))), {}};
    }
    CompareOptions out;
    out.records = parser.positionalArguments();
    if (out.records.isEmpty())
        return usageError(QStringLiteral("compare needs at least one record file"));
    if (const auto error = ReadReferenceChoice(p, out))
        return usageError(*error);
    std::optional<std::int64_t> average;
    std::optional<CompareFormat> format;
    for (const std::optional<QString>& error :
         {Choose(parser, p.average, {{"24h", std::int64_t(86'400'000)}, {"1h", std::int64_t(3'600'000)}, {"1min", std::int64_t(60'000)}},
                 average),
          Choose(parser, p.quantity, {{"pm2_5", analysis::Quantity::Pm25}, {"pm10", analysis::Quantity::Pm10}}, out.quantity),
          Choose(parser, p.format, {{"text", CompareFormat::Text}, {"json", CompareFormat::Json}, {"html", CompareFormat::Html}},
                 format)}) {
        if (error)
            return usageError(*error);
    }
    out.averageMs = average.value_or(out.averageMs);
    out.format = format.value_or(out.format);
    out.targetsFile = parser.value(p.targets);
    out.output = parser.value(p.output);
    if (parser.isSet(p.output) && out.output.isEmpty())
        return usageError(QStringLiteral("--output needs a file name, not an empty text"));
    return out;
}

} // namespace cli
