#include "record/historyexport.h"

namespace record {

HistoryExport::HistoryExport(const History& history, const RecordHeader& header)
    : m_history(history), m_header(header) {}

bool HistoryExport::open(const QString& path) {
    m_next = 0;
    m_end = m_history.size();
    m_nextEvent = 0;
    m_eventsEnd = m_history.events().size();
    m_writer.setLineByLine(false);
    return m_writer.open(path, m_header, RecordWriter::Mode::Replace);
}

bool HistoryExport::step(std::size_t lines) {
    const std::size_t stop = std::min(m_end, m_next + lines);
    for (; m_next < stop; ++m_next) {
        if (!writeEventsBefore(m_next))
            return false;
        const Exchange* kept = m_history.full(m_next);
        if (!(kept ? m_writer.write(*kept) : m_writer.write(m_history.exchange(m_next))))
            return false;
    }
    if (m_next < m_end)
        return true;
    if (!writeEventsBefore(m_end))
        return false;
    (void)m_writer.close(); // a failure stays in error()
    return false;
}

bool HistoryExport::writeEventsBefore(std::size_t index) {
    const auto& events = m_history.events();
    for (; m_nextEvent < m_eventsEnd && events[m_nextEvent].before <= index; ++m_nextEvent) {
        if (!m_writer.writeEvent(events[m_nextEvent].at, events[m_nextEvent].text))
            return false;
    }
    return true;
}

} // namespace record
