/*
 * Records the gaps between ticks of a timer that runs on the measured event loop itself, and reads
 * the process's memory use.
 */
#include "bench/common/stallmeter.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

namespace bench {

StallMeter::StallMeter(QObject* parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const auto now = std::chrono::steady_clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
        m_last = now;
        m_gaps.push_back(gap);
        m_longest = std::max(m_longest, gap);
    });
}

void StallMeter::start() {
    m_gaps.clear();
    m_longest = 0;
    // The first gap counts from here, not from a tick of an earlier run.
    m_last = std::chrono::steady_clock::now();
    m_timer.start();
}

long CurrentRssKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // statm counts pages: 500 pages of 4096 bytes give 2000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace bench
