/*
 * Reads the bounds that metrics are judged against and turns a value and its bounds into a
 * verdict. ReadTargets starts from DefaultTargets and overwrites what the JSON names, going down
 * through ReadQuantity to ReadBounds. The two helpers return a problem text or nullopt, and each
 * caller puts its key or path in front of it. Judge settles one metric, and JudgeEither combines
 * two where meeting one is enough.
 */
#include "analysis/targets.h"

#include <cmath>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace analysis {

namespace {

// Six significant digits without trailing zeros: 0.70 is written 0.7 and 7.0 is written 7.
QString Number(double value) { return QString::number(value, 'g', 6); }

// Returns what is wrong, worded to follow the metric's name, or nullopt once bounds are filled.
// Each accepted form clears the bounds first, so no side of a default survives: {"max": 0.9} for
// r2 also drops the default minimum of 0.7.
std::optional<QString> ReadBounds(const QJsonValue& value, Bounds& bounds) {
    if (value.isNull()) {
        bounds = {};
        return std::nullopt;
    }
    // A list of any other length falls through to the general message at the end.
    if (value.isArray() && value.toArray().size() == 2) {
        const QJsonArray pair = value.toArray();
        bounds = {};
        if (!pair[0].isNull() && !pair[0].isDouble())
            return QStringLiteral("needs [min, max] with numbers or null");
        if (!pair[1].isNull() && !pair[1].isDouble())
            return QStringLiteral("needs [min, max] with numbers or null");
        if (pair[0].isDouble())
            bounds.min = pair[0].toDouble();
        if (pair[1].isDouble())
            bounds.max = pair[1].toDouble();
        return std::nullopt;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        bounds = {};
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() != QLatin1String("min") && it.key() != QLatin1String("max"))
                return QStringLiteral("has '%1': only min and max are known").arg(it.key());
            if (!it.value().isDouble() && !it.value().isNull())
                return QStringLiteral("%1 needs a number").arg(it.key());
            // A null side stays unset, so {"min": 0.7, "max": null} means the same as {"min":
            // 0.7}.
            if (it.value().isDouble())
                (it.key() == QLatin1String("min") ? bounds.min : bounds.max) = it.value().toDouble();
        }
        return std::nullopt;
    }
    return QStringLiteral("needs [min, max], {\"min\": ..., \"max\": ...} or null");
}

std::optional<QString> ReadQuantity(const QJsonObject& object, QuantityTargets& targets) {
    // Set before any metric is read, so an empty object also counts as given.
    targets.given = true;
    // Ties each JSON key to the field it fills. The message for an unknown metric repeats these
    // names, so a new metric has to be added in both places.
    const std::pair<const char*, Bounds*> metrics[] = {
        {"slope", &targets.slope}, {"intercept", &targets.intercept}, {"r2", &targets.r2}, {"rmse", &targets.rmse},
        {"nrmse", &targets.nrmse}, {"sd", &targets.sd},               {"cv", &targets.cv}};
    for (auto it = object.begin(); it != object.end(); ++it) {
        Bounds* bounds = nullptr;
        for (const auto& [name, target] : metrics) {
            if (it.key() == QLatin1String(name))
                bounds = target;
        }
        if (!bounds)
            return QStringLiteral("unknown metric '%1' (known: slope, intercept, r2, rmse, nrmse, sd, cv)").arg(it.key());
        if (const auto problem = ReadBounds(it.value(), *bounds))
            return QStringLiteral("'%1' %2").arg(it.key(), *problem);
    }
    return std::nullopt;
}

} // namespace

QString Bounds::text() const {
    if (min && max)
        return QStringLiteral("%1 to %2").arg(Number(*min), Number(*max));
    if (min)
        return QStringLiteral("≥ %1").arg(Number(*min));
    if (max)
        return QStringLiteral("≤ %1").arg(Number(*max));
    return {};
}

