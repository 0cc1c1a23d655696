#include "cli/comparecommand.h"

#include <QCommandLineParser>

namespace cli {

namespace {

const QString Usage = QStringLiteral(
    "Usage: vt28c71 compare RECORD... (--reference FILE [reference options] | --reference-address A\n"
    "                       [--reference-port P]) [--average 24h|1h|1min] [--quantity pm2_5|pm10]\n"
    "                       [--targets FILE] [--format text|json|html] [--output FILE]\n"
    "Compares the units of record files (a unit is a port and an address) with a reference instrument\n"
    "or one of the units: 1-hour and 24-hour means (and those of --average) that count when 75 % of\n"
    "their readings are there; slope, intercept, R², RMSE, NRMSE and bias per unit, SD and CV between\n"
    "units, each against its target (the US EPA's PM2.5 targets unless --targets gives others).\n"
    "Exit status: 0 every unit meets every target at --average (default 24h), 5 a target missed or a\n"
    "metric that could not be computed, 1 wrong usage or a file that cannot be read.\n");

CompareUsage Error(const QString& problem) {
    return {1, {}, QStringLiteral("vt28c71: %1; see 'vt28c71 compare --help'\n").arg(problem)};
}

std::optional<char> SeparatorOf(const QString& text) {
    if (text == QLatin1String("tab") || text == QLatin1String("\\t") || text == QLatin1String("\t"))
        return '\t';
    if (text.size() == 1 && QStringLiteral(",;|").contains(text))
        return text.at(0).toLatin1();
    return std::nullopt;
}

} // namespace

std::variant<CompareOptions, CompareUsage> ParseCompareOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    const auto option = [](const char* name, const char* text, const char* value) {
        return QCommandLineOption(QLatin1String(name), QLatin1String(text), QLatin1String(value));
    };
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption reference = option("reference", "The reference instrument's CSV file.", "FILE");
    const QCommandLineOption timeColumn = option("time-column", "The reference's time column: its name or number.", "C");
    const QCommandLineOption valueColumn = option("value-column", "The reference's value column: its name or number.", "C");
    const QCommandLineOption unit = option("unit", "The reference's unit: ug (ug/m3) or mg (mg/m3).", "ug|mg");
    const QCommandLineOption separator = option("separator", "The reference's field separator: , ; | or tab.", "S");
    const QCommandLineOption decimal = option("decimal", "The reference's decimal mark: . or ,", "D");
    const QCommandLineOption timeFormat = option(
        "time-format", "iso, day-first, month-first, unix, unix-ms or a pattern (dd.MM.yyyy HH:mm:ss).", "F");
    const QCommandLineOption timeZone =
        option("time-zone", "For reference times without an offset: +08:00, UTC or Europe/Berlin.", "Z");
    const QCommandLineOption referenceAddress = option("reference-address", "The unit at this address is the reference.", "A");
    const QCommandLineOption referencePort = option("reference-port", "The reference unit's port, where several are.", "P");
    const QCommandLineOption average = option("average", "The means whose verdicts decide: 24h (default), 1h or 1min.", "I");
    const QCommandLineOption quantity = option("quantity", "pm2_5 (default) or pm10.", "Q");
    const QCommandLineOption targets = option("targets", "A JSON file of targets.", "FILE");
    const QCommandLineOption format = option("format", "text (default), json or html.", "F");
    const QCommandLineOption output = option("output", "Write to FILE (default: standard output).", "FILE");
    parser.addOptions({help, reference, timeColumn, valueColumn, unit, separator, decimal, timeFormat, timeZone,
                       referenceAddress, referencePort, average, quantity, targets, format, output});
    parser.addPositionalArgument(QStringLiteral("RECORD"), QStringLiteral("Record files."), QStringLiteral("RECORD..."));
    if (!parser.parse(QStringList{QStringLiteral("vt28c71")} + arguments))
        return Error(parser.errorText().replace(u'\n', u' '));
    if (parser.isSet(help)) {
        QString options = parser.helpText();
        options = options.mid(options.indexOf(QStringLiteral("Options:")));
        return CompareUsage{0, Usage + u'\n' + options, {}};
    }

