#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "record/exchange.h"
#include "record/historytier.h"

namespace record {

// The exchanges since the tool started, kept for the record window in a bounded size whatever the
// run's length, at a resolution that coarsens with age:
// - the whole exchange with its bytes for the latest FullRows;
// - a compact sample of each (time, readings, result, round trip, flags: 16 bytes) for at least the
//   last SampleReach and the latest FullRows, at most MaxSamples, with the lowest and highest reading
//   per block of samples so that a trend over any span finds its minimum and maximum per pixel column
//   without visiting every sample;
// - for the whole run, tiers of 10 s, 1 min, 10 min and 1 h buckets (extents, sums, counts, failures),
//   each a ring of fixed length (TierShapes), and the gaps between readings.
// Exchanges keep their index for the whole run: size() counts them all, sample(i) is there from
// firstSample() on, full(i) from firstFull() on. Appending costs a few stores; nothing is moved.
class History {
public:
    static constexpr std::size_t FullRows = 50'000;
    static constexpr std::chrono::hours SampleReach{1};
    static constexpr std::size_t MaxSamples = std::size_t(1) << 20; // 16 MiB: an hour at 3.4 ms
    struct TierShape {
        std::chrono::milliseconds interval;
        std::size_t capacity;
    };
    // Finest first: a day of 10 s, a week of 1 min, a month of 10 min, a year of 1 h (1 MiB in all).
    static constexpr std::array<TierShape, 4> TierShapes{{{std::chrono::seconds(10), 8640},
                                                          {std::chrono::minutes(1), 10080},
                                                          {std::chrono::minutes(10), 4464},
                                                          {std::chrono::hours(1), 8784}}};
    // The most gaps kept; older ones go first.
    static constexpr std::size_t MaxGaps = 1 << 16;

    struct Sample {
        // ms since the history's start, 48 bits in two parts (a 32-bit count would wrap after 49.7
        // days); ms() puts them together.
        std::uint32_t msLow;
        std::uint16_t msHigh;
        std::uint16_t pm25; // tenths of ug/m3, when hasReading()
        std::uint16_t pm10;
        std::uint16_t roundTrip; // tenths of a millisecond, NoRoundTrip when none
        std::uint8_t kind;       // Result in the low bits, KindReading and KindRequest above
        std::uint8_t flags;
        std::uint8_t exceptionCode;
        std::uint8_t address;

        static constexpr std::uint16_t NoRoundTrip = 0xFFFF;
        static constexpr std::uint8_t KindReading = 0x10;
        static constexpr std::uint8_t KindRequest = 0x20;
        static constexpr std::uint8_t KindAddress = 0x40; // address holds one (a late reply's too)
        Result result() const { return static_cast<Result>(kind & 0x0F); }
        bool hasReading() const { return kind & KindReading; }
        std::uint16_t reading(int which) const { return which == 0 ? pm25 : pm10; }
        std::uint64_t ms() const { return std::uint64_t(msHigh) << 32 | msLow; }
        void setMs(std::uint64_t ms) {
            msLow = std::uint32_t(ms);
            msHigh = std::uint16_t(ms >> 32);
        }
        static constexpr std::uint64_t MaxMs = (std::uint64_t(1) << 48) - 1;
    };
    static_assert(sizeof(Sample) == 16, "a sample stays 16 bytes");

    using Extent = record::Extent;
    using Bucket = TierBucket;

    // What happened on the line between exchanges, a '#' line of the record ("port closed",
    // "line: 2400 8N1"): it comes before the exchange at index before.
    struct Event {
        std::size_t before;
        Clock::time_point at;
        QString text;
    };
    // Where the trend's lines break: no reading from the one at fromMs to the one at toMs (ms since
    // the start), for longer than three poll intervals or MinGap, whichever is longer, or the line
    // was lost or closed in between.
    struct Gap {
        std::uint64_t fromMs;
        std::uint64_t toMs;
    };
    static constexpr std::chrono::milliseconds MinGap{2000};

    // wholeRows: how many of the latest exchanges are kept whole (FullRows, or 0 for a history that
    // only feeds a trend).
    explicit History(Clock::time_point start, std::size_t wholeRows = FullRows);
    // A copy of history's samples, tiers and gaps with nothing kept whole, to go on as a trend.
    static std::unique_ptr<History> TrendCopy(const History& history);

