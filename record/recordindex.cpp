#include "record/recordindex.h"

#include <algorithm>

namespace record {

void RecordIndex::add(qint64 offset, qint64 lineNumber, std::int64_t utcMs) {
    m_latestMs = std::max(m_latestMs, utcMs);
    if (m_size % BlockLines == 0)
        m_blocks.push_back({offset, lineNumber, m_latestMs});
    ++m_size;
}

std::size_t RecordIndex::lineBefore(std::int64_t utcMs) const {
    // The first block whose time is at or after utcMs; lines of that time may end the block before.
    const auto at = std::lower_bound(m_blocks.begin(), m_blocks.end(), utcMs,
                                     [](const Block& block, std::int64_t ms) { return block.utcMs < ms; });
    const std::size_t block = at == m_blocks.begin() ? 0 : std::size_t(at - m_blocks.begin()) - 1;
    return block * BlockLines;
}

} // namespace record
