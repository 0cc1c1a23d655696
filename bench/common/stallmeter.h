#pragma once

#include <chrono>
#include <vector>

#include <QObject>
#include <QTimer>

namespace bench {

// Measures how long the event loop stays away: a precise 1 ms timer notes the time between its
// ticks, so a handler that holds the loop for 30 ms shows as a gap of about 30 ms.
class StallMeter : public QObject {
public:
    explicit StallMeter(QObject* parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }
    double longestGapMs() const { return m_longest; }
    // Gaps in milliseconds, one per tick since start().
    const std::vector<double>& gaps() const { return m_gaps; }

private:
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    double m_longest = 0;
    std::vector<double> m_gaps;
};

// The process's resident memory now, in KiB (from /proc/self/statm).
long CurrentRssKiB();

} // namespace bench
