#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "record/exchange.h"

namespace record {

// How the modules of one poll round agree: for PM2.5 and PM10 the lowest and highest reading, and
// each module's deviation from the median of the others. The check "spread" warns when a module
// stays outside ±(Allowance + Share × the others' median) for Lasting.
class Spread {
public:
    static constexpr double AllowanceUg = 10.0;
    static constexpr double Share = 0.10;
    static constexpr std::chrono::minutes Lasting{1};

    struct Reading {
        std::uint8_t address = 0;
        std::uint16_t pm25 = 0; // tenths of ug/m3
        std::uint16_t pm10 = 0;
    };
    struct Deviation {
        std::uint8_t address = 0;
        double ug[2]{};                   // PM2.5, PM10: the reading less the others' median
        std::optional<double> percent[2]; // of that median; none when the median is 0
        bool outside = false;             // beyond the allowance in PM2.5 or PM10
    };
    struct Round {
        double min[2]{}, max[2]{}; // ug/m3
        std::vector<Deviation> deviations;
    };
    // Per module over the run.
    struct Module {
        std::uint64_t rounds = 0;
        double sumUg[2]{};
        double largestUg[2]{}; // the largest deviation either way, with its sign
        std::optional<Clock::time_point> outsideSince;
        std::uint64_t warnings = 0; // times it stayed outside for Lasting
        std::optional<Clock::time_point> lastWarning;
        bool warning = false; // outside for Lasting now
        double meanUg(int reading) const { return rounds ? sumUg[reading] / rounds : 0; }
    };

    // One round's ok readings at at; with fewer than two there is nothing to compare.
    std::optional<Round> add(Clock::time_point at, const std::vector<Reading>& readings);
    // The same into round, whose buffers are kept from one round to the next; false, round left as
    // it was, with fewer than two.
    bool add(Clock::time_point at, const std::vector<Reading>& readings, Round& round);

    const std::map<std::uint8_t, Module>& modules() const { return m_modules; }
    std::uint64_t rounds() const { return m_rounds; }
    // The widest the modules were apart in a round, ug/m3.
    double widest(int reading) const { return m_widest[reading]; }
    // The outside limit for the others' median, ug/m3.
    static double Limit(double medianUg) { return AllowanceUg + Share * medianUg; }

private:
    // A module's deviation in its running figures and its warning.
    void note(Clock::time_point at, const Deviation& deviation);

    std::map<std::uint8_t, Module> m_modules;
    std::vector<double> m_sorted[2]; // the round's readings in order, kept for the next round
    std::uint64_t m_rounds = 0;
    double m_widest[2]{};
};

} // namespace record
