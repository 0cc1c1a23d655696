/*
 * Reads a record file back as parsed lines through one sliding buffer. open() takes the '#' header
 * and the column line, which fixes each column's place; next() then pulls raw lines from
 * nextRawLine(), and parseLine() splits them and fills a RecordLine. The texts handed out are
 * views into m_buffer or m_unquoted, so they go stale once the next line is fetched. Parsing
 * errors go through fail(), and a set error stops next() until seek() clears it. m_bufferStart
 * plus m_pos is the file offset reached, from which each line's own offset comes.
 */
#include "record/recordreader.h"

#include <charconv>

#include "record/isotime.h"

namespace record {

namespace {

constexpr qint64 BlockSize = 1 << 20;

// Shortens text quoted in an error message. The limit counts bytes, so a multi-byte character cut
// at the end shows as a replacement character.
QString Shown(std::string_view text) {
    constexpr std::size_t most = 60;
    QString shown = QString::fromUtf8(text.data(), qsizetype(std::min(text.size(), most)));
    return text.size() > most ? shown + QStringLiteral("...") : shown;
}

std::string_view HeaderValue(std::string_view line, std::string_view name) {
    // "# name: value"
    if (line.size() < 2 || line.substr(0, 2) != "# ")
        return {};
    line.remove_prefix(2);
    // The name is compared first: once it matches, the line is at least that long and the second
    // substr cannot throw. For "port", the line "# port: COM1" gives "COM1".
    if (line.substr(0, name.size()) != name || line.substr(name.size(), 2) != ": ")
        return {};
    return line.substr(name.size() + 2);
}

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A decimal number with '.' as its mark, the whole field.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "12.5x"; an empty field is an error here, so
    // callers sort that case out first.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

bool RecordReader::fail(const QString& why) {
    // The first error is kept. Returning false lets callers write "return fail(...)".
    if (m_error.isEmpty())
        m_error = QStringLiteral("line %1: %2").arg(m_lineNumber).arg(why);
    return false;
}

RecordReader::LineKind RecordReader::nextRawLine(std::string_view& text) {
    for (;;) {
        const std::size_t end = m_buffer.find('\n', m_pos);
        if (end != std::string::npos) {
            m_lineStart = m_bufferStart + qint64(m_pos);
            text = std::string_view(m_buffer).substr(m_pos, end - m_pos);
            m_pos = end + 1;
            ++m_lineNumber;
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            return LineKind::Line;
        }
        if (m_eof) {
            // With m_holdUnfinished the leftover bytes stay in the buffer and m_pos does not move,
            // so after resume() the line is read whole from its start.
            if (m_pos >= m_buffer.size() || m_holdUnfinished)
                return LineKind::End;
            m_lineStart = m_bufferStart + qint64(m_pos);
            text = std::string_view(m_buffer).substr(m_pos);
            m_pos = m_buffer.size();
            ++m_lineNumber;
            return LineKind::Cut;
        }
        // Bytes already handed out are dropped and m_bufferStart grows by as many, so position()
        // stays the same: start 0 and pos 1000 become start 1000 and pos 0. This moves the
        // buffer's content, which ends the life of earlier views. A line longer than one block
        // keeps its bytes, and the buffer grows until its line end turns up.
        m_buffer.erase(0, m_pos);
        m_bufferStart += qint64(m_pos);
        m_pos = 0;
        const std::size_t kept = m_buffer.size();
        m_buffer.resize(kept + BlockSize);
        const qint64 got = m_file.read(m_buffer.data() + kept, BlockSize);
        // read() gives -1 on failure; taken as 0, it leaves the kept bytes whole.
        m_buffer.resize(kept + std::size_t(std::max<qint64>(got, 0)));
        if (got <= 0)
            m_eof = true;
    }
}

bool RecordReader::open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    std::string_view text;
    for (;;) {
        const LineKind kind = nextRawLine(text);
        if (kind == LineKind::End) {
            m_lineNumber = std::max<qint64>(m_lineNumber, 1);
            return fail(QStringLiteral("the file ends before its column line (time,elapsed_s,address,...)"));
        }
        // Left in place, the mark would hide the '#' and the first header line would be taken for
        // the column line.
        if (m_lineNumber == 1 && text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3); // a byte order mark, from an editor
        // The first line that does not start with '#' has to be the column line; an empty one
        // fails there too.
        if (text.empty() || text.front() != '#')
            return readColumns(text);
        // A missing signature is no error here: the file still opens, with signature left false.
        if (text == "# VT28C71-DS record")
            m_header.signature = true;
        else if (const auto value = HeaderValue(text, "port"); !value.empty())
            m_header.port = Text(value);
        else if (const auto value = HeaderValue(text, "modules"); !value.empty())
            m_header.modules = Text(value);
        else if (const auto value = HeaderValue(text, "program"); !value.empty())
            m_header.program = Text(value);
        else if (const auto value = HeaderValue(text, "started"); !value.empty())
            m_header.started = Text(value);
    }
}

bool RecordReader::readColumns(std::string_view line) {
    std::string_view text = line;
    std::size_t index = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        const int at = int(index);
        if (name == "time")
            m_time = at;
        else if (name == "address")
            m_address = at;
        else if (name == "pm2_5")
            m_pm25 = at;
        else if (name == "pm10")
            m_pm10 = at;
        else if (name == "result")
            m_result = at;
        else if (name == "round_trip_ms")
            m_roundTrip = at;
        else if (name == "flags")
            m_flags = at;
        else if (name == "request")
            m_request = at;
        else if (name == "reply")
            m_reply = at;
        ++index;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // Counts unknown columns too, since every line must have as many fields as this line has
    // names.
    m_columnCount = index;
    // Only these five are required; the other known columns stay at -1 when absent, and
    // parseLine() then leaves their values empty.
    if (m_time < 0 || m_address < 0 || m_pm25 < 0 || m_pm10 < 0 || m_result < 0)
        return fail(QStringLiteral("'%1' is no record column line: it needs the columns time, address, "
                                   "pm2_5, pm10 and result (is this a record file of vt28c71?)")
                        .arg(Shown(line)));
    return true;
}

bool RecordReader::next(RecordLine& line) {
    if (!m_error.isEmpty())
        return false;
    std::string_view text;
    for (;;) {
        const LineKind kind = nextRawLine(text);
        if (kind == LineKind::End)
            return false;
        if (text.empty())
            continue;
        if (text.front() == '#') {
            if (!m_commentLines)
                continue;
            line.comment = true;
            line.text = text;
            line.offset = m_lineStart;
            line.lineNumber = m_lineNumber;
            return true;
        }
        line.comment = false;
        if (parseLine(text, line))
            return true;
        // Only a cut line that fails to parse is dropped, and its error is cleared so that reading
        // ends as at a normal end of file. A last line that lacks just its line end still parses
        // and was handed out above.
        if (kind == LineKind::Cut) {
            m_error.clear();
            m_droppedCutLine = true;
            return false;
        }
        return false;
    }
}

bool RecordReader::splitFields(std::string_view text) {
    m_fields.clear();
    // Without quotes the fields can point straight into the line, which spares copying it.
    if (text.find('"') == std::string_view::npos) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            // At the last field comma is npos, and substr cuts the oversized length to the rest of
            // the text. A line ending in a comma gives one more, empty field.
            m_fields.push_back(text.substr(start, comma - start));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    } else {
        // RFC 4180: a field in quotes may hold commas, and a quote as two.
        m_unquoted.clear();
        // The unquoted text is never longer than the line, so this one reservation keeps
        // m_unquoted from moving while m_fields already points into it.
        m_unquoted.reserve(text.size());
        std::size_t i = 0;
        for (;;) {
            const std::size_t start = m_unquoted.size();
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size())
                        return fail(QStringLiteral("a quoted field is not closed"));
                    if (text[i] == '"') {
                        // Two quotes in a row stand for one and the field goes on; a single quote
                        // closes it. The text "a""b",c gives the fields a"b and c.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            m_unquoted += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    m_unquoted += text[i++];
                }
                if (i < text.size() && text[i] != ',')
                    return fail(QStringLiteral("text follows a quoted field's closing quote"));
            } else {
                while (i < text.size() && text[i] != ',')
                    m_unquoted += text[i++];
            }
            m_fields.push_back(std::string_view(m_unquoted).substr(start));
            if (i >= text.size())
                break;
            ++i; // the comma
        }
    }
    return true;
}