Targets DefaultTargets() {
    Targets targets;
    QuantityTargets& pm25 = targets.pm25;
    pm25.given = true;
    pm25.slope = {0.65, 1.35};
    pm25.intercept = {-5.0, 5.0};
    // nullopt leaves a side open: r2 has only a floor, while the error and precision metrics below
    // have only a ceiling.
    pm25.r2 = {0.70, std::nullopt};
    pm25.rmse = {std::nullopt, 7.0};
    pm25.nrmse = {std::nullopt, 30.0};
    pm25.sd = {std::nullopt, 5.0};
    pm25.cv = {std::nullopt, 30.0};
    targets.source = QStringLiteral("US EPA PM2.5 sensor targets (defaults)");
    return targets;
}

std::variant<Targets, QString> ReadTargets(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A null document means the text did not parse, which includes an empty file.
    if (document.isNull())
        return QStringLiteral("%1: no JSON at byte %2: %3").arg(path).arg(parseError.offset).arg(parseError.errorString());
    if (!document.isObject())
        return QStringLiteral("%1: needs a JSON object with pm2_5, pm10 and min_pairs").arg(path);
    // What the file leaves out keeps its default, so a file with only pm10 still has the default
    // PM2.5 bounds.
    Targets targets = DefaultTargets();
    targets.source = path;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString& key = it.key();
        if (key == QLatin1String("min_pairs")) {
            const double value = it.value().toDouble(-1);
            // The upper limit keeps the cast to int in range, and the comparison with floor turns
            // away a value such as 2.5.
            if (!it.value().isDouble() || value < 1 || value > 1e6 || value != std::floor(value))
                return QStringLiteral("%1: min_pairs needs a whole number of at least 1").arg(path);
            targets.minPairs = int(value);
        } else if (key == QLatin1String("pm2_5") || key == QLatin1String("pm10")) {
            if (!it.value().isObject())
                return QStringLiteral("%1: %2 needs an object of metrics").arg(path, key);
            QuantityTargets& quantity = key == QLatin1String("pm2_5") ? targets.pm25 : targets.pm10;
            if (const auto problem = ReadQuantity(it.value().toObject(), quantity))
                return QStringLiteral("%1: %2: %3").arg(path, key, *problem);
        } else {
            return QStringLiteral("%1: unknown key '%2' (known: pm2_5, pm10, min_pairs)").arg(path, key);
        }
    }
    return targets;
}

QString VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("pass");
    case Verdict::Miss:
        return QStringLiteral("miss");
    case Verdict::NotComputed:
        return QStringLiteral("—");
    case Verdict::NoTarget:
        return {};
    }
    return {};
}

// The bounds are looked at before the value, so a missing value without a target gives NoTarget
// and not NotComputed.
Verdict Judge(const std::optional<double>& value, const Bounds& bounds) {
    if (!bounds.set())
        return Verdict::NoTarget;
    if (!value)
        return Verdict::NotComputed;
    return bounds.holds(*value) ? Verdict::Pass : Verdict::Miss;
}

// Takes the better of the two verdicts in the order Pass, Miss, NotComputed, NoTarget. An RMSE of
// 6 against a maximum of 7 and an NRMSE of 40 against 30 give Pass; without the RMSE the result is
// Miss, as a known miss outranks a value that was not computed.
Verdict JudgeEither(const std::optional<double>& first, const Bounds& firstBounds,
                    const std::optional<double>& second, const Bounds& secondBounds) {
    const Verdict a = Judge(first, firstBounds);
    const Verdict b = Judge(second, secondBounds);
    if (a == Verdict::Pass || b == Verdict::Pass)
        return Verdict::Pass;
    if (a == Verdict::Miss || b == Verdict::Miss)
        return Verdict::Miss;
    if (a == Verdict::NotComputed || b == Verdict::NotComputed)
        return Verdict::NotComputed;
    return Verdict::NoTarget;
}

} // namespace analysis
