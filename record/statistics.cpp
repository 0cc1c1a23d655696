/*
 * Keeps a run's totals and its sliding means up to date with each exchange. The windows share one
 * queue of samples, and each holds the index of its first sample and a running sum, so a mean is
 * read without going over the samples. An exchange first moves the windows on and only then, if it
 * carries usable readings, adds to them.
 */
#include "record/statistics.h"

#include <algorithm>

namespace record {

void Statistics::add(const Exchange& exchange) {
    ++m_exchanges;
    if (exchange.hasRequest())
        ++m_requests;
    ++m_counts[static_cast<std::size_t>(exchange.result)];
    if (exchange.result == Result::Exception)
        ++m_exceptionCodes[exchange.exceptionCode];
    if ((exchange.result == Result::Ok || exchange.result == Result::Exception) && exchange.roundTrip)
        m_roundTrips.add(*exchange.roundTrip);

    const Clock::time_point at = exchange.sent;
    // The latest time never goes back, even if an exchange comes with an earlier one.
    m_latest = std::max(m_latest, at);
    const std::uint64_t end = m_dropped + m_samples.size();
    for (std::size_t w = 0; w < Windows.size(); ++w) {
        Sliding& sliding = m_sliding[w];
        // Done for failed exchanges too, so old readings leave the means while no new ones come
        // in. A sample exactly as old as the window is already out. The sums are integers, so
        // subtracting leaves no rounding error behind.
        while (sliding.first < end && sampleAt(sliding.first).at <= m_latest - Windows[w]) {
            for (int r : {Pm25, Pm10})
                sliding.sum[r] -= sampleAt(sliding.first).value[r];
            ++sliding.first;
        }
    }
    // What the earliest window left behind, no window needs.
    const auto earliest = std::min_element(m_sliding.begin(), m_sliding.end(),
                                           [](const Sliding& a, const Sliding& b) { return a.first < b.first; });
    // Indices count from the start of the run, so dropping samples at the front leaves every
    // window's first valid as long as m_dropped grows with it.
    while (m_dropped < earliest->first) {
        m_samples.pop_front();
        ++m_dropped;
    }

    if (exchange.result != Result::Ok || !exchange.pm25 || !exchange.pm10)
        return;
    const std::uint16_t values[2] = {*exchange.pm25, *exchange.pm10};
    for (int r : {Pm25, Pm10}) {
        Figures& figures = m_figures[static_cast<std::size_t>(r)];
        figures.last = values[r];
        figures.min = std::min(figures.min.value_or(values[r]), values[r]);
        figures.max = std::max(figures.max.value_or(values[r]), values[r]);
    }
    if (exchange.flags & FlagWarmUp)
        return;
    if (!m_firstMeanSample)
        m_firstMeanSample = at;
    ++m_meanCount;
    for (int r : {Pm25, Pm10}) {
        m_meanSum[static_cast<std::size_t>(r)] += values[r];
        m_figures[static_cast<std::size_t>(r)].mean =
            static_cast<double>(m_meanSum[static_cast<std::size_t>(r)]) / static_cast<double>(m_meanCount);
    }
    m_samples.push_back(Sample{at, {values[0], values[1]}});
    for (Sliding& sliding : m_sliding) {
        for (int r : {Pm25, Pm10})
            sliding.sum[r] += values[r];
    }
}

std::optional<double> Statistics::replyRate() const {
    if (m_requests == 0)
        return std::nullopt;
    return static_cast<double>(count(Result::Ok) + count(Result::Exception)) /
           static_cast<double>(m_requests);
}

std::optional<Statistics::Mean> Statistics::slidingMean(Reading reading, std::size_t window) const {
    const Sliding& sliding = m_sliding.at(window);
    // With 100 dropped, 50 held and first at 130, the window has 100 + 50 - 130 = 20 samples.
    const std::uint64_t count = m_dropped + m_samples.size() - sliding.first;
    if (count == 0)
        return std::nullopt;
    Mean mean;
    mean.value = static_cast<double>(sliding.sum[reading]) / static_cast<double>(count);
    mean.complete = m_firstMeanSample && m_latest - *m_firstMeanSample >= Windows[window];
    return mean;
}

} // namespace record
