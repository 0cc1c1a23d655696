#pragma once

#include "record/history.h"
#include "record/recordwriter.h"

namespace record {

// Writes the exchanges the history keeps whole (its latest FullRows) and the line's events among them
// to a file in the record format, a slice at a time, so that the export never holds up the window:
// call step() until it returns false. When older exchanges were left out, a '#' line says so: they
// are kept only as the trend's and the statistics' aggregates. A range of the run is written the same
// way: the exchanges of the range still kept whole, and the line's events that fall within it.
class HistoryExport {
public:
    HistoryExport(const History& history, const RecordHeader& header);

    // Replaces path (a path the user chose). False with error() when it cannot be made.
    bool open(const QString& path);
    // The same for the exchanges sent in [from, to] (monotonic times).
    bool openRange(const QString& path, Clock::time_point from, Clock::time_point to);
    // Writes up to lines more; false when done or failed (see error()).
    bool step(std::size_t lines = 20'000);
    bool failed() const { return !m_writer.error().isEmpty(); }
    QString error() const { return m_writer.error(); }
    std::size_t written() const { return m_next - m_first; }
    // The exchanges the export writes: those kept whole when it began.
    std::size_t total() const { return m_end - m_first; }
    // The older exchanges it leaves out, kept only as aggregates.
    std::size_t leftOut() const { return m_leftOut; }
    // The '#' line's text about them, for the whole run and for a range.
    static QString LeftOutText(std::size_t leftOut, std::size_t written);
    static QString RangeLeftOutText(std::size_t leftOut, std::size_t written);

private:
    // Writes the line's events that come before the exchange at index.
    bool writeEventsBefore(std::size_t index);
    bool start(const QString& path, std::size_t from, std::size_t to);

    const History& m_history;
    RecordHeader m_header;
    RecordWriter m_writer;
    std::size_t m_from = 0; // the first exchange asked for; m_first the first written
    std::size_t m_leftOut = 0;
    std::size_t m_first = 0;
    std::size_t m_next = 0;
    std::size_t m_end = 0;
    std::size_t m_nextEvent = 0;
    std::size_t m_eventsEnd = 0;
    // The events written lie in this span (all of them for the whole run).
    Clock::time_point m_eventsFrom = Clock::time_point::min();
    Clock::time_point m_eventsTo = Clock::time_point::max();
};

} // namespace record
