#pragma once

#include <string>

#include <QFile>
#include <QString>

#include "record/recordformat.h"

namespace record {

// Writes a record file while the run goes: the header when it opens, then each exchange's line with
// one write straight to the file as the exchange is handed in, so a tool that is killed leaves every
// line it had written and a file that parses. A failed write (disk full) closes the file and keeps the
// reason; nothing is written after it.
class RecordWriter {
public:
    enum class Mode {
        CreateNew, // fail when the file exists
        Replace,   // overwrite an existing file (a path the user chose)
    };

    RecordWriter() = default;
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Creates path and writes the header; false with error() when it cannot.
    bool open(const QString& path, const RecordHeader& header, Mode mode = Mode::CreateNew);
    // Writes the exchange's line; false with error() when the write failed (the file is then closed).
    bool write(const Exchange& exchange);
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // Why the last open or write failed, as the system says it.
    QString error() const { return m_error; }
    std::uint64_t linesWritten() const { return m_lines; }

private:
    bool writeOut(const std::string& text);

    QFile m_file;
    std::optional<RecordFormat> m_format;
    std::string m_line;
    QString m_error;
    std::uint64_t m_lines = 0;
};

} // namespace record
