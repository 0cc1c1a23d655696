#include "record/historyexport.h"

namespace record {

HistoryExport::HistoryExport(const History& history, const RecordHeader& header)
    : m_history(history), m_header(header) {}

bool HistoryExport::open(const QString& path) {
    m_next = 0;
    m_end = m_history.size();
    m_writer.setLineByLine(false);
    return m_writer.open(path, m_header, RecordWriter::Mode::Replace);
}

bool HistoryExport::step(std::size_t lines) {
    const std::size_t stop = std::min(m_end, m_next + lines);
    for (; m_next < stop; ++m_next) {
        const Exchange* kept = m_history.full(m_next);
        if (!(kept ? m_writer.write(*kept) : m_writer.write(m_history.exchange(m_next))))
            return false;
    }
    if (m_next < m_end)
        return true;
    (void)m_writer.close(); // a failure stays in error()
    return false;
}

} // namespace record
