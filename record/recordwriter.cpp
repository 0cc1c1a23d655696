/*
 * Puts formatted record text into a file, line by line or gathered in m_line. Each open() builds a
 * new format from its header. Output goes through writeOut(), which closes the file on failure, so
 * later writes return false until the next open().
 */
#include "record/recordwriter.h"

namespace record {

bool RecordWriter::open(const QString& path, const RecordHeader& header, Mode mode) {
    close();
    m_line.clear();
    m_error.clear();
    m_lines = 0;
    m_file.setFileName(path);
    QIODevice::OpenMode flags = QIODevice::WriteOnly | QIODevice::Unbuffered;
    flags |= mode == Mode::CreateNew ? QIODevice::NewOnly : QIODevice::Truncate;
    if (!m_file.open(flags)) {
        m_error = m_file.errorString();
        return false;
    }
    m_format.emplace(header);
    m_line.reserve(256);
    return writeOut(m_format->header());
}

bool RecordWriter::write(const Exchange& exchange) {
    if (!m_file.isOpen())
        return false;
    if (m_lineByLine)
        m_line.clear();
    m_format->appendLine(m_line, exchange);
    constexpr std::size_t Gathered = 64 * 1024;
    // Tested after the append, so a block ends in a whole line and may run slightly over the
    // limit.
    if (m_lineByLine || m_line.size() >= Gathered) {
        if (!writeOut(m_line))
            return false;
        m_line.clear();
    }
    // While lines gather, this counts lines accepted, which may not be in the file yet.
    ++m_lines;
    return true;
}

bool RecordWriter::writeEvent(Clock::time_point at, const QString& text) {
    if (!m_file.isOpen())
        return false;
    if (m_lineByLine)
        m_line.clear();
    m_format->appendEvent(m_line, at, text);
    if (m_lineByLine) {
        if (!writeOut(m_line))
            return false;
        m_line.clear();
    }
    return true;
}

bool RecordWriter::close() {
    // After a failed write the file is already closed; the kept error still makes this return
    // false.
    if (!m_file.isOpen())
        return m_error.isEmpty();
    const bool written = m_line.empty() || writeOut(m_line);
    m_line.clear();
    if (m_file.isOpen())
        m_file.close();
    return written;
}

bool RecordWriter::writeOut(const std::string& text) {
    // A write that takes only part (the disk filling up) is followed by one for the rest, which then
    // fails with the system's reason; the part is taken back so that the file ends in a whole line.
    const qint64 before = m_file.pos();
    const char* data = text.data();
    auto left = static_cast<qint64>(text.size());
    while (left > 0) {
        const qint64 written = m_file.write(data, left);
        // Zero counts as failure too, or the loop would never end.
        if (written <= 0) {
            // The reason is copied first, since the calls below can reset it.
            m_error = m_file.errorString();
            (void)m_file.resize(before);
            m_file.close();
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace record
