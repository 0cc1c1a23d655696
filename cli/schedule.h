#pragma once

#include <chrono>
#include <optional>

#include <QtGlobal>

#include "master/master.h"

namespace cli {

// The times polls start: one every interval from the first, as a timer of the window keeps them. A
// slot that an exchange overran is skipped, not caught up in a burst.
class Schedule {
public:
    Schedule(std::chrono::milliseconds interval, std::optional<master::Clock::time_point> end)
        : m_interval(interval), m_end(end) {}

    void start(master::Clock::time_point first) { m_next = first; }
    // The slot after the poll that just ended; the slots already past are skipped.
    master::Clock::time_point next(master::Clock::time_point now) {
        if (m_interval.count() == 0) {
            return now;
        }
        m_next += m_interval;
        while (m_next < now && (!m_end || m_next < *m_end)) {
            m_next += m_interval;
            ++m_skipped;
        }
        return m_next;
    }
    qint64 skipped() const { return m_skipped; }

private:
    std::chrono::milliseconds m_interval;
    std::optional<master::Clock::time_point> m_end;
    master::Clock::time_point m_next{};
    qint64 m_skipped = 0;
};

} // namespace cli
