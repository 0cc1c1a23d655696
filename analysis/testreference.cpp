/*
 * Averages a reference file's readings over a test's time, separately for PM2.5 and PM10. The file
 * is read once for each, as the options name one quantity at a time, so a problem with one leaves
 * the other's mean in place. The reasons gathered in missing reach the verdict through JudgeTest.
 */
#include "analysis/testreference.h"

#include <variant>

#include "analysis/referencefile.h"

namespace analysis {

ReferenceMeans FileReference(const QString& path, std::int64_t fromUtcMs, std::int64_t toUtcMs) {
    ReferenceMeans means;
    means.source = path;
    QStringList missing;
    for (const Quantity quantity : {Quantity::Pm25, Quantity::Pm10}) {
        ReferenceOptions options;
        options.quantity = quantity;
        const auto file = ReadReferenceFile(path, options);
        if (const ReferenceError* problem = std::get_if<ReferenceError>(&file)) {
            missing.append(QStringLiteral("%1: %2").arg(QuantityName(quantity), ReferenceErrorText(*problem)));
            continue;
        }
        const Series& series = std::get<ReferenceFile>(file).series;
        double sum = 0;
        std::int64_t count = 0;
        for (std::size_t i = 0; i < series.size(); ++i) {
            // Both ends count: a reading exactly at fromUtcMs or toUtcMs is included.
            if (series.utcMs[i] >= fromUtcMs && series.utcMs[i] <= toUtcMs) {
                sum += series.values[i];
                ++count;
            }
        }
        // Leaves the mean unset instead of dividing by zero below.
        if (count == 0) {
            missing.append(QStringLiteral("%1: the reference file has no reading in the test time")
                               .arg(QuantityName(quantity)));
            continue;
        }
        (quantity == Quantity::Pm25 ? means.pm25 : means.pm10) = sum / static_cast<double>(count);
    }
    means.missing = missing.join(QStringLiteral("; "));
    return means;
}

} // namespace analysis
