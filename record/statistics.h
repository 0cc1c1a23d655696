#pragma once

#include <array>
#include <deque>
#include <optional>

#include "record/exchange.h"
#include "record/roundtriphistogram.h"

namespace record {

// Figures over a run, updated exchange by exchange (after Checks has set its flags): the count of each
// result, the reply rate, round-trip median and p99, and for PM2.5 and PM10 the last, lowest, highest
// and mean reading and the means of the last minute, quarter hour and hour. Readings flagged warm-up
// count for last, lowest and highest but stay out of every mean.
class Statistics {
public:
    // The sliding means: 1 min, 15 min, 1 h.
    static constexpr std::array<std::chrono::minutes, 3> Windows{
        std::chrono::minutes(1), std::chrono::minutes(15), std::chrono::minutes(60)};
    enum Reading { Pm25, Pm10 };

    struct Mean {
        double value = 0;      // tenths of ug/m3
        bool complete = false; // there is data from that whole span (the run is at least that long)
    };
    struct Figures {
        std::optional<std::uint16_t> last, min, max; // tenths of ug/m3
        std::optional<double> mean;                  // tenths of ug/m3, warm-up left out
    };

    void add(const Exchange& exchange);

    std::uint64_t exchanges() const { return m_exchanges; }
    std::uint64_t requests() const { return m_requests; }
    std::uint64_t count(Result result) const { return m_counts[static_cast<std::size_t>(result)]; }
    std::uint64_t exceptions(std::uint8_t code) const { return m_exceptionCodes[code]; }
    // Share of requests answered with a whole, correct reply (ok or an exception); nullopt before the
    // first request.
    std::optional<double> replyRate() const;
    std::optional<double> roundTripMedianMs() const { return m_roundTrips.quantileMs(0.5); }
    std::optional<double> roundTripP99Ms() const { return m_roundTrips.quantileMs(0.99); }

    const Figures& figures(Reading reading) const { return m_figures[reading]; }
    // The mean over Windows[window]; nullopt while no reading of that span is in.
    std::optional<Mean> slidingMean(Reading reading, std::size_t window) const;

private:
    struct Sample {
        Clock::time_point at;
        std::uint16_t value[2];
    };
    // A window's samples are the latest of m_samples: from first (a count over the run) on.
    struct Sliding {
        std::uint64_t first = 0;
        std::uint64_t sum[2]{};
    };
    const Sample& sampleAt(std::uint64_t index) const { return m_samples[std::size_t(index - m_dropped)]; }

    std::uint64_t m_exchanges = 0;
    std::uint64_t m_requests = 0;
    std::array<std::uint64_t, ResultCount> m_counts{};
    std::array<std::uint64_t, 256> m_exceptionCodes{};
    RoundTripHistogram m_roundTrips;
    std::array<Figures, 2> m_figures{};
    std::array<std::uint64_t, 2> m_meanSum{};
    std::uint64_t m_meanCount = 0;
    std::optional<Clock::time_point> m_firstMeanSample;
    Clock::time_point m_latest{};
    std::array<Sliding, Windows.size()> m_sliding;
    // The samples of the longest window, shared by the shorter ones; m_dropped went before them.
    std::deque<Sample> m_samples;
    std::uint64_t m_dropped = 0;
};

} // namespace record
