/*
 * Builds and prints result rows. RatioRow judges a ratio against its limit and hands the outcome
 * to JudgedRow, which fills in the fields; PrintRow formats the finished row.
 */
#include "bench/common/report.h"

#include <cmath>
#include <cstdio>

namespace bench {

namespace {
std::string Number(double value) {
    char text[32];
    // Four significant digits: 0.123456 becomes 0.1235 and 12346 becomes 1.235e+04.
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}
} // namespace

void PrintRow(const Row& row) {
    // A reference of zero has no ratio, so a dash stands in its column.
    const std::string ratio = row.reference != 0 ? Number(row.tool / row.reference) : "-";
    const std::string unit = row.unit.empty() ? "" : " " + row.unit;
    std::printf("ROW\t%s\t%s%s\t%s%s (%s)\t%s\t%s\t%s\n", row.figure.c_str(), Number(row.tool).c_str(),
                unit.c_str(), Number(row.reference).c_str(), unit.c_str(), row.versus.c_str(), ratio.c_str(),
                row.target.c_str(),
                !row.verdict.empty() ? row.verdict.c_str()
                : row.met            ? "met"
                                     : "MISSED");
    // Without the flush, a row written to a pipe would sit in the buffer while the benchmark goes
    // on.
    std::fflush(stdout);
}

Row JudgedRow(std::string figure, std::string unit, double tool, double reference, std::string versus,
              std::string target, bool met) {
    Row row;
    row.figure = std::move(figure);
    row.unit = std::move(unit);
    row.tool = tool;
    row.reference = reference;
    row.versus = std::move(versus);
    row.target = std::move(target);
    row.met = met;
    return row;
}

Row RatioRow(std::string figure, std::string unit, double tool, double reference, std::string versus,
             double limit) {
    // A reference of zero or less, or a figure that is NaN or infinite, is not met. With reference
    // 4 and limit 1, a figure of 3 passes at 0.75 and 5 fails at 1.25.
    const bool met = reference > 0 && std::isfinite(tool) && tool / reference <= limit;
    return JudgedRow(std::move(figure), std::move(unit), tool, reference, std::move(versus),
                     "ratio <= " + Number(limit), met);
}

} // namespace bench
