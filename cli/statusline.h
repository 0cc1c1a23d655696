#pragma once

#include <chrono>

#include <QString>

namespace cli {

// One line on standard error that is rewritten in place (progress, the latest readings), shown only
// when standard error is a terminal, so that scripts and log files never see it.
class StatusLine {
public:
    StatusLine();
    ~StatusLine() { clear(); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool enabled() const { return m_enabled; }
    void show(const QString& text);
    // Takes the line away, e.g. before other output goes to the same terminal.
    void clear();

private:
    bool m_enabled;
    bool m_shown = false;
};

// Takes away the status line shown now, if any: every other write to the terminal calls it first,
// so that nothing lands behind a status line's text.
void ClearStatusLine();

// "0:07", "12:34", "1:02:03".
QString ClockText(std::chrono::seconds time);
// "[#########...........]" for fraction 0.45 at width 20.
QString ProgressBar(double fraction, int width);

} // namespace cli
