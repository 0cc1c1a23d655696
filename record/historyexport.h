#pragma once

#include "record/history.h"
#include "record/recordwriter.h"

namespace record {

// Writes the history kept in memory to a file in the record format, a slice at a time, so that a
// day's history never holds up the window: call step() until it returns false. Exchanges older than
// the history's whole rows have no bytes any more; their lines leave request and reply empty.
class HistoryExport {
public:
    HistoryExport(const History& history, const RecordHeader& header);

    // Replaces path (a path the user chose). False with error() when it cannot be made.
    bool open(const QString& path);
    // Writes up to lines more; false when done or failed (see error()).
    bool step(std::size_t lines = 20'000);
    bool failed() const { return !m_writer.error().isEmpty(); }
    QString error() const { return m_writer.error(); }
    std::size_t written() const { return m_next; }
    // The exchanges in the history when the export began: the export ends there.
    std::size_t total() const { return m_end; }

private:
    // Writes the line's events that come before the exchange at index.
    bool writeEventsBefore(std::size_t index);

    const History& m_history;
    RecordHeader m_header;
    RecordWriter m_writer;
    std::size_t m_next = 0;
    std::size_t m_end = 0;
    std::size_t m_nextEvent = 0;
    std::size_t m_eventsEnd = 0;
};

} // namespace record
