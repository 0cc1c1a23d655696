#include "record/spread.h"

#include <algorithm>
#include <cmath>

namespace record {

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Ug(const Spread::Reading& reading, int which) {
    return (which == 0 ? reading.pm25 : reading.pm10) / 10.0;
}

} // namespace

std::optional<Spread::Round> Spread::add(Clock::time_point at, const std::vector<Reading>& readings) {
    if (readings.size() < 2) {
        return std::nullopt;
    }
    ++m_rounds;
    Round round;
    for (int which = 0; which < 2; ++which) {
        const auto [low, high] = std::minmax_element(
            readings.begin(), readings.end(),
            [which](const Reading& a, const Reading& b) { return Ug(a, which) < Ug(b, which); });
        round.min[which] = Ug(*low, which);
        round.max[which] = Ug(*high, which);
        m_widest[which] = std::max(m_widest[which], round.max[which] - round.min[which]);
    }
    for (std::size_t i = 0; i < readings.size(); ++i) {
        Deviation deviation{readings[i].address, {}, {}, false};
        for (int which = 0; which < 2; ++which) {
            std::vector<double> others;
            for (std::size_t k = 0; k < readings.size(); ++k) {
                if (k != i) {
                    others.push_back(Ug(readings[k], which));
                }
            }
            const double median = Median(std::move(others));
            deviation.ug[which] = Ug(readings[i], which) - median;
            if (median > 0) {
                deviation.percent[which] = deviation.ug[which] / median * 100;
            }
            deviation.outside = deviation.outside || std::abs(deviation.ug[which]) > Limit(median);
        }
        Module& module = m_modules[deviation.address];
        ++module.rounds;
        for (int which = 0; which < 2; ++which) {
            module.sumUg[which] += deviation.ug[which];
            if (std::abs(deviation.ug[which]) > std::abs(module.largestUg[which])) {
                module.largestUg[which] = deviation.ug[which];
            }
        }
        if (!deviation.outside) {
            module.outsideSince.reset();
            module.warning = false;
        } else {
            if (!module.outsideSince) {
                module.outsideSince = at;
            }
            if (!module.warning && at - *module.outsideSince >= Lasting) {
                module.warning = true;
                ++module.warnings;
            }
            if (module.warning) {
                module.lastWarning = at;
            }
        }
        round.deviations.push_back(deviation);
    }
    return round;
}

} // namespace record