bool RecordReader::parseLine(std::string_view text, RecordLine& line) {
    if (!splitFields(text))
        return false;
    // Must come before the fields are used: it keeps every column index found in the column line
    // within m_fields.
    if (m_fields.size() != m_columnCount)
        return fail(QStringLiteral("%1 fields where the column line has %2").arg(m_fields.size()).arg(m_columnCount));

    line.lineNumber = m_lineNumber;
    line.offset = m_lineStart;
    line.text = text;
    const std::string_view time = m_fields[std::size_t(m_time)];
    const std::optional<ParsedTime> parsed = ParseIsoTime(time);
    // Without an offset a local time cannot be placed in UTC, so such a line is refused.
    if (!parsed || !parsed->offsetMinutes)
        return fail(QStringLiteral("the time '%1' is no ISO 8601 time with its UTC offset").arg(Shown(time)));
    line.utcMs = parsed->utcMs;
    line.offsetMinutes = *parsed->offsetMinutes;

    const std::string_view address = m_fields[std::size_t(m_address)];
    // The caller may pass the same RecordLine again, so an old value is reset before an empty
    // field can leave it standing.
    line.address.reset();
    if (!address.empty()) {
        int value = 0;
        const auto [end, error] = std::from_chars(address.data(), address.data() + address.size(), value);
        if (error != std::errc() || end != address.data() + address.size() || value < 0 || value > 255)
            return fail(QStringLiteral("the address '%1' is no number from 0 to 255").arg(Shown(address)));
        line.address = value;
    }
    line.result = m_fields[std::size_t(m_result)];
    // An empty field is a valid missing value and returns true; false means that the field holds
    // text that is no number.
    const auto reading = [this](int column, std::optional<double>& target) {
        const std::string_view field = m_fields[std::size_t(column)];
        target.reset();
        if (field.empty())
            return true;
        target = Number(field);
        return target.has_value();
    };
    if (!reading(m_pm25, line.pm25))
        return fail(QStringLiteral("pm2_5 '%1' is no number").arg(Shown(m_fields[std::size_t(m_pm25)])));
    if (!reading(m_pm10, line.pm10))
        return fail(QStringLiteral("pm10 '%1' is no number").arg(Shown(m_fields[std::size_t(m_pm10)])));
    line.roundTripMs.reset();
    if (m_roundTrip >= 0 && !reading(m_roundTrip, line.roundTripMs))
        return fail(QStringLiteral("round_trip_ms '%1' is no number").arg(Shown(m_fields[std::size_t(m_roundTrip)])));
    const auto column = [this](int at) { return at >= 0 ? m_fields[std::size_t(at)] : std::string_view(); };
    line.flags = column(m_flags);
    line.request = column(m_request);
    line.reply = column(m_reply);
    return true;
}

// The columns found by open() stay in force, so the file's start is not read again. A RecordIndex
// block holds just such a pair of offset and line number.
bool RecordReader::seek(qint64 offset, qint64 lineNumber) {
    m_error.clear();
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
    m_droppedCutLine = false;
    if (!m_file.seek(offset)) {
        m_error = m_file.errorString();
        return false;
    }
    m_bufferStart = offset;
    m_lineNumber = lineNumber - 1;
    return true;
}

} // namespace record
