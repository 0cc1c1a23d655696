#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFile>
#include <QString>

namespace record {

// What the '#' lines before the column line say, as far as a reader needs it.
struct RecordFileHeader {
    bool signature = false; // "# VT28C71-DS record" came first
    QString program;        // "vt28c71 0.2.0"
    QString port;           // "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)"; empty when the file has none
    QString modules;        // "1,2,5-8"; empty when the file has none
    QString started;        // the start's time as the file gives it
};

// One exchange line of a record file. The views point into the reader's buffer and hold until the
// next call of next().
struct RecordLine {
    qint64 lineNumber = 0;        // from 1, counting every line of the file
    std::int64_t utcMs = 0;       // the line's time, milliseconds since the epoch
    int offsetMinutes = 0;        // the UTC offset its time was written with
    std::optional<int> address;   // none for line-lost and line-back
    std::optional<double> pm25;   // ug/m3; only on ok lines that read the two registers
    std::optional<double> pm10;
    std::string_view result;      // "ok", "no-reply", ... or a result this reader does not know
    qint64 offset = 0;            // where the line starts in the file, in bytes
    // The columns a viewer shows; empty (none) when the file has no such column.
    std::optional<double> roundTripMs;
    std::string_view flags;   // "warm-up;frozen"
    std::string_view request; // "01 03 00 00 00 02 C4 0B"
    std::string_view reply;
    std::string_view text;    // the whole line as the file has it, without its line end
    bool comment = false;     // a '#' line (only with setCommentLines); only text and offset are set
};

// A record file read line by line, in large blocks, without holding it: '#' lines are skipped
// wherever they stand, columns are found by their names (so added columns do no harm), and results
// the reader does not know are passed on as they are. A line that does not parse ends the reading
// with an error that names the line and what is wrong with it; only a last line without its line
// end (a write cut short by a crash or a full disk) is dropped quietly and counted.
class RecordReader {
public:
    // Opens the file and reads its header and column line; false with error() set when it cannot.
    bool open(const QString& path);
    const RecordFileHeader& header() const { return m_header; }
    // The next exchange line; false at the end of the file or on an error (then error() says why).
    bool next(RecordLine& line);
    // "line 12: the time '...' is no ISO 8601 time with its UTC offset"; empty while all is well.
    const QString& error() const { return m_error; }
    // A last line that was cut short and dropped.
    bool droppedCutLine() const { return m_droppedCutLine; }

    // A file that may still grow (a running log): a last line without its line end is left unread,
    // as its writer may not have finished it; resume() reads on from it once the file has grown.
    void setHoldUnfinishedLine(bool hold) { m_holdUnfinished = hold; }
    // Bytes of an unfinished last line are waiting (setHoldUnfinishedLine).
    bool unfinishedLine() const { return m_eof && m_pos < m_buffer.size(); }
    // Reads on after the end of the file, once it has grown.
    void resume() { m_eof = false; }
    // Where reading has got to: the first byte not yet handed out as a line.
    qint64 position() const { return m_bufferStart + qint64(m_pos); }
    // Reads on from the line that starts at offset (a line start that an earlier reading gave),
    // numbering it lineNumber. Only after open().
    bool seek(qint64 offset, qint64 lineNumber);
    // Hands out the '#' lines after the column line too, as lines with comment set.
    void setCommentLines(bool on) { m_commentLines = on; }

private:
    enum class LineKind { Line, Cut, End };
    LineKind nextRawLine(std::string_view& text);
    bool readColumns(std::string_view line);
    bool splitFields(std::string_view text); // into m_fields
    bool parseLine(std::string_view text, RecordLine& line);
    bool fail(const QString& why);

    QFile m_file;
    std::string m_buffer;
    std::size_t m_pos = 0;
    bool m_eof = false;
    qint64 m_lineNumber = 0;
    RecordFileHeader m_header;
    QString m_error;
    bool m_droppedCutLine = false;
    // Where each needed column stands; the number of columns every line must have.
    int m_time = -1, m_address = -1, m_pm25 = -1, m_pm10 = -1, m_result = -1;
    int m_roundTrip = -1, m_flags = -1, m_request = -1, m_reply = -1;
    qint64 m_bufferStart = 0; // the file offset of m_buffer's first byte
    qint64 m_lineStart = 0;   // the file offset of the line handed out last
    bool m_holdUnfinished = false;
    bool m_commentLines = false;
    std::size_t m_columnCount = 0;
    std::vector<std::string_view> m_fields;
    std::string m_unquoted; // fields of a line with quotes, their quotes taken off
};

} // namespace record
