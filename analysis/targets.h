#pragma once

#include <optional>
#include <variant>

#include <QString>

#include "analysis/metrics.h"
#include "analysis/series.h"

namespace analysis {

// A metric's target: the value must lie within min and max, each where set.
struct Bounds {
    std::optional<double> min;
    std::optional<double> max;
    bool set() const { return min || max; }
    bool holds(double value) const { return (!min || value >= *min) && (!max || value <= *max); }
    // "0.65 to 1.35", "≥ 0.7", "≤ 7"; empty when not set
    QString text() const;
};

// The targets of one quantity. The error meets its target when the RMSE or the NRMSE meets its
// own; the precision likewise with the SD or the CV.
struct QuantityTargets {
    bool given = false; // false: there are no targets for this quantity
    Bounds slope, intercept, r2, rmse, nrmse, sd, cv;
};

struct Targets {
    QuantityTargets pm25;
    QuantityTargets pm10;
    int minPairs = 3;
    QString source; // "US EPA PM2.5 sensor targets (defaults)" or the file's name

    const QuantityTargets& of(Quantity quantity) const { return quantity == Quantity::Pm25 ? pm25 : pm10; }
};

// The US EPA's PM2.5 targets; none for PM10, for which no public default exists.
Targets DefaultTargets();

// A targets file in JSON, over the defaults:
//   {"pm2_5": {"slope": [0.65, 1.35], "intercept": [-5, 5], "r2": {"min": 0.7}, "rmse": {"max": 7},
//              "nrmse": {"max": 30}, "sd": {"max": 5}, "cv": {"max": 30}},
//    "pm10": {...}, "min_pairs": 3}
// A metric set to null has no target. The error says where the file is wrong.
std::variant<Targets, QString> ReadTargets(const QString& path);

enum class Verdict { Pass, Miss, NotComputed, NoTarget };
// "pass", "miss", "—", "" (no target)
QString VerdictName(Verdict verdict);

Verdict Judge(const std::optional<double>& value, const Bounds& bounds);
// The first of two metrics that has a target and a value passes when either passes.
Verdict JudgeEither(const std::optional<double>& first, const Bounds& firstBounds,
                    const std::optional<double>& second, const Bounds& secondBounds);

} // namespace analysis