    CompareOptions out;
    out.records = parser.positionalArguments();
    if (out.records.isEmpty())
        return Error(QStringLiteral("compare needs at least one record file"));
    const bool byFile = parser.isSet(reference);
    if (byFile == parser.isSet(referenceAddress))
        return Error(QStringLiteral("give either --reference FILE or --reference-address A"));
    for (const QCommandLineOption* fileOption : {&timeColumn, &valueColumn, &unit, &separator, &decimal, &timeFormat, &timeZone}) {
        if (!byFile && parser.isSet(*fileOption))
            return Error(QStringLiteral("--%1 belongs to --reference FILE").arg(fileOption->names().constFirst()));
    }
    if (parser.isSet(referencePort) && byFile)
        return Error(QStringLiteral("--reference-port belongs to --reference-address"));

    analysis::ReferenceOptions& ref = out.reference;
    out.referenceFile = parser.value(reference);
    ref.timeColumn = parser.value(timeColumn);
    ref.valueColumn = parser.value(valueColumn);
    if (parser.isSet(unit)) {
        if (parser.value(unit) == QLatin1String("ug"))
            ref.unit = analysis::ConcentrationUnit::Microgram;
        else if (parser.value(unit) == QLatin1String("mg"))
            ref.unit = analysis::ConcentrationUnit::Milligram;
        else
            return Error(QStringLiteral("--unit needs ug or mg, not '%1'").arg(parser.value(unit)));
    }
    if (parser.isSet(separator)) {
        ref.separator = SeparatorOf(parser.value(separator));
        if (!ref.separator)
            return Error(QStringLiteral("--separator needs , ; | or tab, not '%1'").arg(parser.value(separator)));
    }
    if (parser.isSet(decimal)) {
        if (parser.value(decimal) != QLatin1String(".") && parser.value(decimal) != QLatin1String(","))
            return Error(QStringLiteral("--decimal needs . or , not '%1'").arg(parser.value(decimal)));
        ref.decimal = parser.value(decimal).at(0).toLatin1();
    }
    if (ref.separator && ref.decimal && *ref.separator == *ref.decimal)
        return Error(QStringLiteral("--separator and --decimal are the same mark"));
    ref.timeFormat = analysis::NamedTimeFormat(parser.value(timeFormat));
    ref.timeZone = parser.value(timeZone);
    if (!ref.timeZone.isEmpty() && !analysis::WallClock::fromName(ref.timeZone))
        return Error(QStringLiteral("--time-zone needs a UTC offset (+08:00), UTC or a zone such as Europe/Berlin, "
                                    "not '%1'")
                         .arg(ref.timeZone));
    if (parser.isSet(referenceAddress)) {
        bool ok = false;
        const int address = parser.value(referenceAddress).toInt(&ok);
        if (!ok || address < 0 || address > 255)
            return Error(QStringLiteral("--reference-address needs an address from 0 to 255, not '%1'")
                             .arg(parser.value(referenceAddress)));
        out.referenceAddress = address;
    }
    out.referencePort = parser.value(referencePort);

    const QString interval = parser.value(average);
    if (interval == QLatin1String("1h"))
        out.averageMs = 3'600'000;
    else if (interval == QLatin1String("1min"))
        out.averageMs = 60'000;
    else if (parser.isSet(average) && interval != QLatin1String("24h"))
        return Error(QStringLiteral("--average needs 24h, 1h or 1min, not '%1'").arg(interval));
    if (parser.isSet(quantity)) {
        if (parser.value(quantity) == QLatin1String("pm2_5"))
            out.quantity = analysis::Quantity::Pm25;
        else if (parser.value(quantity) == QLatin1String("pm10"))
            out.quantity = analysis::Quantity::Pm10;
        else
            return Error(QStringLiteral("--quantity needs pm2_5 or pm10, not '%1'").arg(parser.value(quantity)));
    }
    out.targetsFile = parser.value(targets);
    const QString name = parser.value(format);
    if (name == QLatin1String("json"))
        out.format = CompareFormat::Json;
    else if (name == QLatin1String("html"))
        out.format = CompareFormat::Html;
    else if (parser.isSet(format) && name != QLatin1String("text"))
        return Error(QStringLiteral("--format needs text, json or html, not '%1'").arg(name));
    out.output = parser.value(output);
    if (parser.isSet(output) && out.output.isEmpty())
        return Error(QStringLiteral("--output needs a file name, not an empty text"));
    return out;
}

} // namespace cli
