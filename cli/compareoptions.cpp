/*
 * Checks the values of compare's options and stores them in one CompareOptions. Each parser
 * returns nothing on success, otherwise a phrase that fits after "needs" in the usage error.
 * Options arrive in any order, so a parser looks at its own value alone; FinishCompare checks how
 * they go together and must run after the last of them.
 */
#include "cli/compareoptions.h"

#include <initializer_list>
#include <utility>

#include "analysis/timetext.h"

namespace cli {

namespace {

// The value among named choices into target; what it needs when it is none of them.
template <typename T>
std::optional<QString> Choose(const QString& value, std::initializer_list<std::pair<const char*, T>> choices,
                              T& target) {
    // The names are gathered for the message while no choice matches, as in "24h, 1h or 1min". The
    // match is exact, so "1H" is refused, and target keeps its value then. The list needs at least
    // one choice for takeLast.
    QStringList names;
    for (const auto& [name, choice] : choices) {
        if (value == QLatin1String(name)) {
            target = choice;
            return std::nullopt;
        }
        names.append(QLatin1String(name));
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

template <typename T>
std::optional<QString> ChooseOptional(const QString& value, std::initializer_list<std::pair<const char*, T>> choices,
                                      std::optional<T>& target) {
    // The value goes through a local so that target stays empty when nothing matches.
    // FinishCompare reads a filled optional as an option that was given.
    T chosen{};
    if (auto needs = Choose(value, choices, chosen)) {
        return needs;
    }
    target = chosen;
    return std::nullopt;
}

// An empty text is refused because CompareOptions uses it for "not given"; "--reference=" would
// otherwise pass unnoticed as no reference at all.
std::optional<QString> StoreText(const QString& value, const char* needs, QString& target) {
    if (value.isEmpty()) {
        return QLatin1String(needs);
    }
    target = value;
    return std::nullopt;
}

} // namespace

std::optional<QString> ParseCompareReference(const QString& value, CompareOptions& into) {
    return StoreText(value, "a file name", into.referenceFile);
}

// Name or number, the column is kept as text; which of the two it is isn't decided here.
std::optional<QString> ParseCompareTimeColumn(const QString& value, CompareOptions& into) {
    return StoreText(value, "a column's name or its number from 1", into.reference.timeColumn);
}

std::optional<QString> ParseCompareValueColumn(const QString& value, CompareOptions& into) {
    return StoreText(value, "a column's name or its number from 1", into.reference.valueColumn);
}

std::optional<QString> ParseCompareUnit(const QString& value, CompareOptions& into) {
    return ChooseOptional(value,
                          {{"ug", analysis::ConcentrationUnit::Microgram}, {"mg", analysis::ConcentrationUnit::Milligram}},
                          into.reference.unit);
}

// Only the tab is given by a word; the other separators are written as themselves.
std::optional<QString> ParseCompareSeparator(const QString& value, CompareOptions& into) {
    return ChooseOptional(value, {{",", ','}, {";", ';'}, {"|", '|'}, {"tab", '\t'}}, into.reference.separator);
}

std::optional<QString> ParseCompareDecimal(const QString& value, CompareOptions& into) {
    return ChooseOptional(value, {{".", '.'}, {",", ','}}, into.reference.decimal);
}

std::optional<QString> ParseCompareTimeFormat(const QString& value, CompareOptions& into) {
    // Stored before it is tested, so a refused value leaves the format empty.
    into.reference.timeFormat = analysis::NamedTimeFormat(value);
    if (!into.reference.timeFormat) {
        return QStringLiteral("iso, day-first, month-first, unix, unix-ms or a pattern");
    }
    return std::nullopt;
}

std::optional<QString> ParseCompareTimeZone(const QString& value, CompareOptions& into) {
    // The zone is looked up only to test the name, and the name is what is kept.
    if (!analysis::WallClock::fromName(value)) {
        return QStringLiteral("a UTC offset (+08:00), UTC or a zone such as Europe/Berlin");
    }
    into.reference.timeZone = value;
    return std::nullopt;
}

std::optional<QString> ParseCompareReferenceAddress(const QString& value, CompareOptions& into) {
    bool ok = false;
    const int address = value.toInt(&ok);
    // toInt ignores blanks around a number, so the comparison with the trimmed text is what
    // refuses " 12". The range is wider than the 1 to 250 that commandline.h gives for modules.
    if (!ok || value.trimmed() != value || address < 0 || address > 255) {
        return QStringLiteral("an address from 0 to 255");
    }
    into.referenceAddress = address;
    return std::nullopt;
}

std::optional<QString> ParseCompareReferencePort(const QString& value, CompareOptions& into) {
    return StoreText(value, "a port as the record files name it", into.referencePort);
}

// The averages are kept in milliseconds: 24 x 3600 x 1000 = 86,400,000 for a day. Other spellings
// of the same length, such as "60min", are refused.
std::optional<QString> ParseCompareAverage(const QString& value, CompareOptions& into) {
    return Choose(value,
                  {{"24h", std::int64_t(86'400'000)}, {"1h", std::int64_t(3'600'000)}, {"1min", std::int64_t(60'000)}},
                  into.averageMs);
}

std::optional<QString> ParseCompareQuantity(const QString& value, CompareOptions& into) {
    return ChooseOptional(value, {{"pm2_5", analysis::Quantity::Pm25}, {"pm10", analysis::Quantity::Pm10}},
                          into.quantity);
}

std::optional<QString> ParseCompareTargets(const QString& value, CompareOptions& into) {
    return StoreText(value, "a file name", into.targetsFile);
}

std::optional<QString> ParseCompareFormat(const QString& value, CompareOptions& into) {
    return Choose(value, {{"text", CompareFormat::Text}, {"json", CompareFormat::Json}, {"html", CompareFormat::Html}},
                  into.format);
}

// "-" is stored like any name; RunCompare recognises it when it comes to writing.
std::optional<QString> ParseCompareOutput(const QString& value, CompareOptions& into) {
    return StoreText(value, "a file name, or - for standard output", into.output);
}

// A switch without a value, so there is nothing to check; the parameter is there to fit
// CompareOptionParser.
std::optional<QString> ParseCompareForce(const QString&, CompareOptions& into) {
    into.force = true;
    return std::nullopt;
}

std::optional<QString> FinishCompare(const QStringList& records, CompareOptions& options) {
    options.records = records;
    if (options.records.isEmpty()) {
        return QStringLiteral("compare needs at least one record file");
    }
    const bool byFile = !options.referenceFile.isEmpty();
    // The two sides are equal when both references are given or neither is, and both cases are
    // refused. From here on, byFile being false means that an address was given.
    if (byFile == options.referenceAddress.has_value()) {
        return QStringLiteral("give either --reference FILE or --reference-address A");
    }
    const analysis::ReferenceOptions& ref = options.reference;
    if (byFile && !options.referencePort.isEmpty()) {
        return QStringLiteral("--reference-port belongs to --reference-address");
    }
    // Whether an option was given shows in a text that is not empty or an optional that is filled.
    // When several are out of place, the first in this order is reported.
    const std::pair<const char*, bool> fileOnly[] = {
        {"time-column", !ref.timeColumn.isEmpty()}, {"value-column", !ref.valueColumn.isEmpty()},
        {"unit", ref.unit.has_value()},            {"separator", ref.separator.has_value()},
        {"decimal", ref.decimal.has_value()},      {"time-format", ref.timeFormat.has_value()},
        {"time-zone", !ref.timeZone.isEmpty()}};
    for (const auto& [name, given] : fileOnly) {
        if (!byFile && given) {
            return QStringLiteral("--%1 belongs to --reference FILE").arg(QLatin1String(name));
        }
    }
    // The comma is the only mark both options accept, so this catches a comma given for both. With
    // just one of them given, nothing is compared here.
    if (ref.separator && ref.decimal && *ref.separator == *ref.decimal) {
        return QStringLiteral("--separator and --decimal are the same mark");
    }
    return std::nullopt;
}

} // namespace cli
