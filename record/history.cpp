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
    const std::uint32_t previous = m_size > 0 ? sample(m_size - 1).ms : 0;
    s.ms = std::max(previous, static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, UINT32_MAX)));
    const bool reading = exchange.result == Result::Ok && exchange.pm25 && exchange.pm10;
    s.pm25 = reading ? *exchange.pm25 : 0;
    s.pm10 = reading ? *exchange.pm10 : 0;
    s.roundTrip = Sample::NoRoundTrip;
    if (exchange.roundTrip) {
        const auto tenths = duration_cast<std::chrono::microseconds>(*exchange.roundTrip).count() / 100;
        s.roundTrip =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(tenths, 0, Sample::NoRoundTrip - 1));
    }
    s.kind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(exchange.result) |
                                       (reading ? Sample::KindReading : 0) |
                                       (exchange.hasRequest() ? Sample::KindRequest : 0));
    s.flags = exchange.flags;
    s.exceptionCode = exchange.exceptionCode;
    s.address = exchange.address().value_or(0);

    const std::size_t block = m_size / Block;
    if (block == m_blocks.size())
        m_blocks.emplace_back();
    const std::size_t superBlock = m_size / SuperBlock;
    if (superBlock == m_superBlocks.size())
        m_superBlocks.emplace_back();
    if (reading) {
        for (int which : {0, 1}) {
            m_blocks[block][which].include(s.reading(which));
            m_superBlocks[superBlock][which].include(s.reading(which));
        }
    }

    if (m_full.size() < FullRows)
        m_full.push_back(exchange);
    else
        m_full[m_size % FullRows] = exchange;
    ++m_size;
}

std::size_t History::lowerBound(Clock::time_point at) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - m_start).count();
    if (ms <= 0)
        return 0;
    std::size_t low = 0;
    std::size_t high = m_size;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (sample(middle).ms < ms)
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
    if (s.kind & Sample::KindRequest)
        e.addressWithoutBytes = s.address;
    if (s.hasReading()) {
        e.pm25 = s.pm25;
        e.pm10 = s.pm10;
    }
    if (s.roundTrip != Sample::NoRoundTrip)
        e.roundTrip = std::chrono::microseconds(s.roundTrip * 100);
    return e;
}

History::Extent History::extent(int which, std::size_t from, std::size_t to) const {
    Extent extent;
    to = std::min(to, m_size);
    auto one = [&](std::size_t i) {
        const Sample& s = sample(i);
        if (s.hasReading())
            extent.include(s.reading(which));
    };
    while (from < to && from % Block != 0)
        one(from++);
    while (from + Block <= to && from % SuperBlock != 0) {
        extent.include(m_blocks[from / Block][which]);
        from += Block;
    }
    while (from + SuperBlock <= to) {
        extent.include(m_superBlocks[from / SuperBlock][which]);
        from += SuperBlock;
    }
    while (from + Block <= to) {
        extent.include(m_blocks[from / Block][which]);
        from += Block;
    }
    while (from < to)
        one(from++);
    return extent;
}

} // namespace record
