#pragma once

#include <string>

#include <QFile>
#include <QString>

#include "record/recordformat.h"

namespace record {

// Writes a record file while the run goes: the header when it opens, then each exchange's line with
// one write straight to the file as the exchange is handed in, so a tool that is killed leaves every
// line it had written and a file that parses. A failed write (disk full) takes back the part of the
// line that went out, closes the file and keeps the reason; nothing is written after it.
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
    // Writes a '#' line of what happened at at ("port closed", "line: 2400 8N1"); the same on failure.
    bool writeEvent(Clock::time_point at, const QString& text);
    // Writes what is still held back (see setLineByLine) and closes; false with error() when the
    // last write failed.
    bool close();
    // true (the default): each line goes to the file as write() is called. false: lines gather and
    // go out 64 KiB at a time, for an export, which needs no line to survive a crash.
    void setLineByLine(bool lineByLine) { m_lineByLine = lineByLine; }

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
    bool m_lineByLine = true;
    QString m_error;
    std::uint64_t m_lines = 0;
};

} // namespace record
