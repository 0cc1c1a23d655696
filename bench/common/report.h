#pragma once

#include <string>

namespace bench {

// One line of the result table: a figure of the tool beside the same figure of a peer, or beside
// the limit it is judged against, measured in the same run.
struct Row {
    std::string figure;   // what is measured, e.g. "round trip median"
    std::string unit;     // unit of both values, e.g. "ms"
    double tool = 0;      // the tool's figure
    double reference = 0; // the peer's figure or the limit
    std::string versus;   // what the reference is, e.g. "libmodbus" or "9600 Bd wire"
    std::string target;   // the goal in words, e.g. "ratio <= 1.00"
    bool met = false;     // whether the goal is met; decided by the benchmark that knows the goal
    std::string verdict;  // when set, shown instead of met/MISSED: the figure cannot be judged
};

// Writes the row as one tab-separated line starting with "ROW", which bench/run gathers into the
// table. Everything else a benchmark prints is commentary.
void PrintRow(const Row& row);

// A row whose goal the caller has judged.
Row JudgedRow(std::string figure, std::string unit, double tool, double reference, std::string versus,
              std::string target, bool met);

// A row whose goal is tool / reference <= limit.
Row RatioRow(std::string figure, std::string unit, double tool, double reference, std::string versus,
             double limit);

} // namespace bench
