#include "record/history.h"

#include <algorithm>

namespace record {

History::History(Clock::time_point start) : m_start(start) {}

void History::add(const Exchange& exchange) {
    using std::chrono::duration_cast;
    if (m_size % ChunkSize == 0)
        m_chunks.push_back(std::make_unique<Chunk>());
    Sample& s = (*m_chunks.back())[m_size % ChunkSize];
    const auto ms = duration_cast<std::chrono::milliseconds>(exchange.sent - m_start).count();
    // Times never go back, so that lowerBound can search; one before the start counts as the start.
    const std::uint64_t previous = m_size > 0 ? sample(m_size - 1).ms() : 0;
    s.setMs(std::max(previous, std::uint64_t(std::clamp<std::int64_t>(ms, 0, std::int64_t(Sample::MaxMs)))));
    const bool reading = exchange.result == Result::Ok && exchange.pm25 && exchange.pm10;
    s.pm25 = reading ? *exchange.pm25 : 0;
    s.pm10 = reading ? *exchange.pm10 : 0;
    s.roundTrip = Sample::NoRoundTrip;
    if (exchange.roundTrip) {
        const auto tenths = duration_cast<std::chrono::microseconds>(*exchange.roundTrip).count() / 100;
        s.roundTrip =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(tenths, 0, Sample::NoRoundTrip - 1));
    }
    const auto address = exchange.address();
    s.kind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(exchange.result) |
                                       (reading ? Sample::KindReading : 0) |
                                       (exchange.hasRequest() ? Sample::KindRequest : 0) |
                                       (address ? Sample::KindAddress : 0));
    s.flags = exchange.flags;
    s.exceptionCode = exchange.exceptionCode;
    s.address = address.value_or(0);
    if (exchange.lineEvent())
        m_broken = true;
    noteGap(s, exchange.hasRequest());

    const std::size_t block = m_size / Block;
    if (block == m_blocks.size())
        m_blocks.emplace_back();
    const std::size_t superBlock = m_size / SuperBlock;
    if (superBlock == m_superBlocks.size())
        m_superBlocks.emplace_back();
    if (reading) {
        for (int which : {0, 1}) {
            m_blocks[block].readings[which].include(s.reading(which));
            m_superBlocks[superBlock].readings[which].include(s.reading(which));
        }
    }
    if (Failed(s)) {
        ++m_blocks[block].failures;
        ++m_superBlocks[superBlock].failures;
    }

    if (m_full.size() < FullRows)
        m_full.push_back(exchange);
    else
        m_full[m_size % FullRows] = exchange;
    ++m_size;
}

void History::noteGap(const Sample& s, bool isRequest) {
    if (s.hasReading()) {
        const std::uint64_t threshold = std::max<std::uint64_t>(MinGap.count(), 3 * m_pollIntervalMs);
        if (m_lastReadingMs && (m_broken || s.ms() - *m_lastReadingMs > threshold))
            m_gaps.push_back({*m_lastReadingMs, s.ms()});
        m_lastReadingMs = s.ms();
        m_broken = false;
    }
    // The poll interval as the requests came before this one: a pause in polling is a gap by the
    // interval before it, not the long one it makes.
    if (isRequest) {
        if (m_lastRequestMs)
            m_pollIntervalMs = s.ms() - *m_lastRequestMs;
        m_lastRequestMs = s.ms();
    }
}

void History::addEvent(Clock::time_point at, const QString& text) {
    m_events.push_back({m_size, at, text});
    m_broken = true;
}

bool History::Failed(const Sample& sample) {
    const Result result = sample.result();
    return result != Result::Ok && result != Result::LineLost && result != Result::LineBack;
}

std::size_t History::lowerBound(Clock::time_point at) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - m_start).count();
    if (ms <= 0)
        return 0;
    std::size_t low = 0;
    std::size_t high = m_size;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (sample(middle).ms() < std::uint64_t(ms))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const Exchange* History::full(std::size_t index) const {
    if (index >= m_size || index < firstFull())
        return nullptr;
    return &m_full[index % FullRows];
}

Exchange History::exchange(std::size_t index) const {
    if (const Exchange* kept = full(index))
        return *kept;
    const Sample& s = sample(index);
    Exchange e;
    e.sent = timeOf(index);
    e.result = s.result();
    e.exceptionCode = s.exceptionCode;
    e.flags = s.flags;
    if (s.kind & Sample::KindAddress)
        e.addressWithoutBytes = s.address;
    if (s.hasReading()) {
        e.pm25 = s.pm25;
        e.pm10 = s.pm10;
    }
    if (s.roundTrip != Sample::NoRoundTrip)
        e.roundTrip = std::chrono::microseconds(s.roundTrip * 100);
    return e;
}

template <typename OneSample, typename OneSummary>
void History::walk(std::size_t from, std::size_t to, OneSample one, OneSummary summary) const {
    to = std::min(to, m_size);
    while (from < to && from % Block != 0)
        one(sample(from++));
    while (from + Block <= to && from % SuperBlock != 0) {
        summary(m_blocks[from / Block]);
        from += Block;
    }
    while (from + SuperBlock <= to) {
        summary(m_superBlocks[from / SuperBlock]);
        from += SuperBlock;
    }
    while (from + Block <= to) {
        summary(m_blocks[from / Block]);
        from += Block;
    }
    while (from < to)
        one(sample(from++));
}

History::Extent History::extent(int which, std::size_t from, std::size_t to) const {
    Extent extent;
    walk(
        from, to,
        [&](const Sample& s) {
            if (s.hasReading())
                extent.include(s.reading(which));
        },
        [&](const Summary& summary) { extent.include(summary.readings[which]); });
    return extent;
}

History::Span History::span(std::size_t from, std::size_t to) const {
    Span span;
    walk(
        from, to,
        [&](const Sample& s) {
            if (s.hasReading()) {
                span.readings[0].include(s.pm25);
                span.readings[1].include(s.pm10);
            }
            span.failures += Failed(s);
        },
        [&](const Summary& summary) {
            span.readings[0].include(summary.readings[0]);
            span.readings[1].include(summary.readings[1]);
            span.failures += summary.failures;
        });
    return span;
}

std::size_t History::failures(std::size_t from, std::size_t to) const {
    std::size_t count = 0;
    walk(
        from, to, [&](const Sample& s) { count += Failed(s); },
        [&](const Summary& summary) { count += summary.failures; });
    return count;
}

} // namespace record
