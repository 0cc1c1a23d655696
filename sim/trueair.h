#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace sim {

// Dust concentrations in ug/m3.
struct Air {
    double pm25 = 0;
    double pm10 = 0;
};

// The "true" air that every module on the simulated bus measures, as a reference instrument would
// see it: a seeded random walk that takes one step a second, straight lines between the steps.
// Pure: time is seconds since the bus started, given by the caller, so that tests can drive it.
class TrueAir {
public:
    explicit TrueAir(std::uint64_t seed);

    // The air at a time; times never run back before forget()'s bound.
    Air at(double seconds);
    // The exact mean of the air over [from, to] (from < to); the air at from when they are equal.
    Air mean(double from, double to);
    // Steps before this time are no longer asked for.
    void forgetBefore(double seconds);

private:
    const Air& step(std::int64_t second);

    std::mt19937_64 random_;
    std::deque<Air> steps_; // the air at whole seconds first_, first_ + 1, ...
    std::int64_t first_ = 0;
    double coarse_ = 0; // what PM10 adds to PM2.5
};

} // namespace sim
