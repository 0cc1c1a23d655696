#include "record/recordwriter.h"

namespace record {

bool RecordWriter::open(const QString& path, const RecordHeader& header, Mode mode) {
    close();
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
    m_line.clear();
    m_format->appendLine(m_line, exchange);
    if (!writeOut(m_line))
        return false;
    ++m_lines;
    return true;
}

void RecordWriter::close() {
    if (m_file.isOpen())
        m_file.close();
}

bool RecordWriter::writeOut(const std::string& text) {
    const auto size = static_cast<qint64>(text.size());
    if (m_file.write(text.data(), size) == size)
        return true;
    m_error = m_file.errorString();
    m_file.close();
    return false;
}

} // namespace record
