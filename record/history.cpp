/*
 * Takes in exchanges one at a time and answers range queries about them without visiting every
 * sample. add() turns each exchange into a compact sample, folds it into block summaries, tiers
 * and gaps, and keeps the latest ones whole in a ring. m_size, the run-wide index of the next
 * exchange, ties these together: chunk slot, summary slot and ring slot are all computed from it.
 * The queries go through walk(), which reads the coarsest summaries that fit the range.
 */
#include "record/history.h"

#include <algorithm>

namespace record {

// The cap matches startChunk(), which keeps samples for at least the latest FullRows, so an
// exchange kept whole has its sample too.
History::History(Clock::time_point start, std::size_t wholeRows)
    : m_start(start), m_wholeRows(std::min(wholeRows, FullRows)) {
    // 0 is a valid request time, so the empty slots need a mark of their own.
    m_lastRequestMs.fill(NoRequest);
    m_tiers.reserve(TierShapes.size());
    for (const TierShape& shape : TierShapes)
        m_tiers.emplace_back(shape.interval, shape.capacity);
}

std::unique_ptr<History> History::TrendCopy(const History& history) {
    auto copy = std::make_unique<History>(history.m_start, 0);
    // Chunks are copied deeply, since both histories go on writing into their last one.
    for (const std::unique_ptr<Chunk>& chunk : history.m_chunks)
        copy->m_chunks.push_back(std::make_unique<Chunk>(*chunk));
    // sample() subtracts this from the chunk number, so it must match the chunks copied above.
    copy->m_droppedChunks = history.m_droppedChunks;
    copy->m_size = history.m_size;
    copy->m_firstMs = history.m_firstMs;
    copy->m_tiers = history.m_tiers;
    // The events are not copied but counted as dropped, so that event numbers go on as in the
    // source.
    copy->m_droppedEvents = history.m_droppedEvents + history.m_events.size();
    copy->m_gaps = history.m_gaps;
    copy->m_lastReadingMs = history.m_lastReadingMs;
    copy->m_lastRequestMs = history.m_lastRequestMs;
    copy->m_pollIntervalMs = history.m_pollIntervalMs;
    copy->m_broken = history.m_broken;
    return copy;
}

void History::startChunk(std::uint64_t ms) {
    // The oldest chunk goes once the rest hold FullRows and still reach back further than SampleReach
    // (or the samples would pass MaxSamples); its memory serves the new one.
    std::unique_ptr<Chunk> reused;
    // Called with all chunks full: two hold 131,072 samples, and without the oldest 65,536 remain,
    // enough for FullRows.
    if (m_chunks.size() > 1 && m_size - firstSample() - ChunkSize >= FullRows) {
        const std::uint64_t restOldestMs = m_chunks[1]->samples.front().ms();
        const auto reachMs = std::uint64_t(std::chrono::milliseconds(SampleReach).count());
        if (m_chunks.size() * ChunkSize >= MaxSamples || restOldestMs + reachMs < ms) {
            reused = std::move(m_chunks.front());
            m_chunks.pop_front();
            ++m_droppedChunks;
            // Summaries are only ever added to, so old contents would leak into the new ones.
            // Samples need no clearing: each is overwritten before m_size covers it.
            reused->blocks.fill(Summary{});
            reused->superBlocks.fill(Summary{});
        }
    }
    m_chunks.push_back(reused ? std::move(reused) : std::make_unique<Chunk>());
}

void History::add(const Exchange& exchange) {
    using std::chrono::duration_cast;
    const auto sentMs = duration_cast<std::chrono::milliseconds>(exchange.sent - m_start).count();
    // Times never go back, so that lowerBound can search; one before the start counts as the start.
    const std::uint64_t previous = m_size > 0 ? sample(m_size - 1).ms() : 0;
    // With the previous sample at 1200 ms, an exchange sent at 1195 ms is stored as 1200.
    const std::uint64_t ms =
        std::max(previous, std::uint64_t(std::clamp<std::int64_t>(sentMs, 0, std::int64_t(Sample::MaxMs))));
    if (m_size == 0)
        m_firstMs = ms;
    if (m_size % ChunkSize == 0)
        startChunk(ms);
    Chunk& chunk = *m_chunks.back();
    Sample& s = chunk.samples[m_size % ChunkSize];
    s.setMs(ms);
    // Without a reading both values are stored as 0; KindReading tells that from a measured 0.
    const bool reading = exchange.result == Result::Ok && exchange.pm25 && exchange.pm10;
    s.pm25 = reading ? *exchange.pm25 : 0;
    s.pm10 = reading ? *exchange.pm10 : 0;
    s.roundTrip = Sample::NoRoundTrip;
    if (exchange.roundTrip) {
        // 12,345 us becomes 123 tenths. Longer trips stop at 65,534 (6.5534 s), so that none turns
        // into NoRoundTrip.
        const auto tenths = duration_cast<std::chrono::microseconds>(*exchange.roundTrip).count() / 100;
        s.roundTrip =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(tenths, 0, Sample::NoRoundTrip - 1));
    }
    const auto address = exchange.address();
    // The result must fit in the low four bits, as the flags start at 0x10.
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

