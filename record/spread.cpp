/*
 * Compares the modules of one poll round with each other. Each quantity's readings are sorted
 * once, and every module is then measured against the median of the others taken from that order.
 * The deviation goes into the module's running figures, where note() also turns a lasting one into
 * a warning. The sorted buffers must therefore be filled for both quantities before the first
 * deviation is worked out.
 */
#include "record/spread.h"

#include <algorithm>
#include <cmath>

namespace record {

namespace {

double Ug(const Spread::Reading& reading, int which) {
    return (which == 0 ? reading.pm25 : reading.pm10) / 10.0;
}

// The median of sorted with one element equal to value left out: as if the others had been
// gathered and sorted on their own, without a copy for each module.
double MedianWithout(const std::vector<double>& sorted, double value) {
    // value must be in sorted, which needs at least two elements; which of several equal ones is
    // skipped makes no difference. Leaving 20 out of 10, 20, 30, 40 gives left = 1 and count = 3,
    // so rank 1 reads index 2: 30.
    const auto left = std::size_t(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
    const std::size_t count = sorted.size() - 1;
    auto other = [&](std::size_t rank) { return sorted[rank < left ? rank : rank + 1]; };
    const std::size_t middle = count / 2;
    return count % 2 ? other(middle) : (other(middle - 1) + other(middle)) / 2;
}

} // namespace

std::optional<Spread::Round> Spread::add(Clock::time_point at, const std::vector<Reading>& readings) {
    Round round;
    if (!add(at, readings, round))
        return std::nullopt;
    return round;
}

bool Spread::add(Clock::time_point at, const std::vector<Reading>& readings, Round& round) {
    if (readings.size() < 2) {
        return false;
    }
    ++m_rounds;
    for (int which = 0; which < 2; ++which) {
        std::vector<double>& sorted = m_sorted[which];
        sorted.clear();
        for (const Reading& reading : readings)
            sorted.push_back(Ug(reading, which));
        std::sort(sorted.begin(), sorted.end());
        round.min[which] = sorted.front();
        round.max[which] = sorted.back();
        m_widest[which] = std::max(m_widest[which], round.max[which] - round.min[which]);
    }
    round.deviations.clear();
    for (const Reading& reading : readings) {
        Deviation deviation{reading.address, {}, {}, false};
        for (int which = 0; which < 2; ++which) {
            const double median = MedianWithout(m_sorted[which], Ug(reading, which));
            deviation.ug[which] = Ug(reading, which) - median;
            if (median > 0) {
                deviation.percent[which] = deviation.ug[which] / median * 100;
            }
            // One quantity beyond its limit is enough. With a median of 50 the limit is 10 + 0.10
            // * 50 = 15, so 66 is outside and 65 is not.
            deviation.outside = deviation.outside || std::abs(deviation.ug[which]) > Limit(median);
        }
        note(at, deviation);
        round.deviations.push_back(deviation);
    }
    return true;
}

void Spread::note(Clock::time_point at, const Deviation& deviation) {
    Module& module = m_modules[deviation.address];
    ++module.rounds;
    for (int which = 0; which < 2; ++which) {
        module.sumUg[which] += deviation.ug[which];
        if (std::abs(deviation.ug[which]) > std::abs(module.largestUg[which])) {
            module.largestUg[which] = deviation.ug[which];
        }
    }
    // A single round inside ends the stretch, and the next one outside starts timing anew.
    if (!deviation.outside) {
        module.outsideSince.reset();
        module.warning = false;
        return;
    }
    if (!module.outsideSince) {
        module.outsideSince = at;
    }
    // Counted once per stretch: outside at 0, 30, 60 and 90 s raises the warning at 60 s, and 90 s
    // only moves lastWarning.
    if (!module.warning && at - *module.outsideSince >= Lasting) {
        module.warning = true;
        ++module.warnings;
    }
    if (module.warning) {
        module.lastWarning = at;
    }
}

} // namespace record