    void add(const Exchange& exchange);
    void addEvent(Clock::time_point at, const QString& text);
    // The events from the one before firstFull() on.
    const std::deque<Event>& events() const { return m_events; }
    // The number over the run of events().front(): those before it were dropped.
    std::size_t firstEvent() const { return m_droppedEvents; }
    const std::deque<Gap>& gaps() const { return m_gaps; }
    // The tiers, as TierShapes.
    const HistoryTier& tier(std::size_t which) const { return m_tiers[which]; }
    // When the first exchange of the run was sent, in ms since the start (0 before any).
    std::uint64_t firstMs() const { return m_firstMs; }

    std::size_t size() const { return m_size; }
    Clock::time_point start() const { return m_start; }
    // The oldest exchange whose sample is kept.
    std::size_t firstSample() const { return m_droppedChunks * ChunkSize; }
    // index from firstSample() on.
    const Sample& sample(std::size_t index) const {
        return m_chunks[index / ChunkSize - m_droppedChunks]->samples[index % ChunkSize];
    }
    Clock::time_point timeOf(std::size_t index) const {
        return m_start + std::chrono::milliseconds(sample(index).ms());
    }
    // The first kept sample's index whose time is at or after at (size() when none is).
    std::size_t lowerBound(Clock::time_point at) const;

    // The whole exchange at index while it is among the latest FullRows, else nullptr.
    const Exchange* full(std::size_t index) const;
    std::size_t firstFull() const { return m_size - std::min(m_size, m_wholeRows); }
    // The exchange at index from firstSample() on: the whole one while kept, else rebuilt from its
    // sample (no bytes).
    Exchange exchange(std::size_t index) const;

    // Lowest and highest reading (0 PM2.5, 1 PM10) of the samples [from, to), from firstSample() on.
    Extent extent(int which, std::size_t from, std::size_t to) const;
    // The failed exchanges (anything but ok, the line's own rows apart) among the samples [from, to).
    std::size_t failures(std::size_t from, std::size_t to) const;
    // Both readings' extents and the failures of [from, to), in one pass.
    struct Span {
        std::array<Extent, 2> readings;
        std::size_t failures = 0;
    };
    Span span(std::size_t from, std::size_t to) const;
    static bool Failed(const Sample& sample);

private:
    static constexpr std::size_t ChunkSize = 1 << 16;
    static constexpr std::size_t BlockShift = 6; // 64 samples to a block, 64 blocks to a superblock
    static constexpr std::size_t Block = std::size_t(1) << BlockShift;
    static constexpr std::size_t SuperBlock = Block * Block;
    struct Summary {
        std::array<Extent, 2> readings;
        std::uint32_t failures = 0;
    };
    struct Chunk {
        std::array<Sample, ChunkSize> samples;
        std::array<Summary, ChunkSize / Block> blocks;
        std::array<Summary, ChunkSize / SuperBlock> superBlocks;
    };
    const Summary& block(std::size_t index) const {
        return m_chunks[index / ChunkSize - m_droppedChunks]->blocks[index % ChunkSize / Block];
    }
    const Summary& superBlock(std::size_t index) const {
        return m_chunks[index / ChunkSize - m_droppedChunks]->superBlocks[index % ChunkSize / SuperBlock];
    }
    // A fresh chunk for the sample at ms: the oldest one reused when it is no longer needed.
    void startChunk(std::uint64_t ms);
    // Visits [from, to) as single samples, blocks and superblocks.
    template <typename OneSample, typename OneSummary>
    void walk(std::size_t from, std::size_t to, OneSample one, OneSummary summary) const;
    void noteGap(const Sample& s, bool isRequest);

    Clock::time_point m_start;
    std::size_t m_wholeRows;
    std::deque<std::unique_ptr<Chunk>> m_chunks;
    std::size_t m_droppedChunks = 0;
    std::size_t m_size = 0;
    std::uint64_t m_firstMs = 0;
    std::vector<HistoryTier> m_tiers;
    std::vector<Exchange> m_full; // a ring: index i is at i % m_wholeRows
    std::deque<Event> m_events;
    std::size_t m_droppedEvents = 0;
    std::deque<Gap> m_gaps;
    std::optional<std::uint64_t> m_lastReadingMs;
    // The time of the last request to each address (NoRequest before the first): on a bus the
    // modules are asked a few milliseconds apart, and each again a round later.
    static constexpr std::uint64_t NoRequest = ~std::uint64_t{0};
    std::array<std::uint64_t, 256> m_lastRequestMs;
    std::uint64_t m_pollIntervalMs = 0;
    bool m_broken = false; // the line was lost or closed since the last reading
};

} // namespace record