    // Index 70,000 is slot 4464 of its chunk: block 69, superblock 1.
    Summary& block = chunk.blocks[m_size % ChunkSize / Block];
    Summary& superBlock = chunk.superBlocks[m_size % ChunkSize / SuperBlock];
    if (reading) {
        for (int which : {0, 1}) {
            block.readings[which].include(s.reading(which));
            superBlock.readings[which].include(s.reading(which));
        }
    }
    const bool failed = Failed(s);
    block.failures += failed;
    superBlock.failures += failed;
    const std::uint16_t readings[2] = {s.pm25, s.pm10};
    for (HistoryTier& tier : m_tiers)
        tier.add(ms, reading ? readings : nullptr, failed);

    // While the ring fills, push_back lands at index m_size; after that index 50,003 overwrites
    // slot 3 of 50,000. With m_wholeRows 0 neither branch runs, which also avoids a modulo by
    // zero.
    if (m_full.size() < m_wholeRows)
        m_full.push_back(exchange);
    else if (m_wholeRows > 0)
        m_full[m_size % m_wholeRows] = exchange;
    // Raised only now, since the slots above are computed from this exchange's own index, while
    // firstFull() below needs the new size.
    ++m_size;
    // Events go with the whole exchanges they stand among.
    while (!m_events.empty() && m_events.front().before < firstFull()) {
        m_events.pop_front();
        ++m_droppedEvents;
    }
}

void History::noteGap(const Sample& s, bool isRequest) {
    if (s.hasReading()) {
        // Polling every 1000 ms gives 3000 ms; before an interval is known, MinGap applies.
        const std::uint64_t threshold = std::max<std::uint64_t>(MinGap.count(), 3 * m_pollIntervalMs);
        // The first reading of the run has nothing before it and makes no gap. After a break even
        // a short pause makes one.
        if (m_lastReadingMs && (m_broken || s.ms() - *m_lastReadingMs > threshold))
        {
            if (m_gaps.size() == MaxGaps)
                m_gaps.pop_front();
            m_gaps.push_back({*m_lastReadingMs, s.ms()});
        }
        m_lastReadingMs = s.ms();
        m_broken = false;
    }
    // The poll interval as the requests to the same module came before this one: a pause in polling
    // is a gap by the interval before it, not the long one it makes; and the rounds of a bus, whose
    // modules are asked a few milliseconds apart, are no gaps.
    if (isRequest) {
        // Modules 1 and 2 asked at 0, 5, 1000 and 1005 ms give an interval of 1000 both times, not
        // 5.
        std::uint64_t& last = m_lastRequestMs[s.address];
        if (last != NoRequest)
            m_pollIntervalMs = s.ms() - last;
        last = s.ms();
    }
}

void History::addEvent(Clock::time_point at, const QString& text) {
    m_events.push_back({m_size, at, text});
    m_broken = true;
}

// Used both for the summaries in add() and for single samples in walk(), so the two add up to the
// same count.
bool History::Failed(const Sample& sample) {
    const Result result = sample.result();
    return result != Result::Ok && result != Result::LineLost && result != Result::LineBack;
}

std::size_t History::lowerBound(Clock::time_point at) const {
    // Rounded up: a sample kept to the millisecond lies before a time later within that millisecond
    // (a pixel column's end rarely falls on a whole one).
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(at - m_start).count();
    if (ms <= 0)
        return firstSample();
    std::size_t low = firstSample();
    std::size_t high = m_size;
    // Samples below low are earlier than ms, those from high on are not; among equal times the
    // first is found. This relies on add() never storing a time that goes back.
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
    // With m_wholeRows 0, firstFull() equals m_size, so every index is turned away before the
    // modulo below. The pointer returned is good only until the next add(), which may overwrite
    // the slot or move the vector.
    if (index >= m_size || index < firstFull())
        return nullptr;
    return &m_full[index % m_wholeRows];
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
    // 123 tenths come back as 12,300 us; the finer part was lost in add().
    if (s.roundTrip != Sample::NoRoundTrip)
        e.roundTrip = std::chrono::microseconds(s.roundTrip * 100);
    return e;
}

// From 70 to 9000: samples to 127, blocks to 4095, one superblock to 8191, blocks to 8959, then
// samples to 8999. ChunkSize is a multiple of both sizes, so no summary crosses a chunk. A summary
// is read only when it lies wholly in the range, and an empty range calls nothing.
template <typename OneSample, typename OneSummary>
void History::walk(std::size_t from, std::size_t to, OneSample one, OneSummary summary) const {
    to = std::min(to, m_size);
    from = std::max(from, firstSample());
    while (from < to && from % Block != 0)
        one(sample(from++));
    while (from + Block <= to && from % SuperBlock != 0) {
        summary(block(from));
        from += Block;
    }
    while (from + SuperBlock <= to) {
        summary(superBlock(from));
        from += SuperBlock;
    }
    while (from + Block <= to) {
        summary(block(from));
        from += Block;
    }
    while (from < to)
        one(sample(from++));
}

// A range without readings leaves the extent as default-constructed.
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
