#include "record/historyexport.h"

#include <algorithm>

namespace record {

HistoryExport::HistoryExport(const History& history, const RecordHeader& header)
    : m_history(history), m_header(header) {}

bool HistoryExport::open(const QString& path) {
    return start(path, 0, m_history.size());
}

bool HistoryExport::openRange(const QString& path, Clock::time_point from, Clock::time_point to) {
    m_eventsFrom = from;
    m_eventsTo = to;
    const std::size_t first = m_history.lowerBound(from);
    return start(path, first, std::max(first, m_history.lowerBound(to + std::chrono::milliseconds(1))));
}

bool HistoryExport::start(const QString& path, std::size_t from, std::size_t to) {
    m_from = from;
    m_first = std::max(from, m_history.firstFull());
    m_next = m_first;
    m_end = std::max(m_first, to);
    m_leftOut = std::min(m_first, to) - from;
    m_nextEvent = m_history.firstEvent();
    m_eventsEnd = m_nextEvent + m_history.events().size();
    m_writer.setLineByLine(false);
    if (!m_writer.open(path, m_header, RecordWriter::Mode::Replace))
        return false;
    if (m_leftOut == 0)
        return true;
    // Said at the first exchange written: what came before it is not in the file.
    const bool whole = m_from == 0 && m_eventsFrom == Clock::time_point::min();
    const Clock::time_point at = m_first < m_history.size() ? m_history.timeOf(m_first) : m_eventsTo;
    return m_writer.writeEvent(at, whole ? LeftOutText(leftOut(), total())
                                         : RangeLeftOutText(leftOut(), total()));
}

QString HistoryExport::RangeLeftOutText(std::size_t leftOut, std::size_t written) {
    return QStringLiteral(
               "export: the range's latest %1 exchanges whole; the %2 before them in the range are kept only "
               "as the trend's and the statistics' aggregates")
        .arg(written)
        .arg(leftOut);
}

QString HistoryExport::LeftOutText(std::size_t leftOut, std::size_t written) {
    return QStringLiteral("export: the latest %1 exchanges whole; the %2 before them are kept only as the "
                          "trend's and the statistics' aggregates")
        .arg(written)
        .arg(leftOut);
}

bool HistoryExport::step(std::size_t lines) {
    // Exchanges gone from memory since the export began (it was held up for an hour) are left out.
    m_next = std::max(m_next, m_history.firstSample());
    const std::size_t stop = std::min(m_end, m_next + lines);
    for (; m_next < stop; ++m_next) {
        if (!writeEventsBefore(m_next))
            return false;
        // One overwritten while the export ran (a fast poll) has its sample still.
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
    // Numbered over the run: the history drops the oldest as its whole exchanges go.
    m_nextEvent = std::max(m_nextEvent, m_history.firstEvent());
    for (; m_nextEvent < m_eventsEnd; ++m_nextEvent) {
        const History::Event& event = events[m_nextEvent - m_history.firstEvent()];
        if (event.before > index)
            break;
        if (event.at < m_eventsFrom || event.at > m_eventsTo)
            continue;
        if (!m_writer.writeEvent(event.at, event.text))
            return false;
    }
    return true;
}

} // namespace record
