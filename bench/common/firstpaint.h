#pragma once

#include <QObject>

namespace bench {

// Watches a window for its first paint. Once that paint has been delivered (the whole window is
// drawn in the same pass), it writes "painted <CLOCK_MONOTONIC ns> port=<open|closed|none>" on
// standard output and ends the event loop. Both clocks are the system's monotonic clock, so the
// parent that started this process can subtract its own start time.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_seen = false;
};

// Whether this process holds the device that VT28C71_PORTS names first (COM1) open:
// "open", "closed", or "none" when the variable is not set.
const char* Com1State();

} // namespace bench
