#include "sim/trueair.h"

#include <algorithm>
#include <cmath>

#include "sim/registers.h"
#include "sim/sensormodel.h"

namespace sim {

namespace {

// Steps a second, in ug/m3: room air that changes over minutes, not from one poll to the next.
constexpr double Pm25Step = 0.3;
constexpr double CoarseStep = 0.2;
// Keeps the air's stream apart from the modules' streams that the same seed starts.
constexpr std::uint64_t AirStreamSalt = 0xA24BAED4963EE407ULL;

Air Between(const Air& a, const Air& b, double share) {
    return Air{a.pm25 + (b.pm25 - a.pm25) * share, a.pm10 + (b.pm10 - a.pm10) * share};
}

} // namespace

TrueAir::TrueAir(std::uint64_t seed) : random_(seed ^ AirStreamSalt) {
    auto between = [this](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    };
    const double pm25 = between(10.0, 40.0);
    coarse_ = between(5.0, 30.0);
    steps_.push_back(Air{pm25, pm25 + coarse_});
}

const Air& TrueAir::step(std::int64_t second) {
    second = std::max(second, first_);
    while (first_ + static_cast<std::int64_t>(steps_.size()) <= second) {
        const double pm25 = BoundedWalk(random_, steps_.back().pm25, Pm25Step, Pm25Min, Pm25Max);
        coarse_ = BoundedWalk(random_, coarse_, CoarseStep, CoarseMin, CoarseMax);
        steps_.push_back(Air{pm25, std::min(pm25 + coarse_, std::max(Pm10Max, pm25))});
    }
    return steps_[static_cast<std::size_t>(second - first_)];
}

Air TrueAir::at(double seconds) {
    const double floor = std::floor(std::max(seconds, 0.0));
    const auto second = static_cast<std::int64_t>(floor);
    const Air before = step(second);
    return Between(before, step(second + 1), std::max(seconds, 0.0) - floor);
}

Air TrueAir::mean(double from, double to) {
    if (!(to > from)) {
        return at(from);
    }
    // The walk is straight between whole seconds, so each piece's mean is that of its two ends.
    Air sum;
    double at0 = from;
    while (at0 < to) {
        const double at1 = std::min(std::floor(at0) + 1.0, to);
        const Air a = at(at0);
        const Air b = at(at1);
        sum.pm25 += (a.pm25 + b.pm25) / 2.0 * (at1 - at0);
        sum.pm10 += (a.pm10 + b.pm10) / 2.0 * (at1 - at0);
        at0 = at1;
    }
    return Air{sum.pm25 / (to - from), sum.pm10 / (to - from)};
}

void TrueAir::forgetBefore(double seconds) {
    const auto second = static_cast<std::int64_t>(std::floor(std::max(seconds, 0.0)));
    while (first_ < second && steps_.size() > 1) {
        steps_.pop_front();
        ++first_;
    }
}

} // namespace sim
