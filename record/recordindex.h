#pragma once

#include <cstdint>
#include <vector>

#include <QtGlobal>

namespace record {

// Where the exchange lines of a record file stand, compactly: for each block of BlockLines lines the
// byte offset and line number of its first line and the time of the latest line up to it. A line is
// found by seeking to its block and reading on; a time by the blocks' times, which never go back.
// A day at 50 ms (1,728,000 lines) takes 6,750 entries, 160 KiB.
class RecordIndex {
public:
    static constexpr std::size_t BlockLines = 256;
    struct Block {
        qint64 offset = 0;     // the first line's byte offset
        qint64 lineNumber = 0; // its number in the file, from 1
        std::int64_t utcMs = 0; // the latest time up to the block's first line, ms since the epoch
    };

    // The next exchange line of the file, in order.
    void add(qint64 offset, qint64 lineNumber, std::int64_t utcMs);

    // The exchange lines counted.
    std::size_t size() const { return m_size; }
    // The block that holds exchange line n (from 0).
    const Block& blockOf(std::size_t n) const { return m_blocks[n / BlockLines]; }
    // The number of the first exchange line of the block that holds n.
    static std::size_t BlockStart(std::size_t n) { return n - n % BlockLines; }
    // The first exchange line of the last block that starts before utcMs: the lines at or after
    // utcMs come from it on. 0 when none does.
    std::size_t lineBefore(std::int64_t utcMs) const;

private:
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    std::int64_t m_latestMs = INT64_MIN;
};

} // namespace record
