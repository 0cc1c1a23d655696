/*
 * Takes exchanges one by one and puts each out either through the record writer or, formatted
 * here, on standard output. open() makes that choice and stores it in m_path, where empty means
 * standard output; write() and discard() go by it. open() has to succeed before the first write(),
 * since m_format is filled nowhere else.
 */
#include "cli/recordoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "cli/statusline.h"

namespace cli {

bool RecordOutput::open(const QString& path, const record::RecordHeader& header, bool replace) {
    const bool standardOutput =
        path.isEmpty() || path == QLatin1String("-") || path == QLatin1String("/dev/stdout");
    m_path = standardOutput ? QString() : path;
    if (!standardOutput) {
        const QFileInfo existing(path);
        if (existing.exists() && existing.isFile() && !replace) {
            m_error = QStringLiteral("the file exists");
            return false;
        }
        // A device or FIFO passes the check above without replace and is then opened as Replace.
        const auto mode =
            existing.exists() ? record::RecordWriter::Mode::Replace : record::RecordWriter::Mode::CreateNew;
        if (!m_file.open(path, header, mode)) {
            m_error = m_file.error();
            return false;
        }
        return true;
    }
    m_format.emplace(header);
    return writeOut(m_format->header());
}

bool RecordOutput::write(const record::Exchange& exchange) {
    if (!m_path.isEmpty()) {
        if (!m_file.write(exchange)) {
            m_error = m_file.error();
            return false;
        }
        ++m_lines;
        return true;
    }
    // The string is reused, so the previous line has to go first.
    m_line.clear();
    m_format->appendLine(m_line, exchange);
    if (!writeOut(m_line)) {
        return false;
    }
    ++m_lines;
    return true;
}

void RecordOutput::discard() {
    // A device or FIFO at this path must stay.
    if (!m_path.isEmpty() && m_file.isOpen() && QFileInfo(m_path).isFile()) {
        m_file.close();
        QFile::remove(m_path);
    }
}

bool RecordOutput::writeOut(const std::string& text) {
    ClearStatusLine();
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
        return true;
    }
    m_readerGone = errno == EPIPE;
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace cli
