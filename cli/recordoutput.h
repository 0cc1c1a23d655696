#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "record/recordformat.h"
#include "record/recordwriter.h"

namespace cli {

// Where log writes its record: a new file, through the record's writer, or standard output in the
// same format. Each exchange's line is written and flushed as it is handed in.
class RecordOutput {
public:
    // Creates path and writes the header; false with error() when it cannot. An existing file is
    // replaced only when replace is set; a device or pipe (/dev/null, a FIFO) is written to as it
    // is. An empty path, "-" and /dev/stdout are standard output.
    bool open(const QString& path, const record::RecordHeader& header, bool replace);
    bool write(const record::Exchange& exchange);
    // Removes the file again: nothing was recorded (the port could not be opened).
    void discard();

    QString error() const { return m_error; }
    // Standard output's reader went away (log | head): not an error, the run just ends.
    bool readerGone() const { return m_readerGone; }
    // The file's path; empty for standard output.
    bool toStandardOutput() const { return m_path.isEmpty(); }
    QString path() const { return m_path; }
    std::uint64_t lines() const { return m_lines; }

private:
    bool writeOut(const std::string& text);

    QString m_path;
    record::RecordWriter m_file;
    std::optional<record::RecordFormat> m_format; // standard output only
    std::string m_line;
    QString m_error;
    bool m_readerGone = false;
    std::uint64_t m_lines = 0;
};

} // namespace cli
