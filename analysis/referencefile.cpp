/*
 * Reads a reference instrument's delimited text file into a time-sorted series in ug/m3 and words
 * the errors for the command line. Reader works in steps: load the lines, find the separator and
 * split them into rows, find the columns, find the time form, then convert the rows. Each step
 * uses members that earlier ones set, so their order is fixed, and the first that fails stores a
 * ReferenceError and stops the chain. What the options give replaces what would be detected, and
 * the result records the choices made for the report.
 */
#include "analysis/referencefile.h"

#include <charconv>
#include <string>
#include <vector>

#include <QFile>
#include <QRegularExpression>

namespace analysis {

namespace {

constexpr int MostLeadingLines = 40; // lines before the data that may be an instrument's preamble
constexpr char Separators[] = {'\t', ';', ',', '|'};

struct Row {
    qint64 lineNumber = 0;
    std::vector<std::string> fields;
};

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The name for error texts; a tab is spelled out since it would not show between quotes. The
// default serves '|' and any other separator given in the options.
QString SeparatorName(char separator) {
    switch (separator) {
    case '\t':
        return QStringLiteral("tab");
    case ';':
        return QStringLiteral("';'");
    case ',':
        return QStringLiteral("','");
    default:
        return QStringLiteral("'%1'").arg(QLatin1Char(separator));
    }
}

// The fields of a line, RFC 4180 quotes taken off and blanks around them trimmed.
std::vector<std::string> SplitFields(std::string_view line, char separator) {
    // Starts with one field, so n separators outside quotes give n + 1 fields, empty ones
    // included: "a;;b" gives three.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and a separator is plain text:
            // "a;b";c split at ';' gives a;b and c. The second quote is skipped, or it would end
            // the quoting.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Trimming comes after the quotes are gone, so blanks just inside quotes go too. A field of
    // blanks only becomes empty, which IsMissing relies on.
    for (std::string& field : fields) {
        const std::size_t first = field.find_first_not_of(" \t");
        const std::size_t last = field.find_last_not_of(" \t");
        field = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
    }
    return fields;
}

// The whole text must be a number: "12.5" passes, while "12:30" and "2024-01-05" stop early and
// fail. With ',' as the mark, "1.234,5" becomes "1.234.5" and fails as well. from_chars also reads
// "nan" and "inf", so these count as numbers here.
bool IsNumber(std::string_view text, char decimal) {
    std::string copy(text);
    if (decimal == ',')
        std::replace(copy.begin(), copy.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    return !copy.empty() && error == std::errc() && end == copy.data() + copy.size();
}

// A data line: some field is a number (a header line's fields are names).
bool LooksLikeData(const Row& row) {
    for (const std::string& field : row.fields) {
        if (IsNumber(field, '.') || IsNumber(field, ','))
            return true;
    }
    return false;
}

// Lower case, letters and digits only: "PM2.5 (ug/m3)" -> "pm25ugm3".
QString Normalized(const QString& name) {
    QString out;
    for (const QChar c : name.toLower()) {
        // Both micro signs count as letters in Unicode and are dropped by name, so a column
        // written with either one gives the same key.
        if (c.isLetterOrNumber() && c != QChar(0xB5) && c != QChar(0x3BC))
            out += c;
    }
    return out;
}

bool IsMissing(const std::string& text) {
    // Compared in lower case, so a new token must be written in lower case here.
    static const char* const missing[] = {"", "-", "--", "---", "nan", "na", "n/a", "null", "none", "#n/a"};
    const QString lower = Text(text).toLower();
    for (const char* token : missing) {
        if (lower == QLatin1String(token))
            return true;
    }
    return false;
}

using Kind = ReferenceError::Kind;

// Good for one read: read() moves the result out and the steps fill members that are never reset.
class Reader {
public:
    Reader(const QString& path, const ReferenceOptions& options) : m_options(options) { m_out.path = path; }
    std::variant<ReferenceFile, ReferenceError> read();

private:
    bool load();
    bool findSeparator();
    bool findColumns();
    std::optional<int> column(const QString& given, const char* what);
    bool findTimeFormat();
    void findDecimal();
    double findScale(); // the factor to ug/m3
    bool readRows();
    // Returns false so that a step can store its error and stop in one statement; column() ignores
    // the result and returns nullopt instead.
    bool fail(ReferenceError why) {
        m_error = std::move(why);
        return false;
    }
    // Joins split columns with one blank: "05.01.2024" and "13:00" give "05.01.2024 13:00". The
    // row must have the full field count, which callers check first, as the fields are not range
    // checked here.
    std::string timeText(const Row& row) const {
        return m_dateAndTime ? row.fields[std::size_t(m_time)] + ' ' + row.fields[std::size_t(m_time) + 1]
                             : row.fields[std::size_t(m_time)];
    }

    // A reference, so the caller's options must outlive the reader.
    const ReferenceOptions& m_options;
    ReferenceFile m_out;
    ReferenceError m_error;
    std::vector<std::pair<qint64, std::string>> m_lines; // number and text of each line that is not '#'
    std::vector<Row> m_rows;
    // An index into m_rows, as m_header is, not a line number of the file; Row::lineNumber holds
    // that.
    std::size_t m_dataStart = 0;
    std::optional<std::size_t> m_header;
    // Both columns count from 0, and -1 means not found yet, which the search loops in findColumns
    // test.
    int m_time = -1;
    int m_value = -1;
    bool m_dateAndTime = false; // the date in the time column, the time of day in the next
    TimeFormat m_format;
};

bool Reader::load() {
    QFile file(m_out.path);
    if (!file.open(QIODevice::ReadOnly))
        return fail({.kind = Kind::CannotOpen, .text = file.errorString()});
    const QByteArray bytes = file.readAll();
    // A view into bytes, which must live until the loop is done; the lines kept are copied into
    // m_lines.
    std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    // A UTF-8 byte order mark would otherwise stick to the first column's name or hide a leading
    // '#'.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    qint64 number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may have no line end; then the rest of the text is taken, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and '#' lines are dropped, so errors give the line number an editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only a '#' in the very first place marks a comment; one after a blank is kept as a line.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
            continue;
        m_lines.emplace_back(number, std::string(line));
    }
    if (m_lines.empty())
        return fail({.kind = Kind::NoLines});
    return true;
}

bool Reader::findSeparator() {
    if (m_options.separator) {
        // Taken without the test for at least two fields that a detected separator must pass.
        m_out.separator = *m_options.separator;
    } else {
        // The data at the end decides: the separator that splits the most lines from the end into
        // as many fields as the last line (at least two); an instrument's preamble at the top has
        // lines of its own shape. On a tie the earlier of tab, ';', ',' and '|' wins, so that ','
        // decimals under ';' do not count as fields.
        constexpr std::size_t enough = 200;
        std::size_t best = 0;
        for (const char separator : Separators) {
            const std::size_t count = SplitFields(m_lines.back().second, separator).size();
            if (count < 2)
                continue;
            std::size_t run = 0;
            // Counts back from the last line and stops at the first line of another shape or at
            // 200, so a long file is not split whole for each candidate.
            while (run < enough && run < m_lines.size() &&
                   SplitFields(m_lines[m_lines.size() - 1 - run].second, separator).size() == count)
                ++run;
            // Strictly greater, so a tie keeps the earlier separator. Lines such as "2024-01-05
            // 13:00;12,5" split in two at ';' and at ',' alike, and ';' is kept.
            if (run > best) {
                best = run;
                m_out.separator = separator;
            }
        }
        if (best == 0)
            return fail({.kind = Kind::NoSeparator});
    }
    m_rows.reserve(m_lines.size());
    for (const auto& [number, text] : m_lines)
        m_rows.push_back(Row{number, SplitFields(text, m_out.separator)});
    // From here on the steps work on m_rows alone.
    m_lines.clear();
    // The last line sets the field count that data rows must have; the later steps take it from
    // there too.
    const std::size_t count = m_rows.back().fields.size();
    std::size_t start = 0;
    // Data starts at the first row that has this count and a number, and whose next row, if there
    // is one, has the count too. The look ahead passes over a preamble line such as "Serial;12345"
    // when a line of another shape follows it.
    while (start < m_rows.size() &&
           !(m_rows[start].fields.size() == count && LooksLikeData(m_rows[start]) &&
             (start + 1 == m_rows.size() || m_rows[start + 1].fields.size() == count)))
        ++start;
    // Up to 40 leading lines are accepted, not counting blank and '#' lines, which load() has
    // dropped.
    if (start >= m_rows.size() || start > std::size_t(MostLeadingLines))
        return fail({.kind = Kind::NoData,
                     .number = MostLeadingLines,
                     .count = int(count),
                     .separator = m_out.separator});
    m_dataStart = start;
    // The first leading row with the data's field count is the column line, not the one nearest
    // the data. With "Station 7", "Time;PM2.5", "-;ug/m3" and then data, start is 3, m_header is 1
    // and one line counts as skipped; the unit line stays between them for findScale.
    for (std::size_t i = 0; i < start; ++i) {
        if (m_rows[i].fields.size() == count) {
            m_header = i;
            break;
        }
    }
    m_out.skippedLines = int(m_header.value_or(start));
    return true;
}

std::optional<int> Reader::column(const QString& given, const char* what) {
    const int count = int(m_rows.back().fields.size());
    bool isNumber = false;
    const int number = given.toInt(&isNumber);
    // Digits are tried as a number first, so a column whose name is itself a number can only be
    // given by position. "2" gives index 1.
    if (isNumber) {
        if (number < 1 || number > count) {
            fail({.kind = Kind::ColumnOutOfRange, .option = QLatin1String(what), .number = number, .count = count});
            return std::nullopt;
        }
        return number - 1;
    }
    QStringList names;
    if (m_header) {
        const auto& fields = m_rows[*m_header].fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            names.append(Text(fields[i]));
            if (names.last().compare(given, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        // A second pass on simplified names, run only when no name matched as written. With
        // columns "PM 2.5" and "PM2.5", "pm2.5" therefore picks the second, not the first that
        // looks alike.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (Normalized(names[i]) == Normalized(given))
                return int(i);
        }
    }
    fail({.kind = m_header ? Kind::NoSuchColumn : Kind::NoColumnLine,
          .option = QLatin1String(what),
          .text = given,
          .detail = names.join(QStringLiteral(", "))});
    return std::nullopt;
}

bool Reader::findColumns() {
    // The name for reports; without a column line it is the position counted from 1, the number
    // the user would give.
    const auto name = [this](int index) {
        return m_header ? Text(m_rows[*m_header].fields[std::size_t(index)]) : QStringLiteral("column %1").arg(index + 1);
    };
    const int count = int(m_rows.back().fields.size());
    const Row& first = m_rows[m_dataStart];
    if (!m_options.timeColumn.isEmpty()) {
        const auto found = column(m_options.timeColumn, "time");
        if (!found)
            return false;
        m_time = *found;
    } else {
        // The leftmost matching name wins. "time" and "date" may be part of a longer name such as
        // "Timestamp", while "zeit" and "datum" must be the whole name.
        for (int i = 0; m_header && i < count && m_time < 0; ++i) {
            const QString n = Normalized(name(i));
            if (n.contains(QStringLiteral("time")) || n.contains(QStringLiteral("date")) || n == QStringLiteral("zeit") ||
                n == QStringLiteral("datum") || n.contains(QStringLiteral("时间")) || n.contains(QStringLiteral("日期")))
                m_time = i;
        }
        // No name helped, so the first data row's fields are tried in turn. Whether day and month
        // are ambiguous is ignored here, as findTimeFormat settles it from more rows.
        for (int i = 0; i < count && m_time < 0; ++i) {
            bool ambiguous = false;
            if (DetectTimeFormat({first.fields[std::size_t(i)]}, ambiguous))
                m_time = i;
        }
        if (m_time < 0)
            return fail({.kind = Kind::NoTimeColumn});
    }
    // A date column followed by a time of day column, as many loggers write them.
    const std::string& date = first.fields[std::size_t(m_time)];
    // The length limit admits a time of day such as "13:00:00.123", which has exactly 12
    // characters, but not a full date and time standing in the next column. This also applies when
    // the user gave the time column.
    if (date.find(':') == std::string::npos && m_time + 1 < count &&
        std::count(first.fields[std::size_t(m_time) + 1].begin(), first.fields[std::size_t(m_time) + 1].end(), ':') >= 1 &&
        first.fields[std::size_t(m_time) + 1].size() <= 12)
        m_dateAndTime = true;
    m_out.timeColumn = m_dateAndTime ? name(m_time) + QStringLiteral(" + ") + name(m_time + 1) : name(m_time);

    if (!m_options.valueColumn.isEmpty()) {
        const auto found = column(m_options.valueColumn, "value");
        if (!found)
            return false;
        m_value = *found;
    } else {
        const QString key = m_options.quantity == Quantity::Pm25 ? QStringLiteral("pm25") : QStringLiteral("pm10");
        for (int i = 0; m_header && i < count && m_value < 0; ++i) {
            const QString n = Normalized(name(i));
            // "pm100" also starts with "pm10" but names another size, so it is refused.
            if (n.startsWith(key) && !n.startsWith(QStringLiteral("pm100")))
                m_value = i;
        }
        // With just one column left beside the time, it needs no telling name. The last one is
        // taken, and if that is the time column itself, the check below refuses it.
        if (m_value < 0 && count == (m_dateAndTime ? 3 : 2))
            m_value = count - 1;
        if (m_value < 0)
            return fail({.kind = Kind::NoValueColumn, .quantity = m_options.quantity});
    }
    if (m_value == m_time || (m_dateAndTime && m_value == m_time + 1))
        return fail({.kind = Kind::ValueIsTime});
    m_out.valueColumn = name(m_value);
    return true;
}

bool Reader::findTimeFormat() {
    if (m_options.timeFormat) {
        m_format = *m_options.timeFormat;
    } else {
        // Samples from the start and the end: a day above 12 shows within a fortnight.
        std::vector<std::string> texts;
        const std::size_t count = m_rows.back().fields.size();
        // Up to 400 rows from each end, without overlap. With data from row 2 of 5000 rows, rows 2
        // to 401 are read, then i jumps to 4600 and runs to 4999.
        const std::size_t tail = std::max(m_dataStart + 400, m_rows.size() > 400 ? m_rows.size() - 400 : 0);
        for (std::size_t i = m_dataStart; i < m_rows.size(); ++i) {
            if (i == m_dataStart + 400)
                i = std::max(i, tail);
            // Rows of another length are passed over here, since timeText needs its fields;
            // readRows reports them with their line. The row at m_dataStart has the right count,
            // so there is always a sample.
            if (i < m_rows.size() && m_rows[i].fields.size() == count)
                texts.push_back(timeText(m_rows[i]));
        }
        // These views point into texts, which must not change while they are in use.
        const std::vector<std::string_view> samples(texts.begin(), texts.end());
        bool ambiguous = false;
        std::optional<TimeFormat> detected = DetectTimeFormat(samples, ambiguous);
        // A form that reads the first time: the line it does not read is named below.
        if (!detected)
            detected = DetectTimeFormat({samples.front()}, ambiguous);
        if (!detected)
            return fail({.kind = Kind::UnknownTimeForm, .text = Text(texts.front()), .column = m_out.timeColumn});
        m_format = *detected;
        // Set only for a detected form; a form the user gave is no guess.
        m_out.dayFirstGuessed = ambiguous;
    }
    m_out.timeFormat = m_format.description();
    return true;
}

void Reader::findDecimal() {
    // A ',' in the values of a file whose fields are not separated by ','.
    m_out.decimal = m_options.decimal.value_or('.');
    // With ',' as separator the mark stays '.' unless given. Otherwise one ',' among the values of
    // the first 200 data rows is enough, so whole numbers before it do no harm.
    if (!m_options.decimal && m_out.separator != ',') {
        for (std::size_t i = m_dataStart; i < m_rows.size() && i < m_dataStart + 200; ++i) {
            const std::vector<std::string>& fields = m_rows[i].fields;
            // Field counts are not checked until readRows, so a short row must be passed over
            // here.
            if (fields.size() > std::size_t(m_value) && fields[std::size_t(m_value)].find(',') != std::string::npos)
                m_out.decimal = ',';
        }
    }
}

double Reader::findScale() {
    using From = ConcentrationUnitRead::From;
    // Given, or named in the column's name or a unit line under it.
    if (m_options.unit) {
        m_out.unit = {*m_options.unit, From::Given};
    } else {
        QString named;
        // Runs from the column line up to the data, so "PM2.5" over "mg/m3" gives "pm2.5 mg/m3 ".
        // Without a column line nothing is collected and the unit is assumed.
        for (std::size_t i = m_header.value_or(m_dataStart); i < m_dataStart; ++i) {
            if (m_rows[i].fields.size() > std::size_t(m_value)) // a unit line under the column line
                named += Text(m_rows[i].fields[std::size_t(m_value)]).toLower() + u' ';
        }
        if (named.contains(QStringLiteral("mg/m")) || named.contains(QStringLiteral("mg m")))
            m_out.unit = {ConcentrationUnit::Milligram, From::ColumnName};
        else if (named.contains(QStringLiteral("ug")) || named.contains(QChar(0xB5)) || named.contains(QChar(0x3BC)))
            m_out.unit = {ConcentrationUnit::Microgram, From::ColumnName};
        else
            m_out.unit = {ConcentrationUnit::Microgram, From::Assumed};
    }
    // The factor for each reading: 0.035 mg/m3 becomes 35 ug/m3.
    return m_out.unit.unit == ConcentrationUnit::Milligram ? 1000 : 1;
}

bool Reader::readRows() {
    findDecimal();
    const double scale = findScale();
    std::optional<WallClock> clock;
    if (!m_options.timeZone.isEmpty()) {
        // Checked before any row is read, so an unknown zone is an error even when the times carry
        // their own offsets.
        clock = WallClock::fromName(m_options.timeZone);
        if (!clock)
            return fail({.kind = Kind::UnknownTimeZone, .text = m_options.timeZone});
    }
    // Replaced below as soon as one time needs the given zone.
    m_out.timeZone = QStringLiteral("from the file");
    const std::size_t count = m_rows.back().fields.size();
    std::string number;
    for (std::size_t i = m_dataStart; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // Strict from the first data row on: one row of another length ends the reading, where a
        // leading line of that shape was just skipped.
        if (row.fields.size() != count)
            return fail(
                {.kind = Kind::FieldCount, .line = row.lineNumber, .number = int(row.fields.size()), .count = int(count)});
        const std::string text = timeText(row);
        std::optional<record::ParsedTime> time = ParseTime(text, m_format);
        if (!time)
            return fail({.kind = Kind::TimeNotInForm,
                         .line = row.lineNumber,
                         .text = Text(text),
                         .detail = m_format.description()});
        // An offset in the text takes precedence over the given zone. Without one, utcMs still
        // holds the wall clock reading and must go through the zone before it is used.
        if (!time->offsetMinutes) {
            if (!clock)
                return fail({.kind = Kind::NoOffset, .line = row.lineNumber, .text = Text(text)});
            const std::optional<std::int64_t> utc = clock->toUtc(time->utcMs);
            if (!utc)
                return fail(
                    {.kind = Kind::SkippedHour, .line = row.lineNumber, .text = Text(text), .detail = clock->name()});
            time->utcMs = *utc;
            m_out.timeZone = clock->name() + QStringLiteral(" (given)");
        }
        const std::string& value = row.fields[std::size_t(m_value)];
        // Must come before the number is parsed: "nan" would parse and then be refused as not
        // finite. The time of a gap has already been checked, so a bad time is an error even
        // there.
        if (IsMissing(value)) {
            ++m_out.gaps;
            continue;
        }
        // A copy, so that an error can quote the value as the file has it.
        number = value;
        // Only ',' is changed, so a value with '.' still reads when the mark is ','.
        if (m_out.decimal == ',')
            std::replace(number.begin(), number.end(), ',', '.');
        double reading = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), reading);
        // The whole field must be used up, so "12.5 ug" is refused rather than read as 12.5; "inf"
        // parses but is refused as not finite.
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(reading))
            return fail({.kind = Kind::NotANumber,
                         .line = row.lineNumber,
                         .text = Text(value),
                         .column = m_out.valueColumn,
                         .decimal = m_out.decimal});
        m_out.series.append(time->utcMs, reading * scale);
    }
    // Reached when each data row was a gap.
    if (m_out.series.empty())
        return fail({.kind = Kind::NoValues, .column = m_out.valueColumn});
    m_out.series.sortByTime();
    return true;
}

std::variant<ReferenceFile, ReferenceError> Reader::read() {
    // The && chain stops at the first step that fails, which has then filled m_error.
    if (load() && findSeparator() && findColumns() && findTimeFormat() && readRows())
        return std::move(m_out);
    return m_error;
}

} // namespace

std::variant<ReferenceFile, ReferenceError> ReadReferenceFile(const QString& path, const ReferenceOptions& options) {
    Reader reader(path, options);
    auto result = reader.read();
    // The path is added here once, so the steps need not set it in their errors.
    if (auto* error = std::get_if<ReferenceError>(&result))
        error->path = path;
    return result;
}

QString ReferenceErrorText(const ReferenceError& error) {
    using Kind = ReferenceError::Kind;
    const QString where = QStringLiteral("line %1: ").arg(error.line);
    QString why;
    // Without a default, a compiler can warn when a new kind has no text here.
    switch (error.kind) {
    case Kind::CannotOpen:
        why = error.text;
        break;
    case Kind::NoLines:
        why = QStringLiteral("the file holds no lines of data");
        break;
    case Kind::NoSeparator:
        why = QStringLiteral("cannot tell how the fields are separated (no tab, ';', ',' or '|' in the last line); "
                             "give --separator");
        break;
    case Kind::NoData:
        why = QStringLiteral("no data found in the first %1 lines (%2 fields separated by %3 and a number among them)")
                  .arg(error.number)
                  .arg(error.count)
                  .arg(SeparatorName(error.separator));
        break;
    case Kind::ColumnOutOfRange:
        why = QStringLiteral("--%1-column %2: the reference has columns 1 to %3")
                  .arg(error.option)
                  .arg(error.number)
                  .arg(error.count);
        break;
    case Kind::NoSuchColumn:
        // The texts go into one arg() call because chained calls would take a "%1" in the user's
        // text for a place to fill.
        why = QStringLiteral("--%1-column '%2': the reference has no such column (its columns: %3)")
                  .arg(error.option, error.text, error.detail);
        break;
    case Kind::NoColumnLine:
        why = QStringLiteral("--%1-column '%2': the reference has no column line; give the column's number")
                  .arg(error.option, error.text);
        break;
    case Kind::NoTimeColumn:
        why = QStringLiteral("no time column found; give --time-column NAME or NUMBER");
        break;
    case Kind::NoValueColumn:
        why = QStringLiteral("no %1 column found; give --value-column NAME or NUMBER").arg(QuantityName(error.quantity));
        break;
    case Kind::ValueIsTime:
        why = QStringLiteral("the value column is the time column; give --value-column");
        break;
    case Kind::UnknownTimeForm:
        why = QStringLiteral("the times of column %1 ('%2') are in no form this reader knows; give --time-format (a "
                             "pattern such as dd.MM.yyyy HH:mm:ss)")
                  .arg(error.column, error.text);
        break;
    case Kind::UnknownTimeZone:
        why = QStringLiteral("--time-zone '%1' is no UTC offset (+08:00) and no time zone this system knows "
                             "(Europe/Berlin)")
                  .arg(error.text);
        break;
    case Kind::FieldCount:
        why = where + QStringLiteral("%1 fields where the data has %2").arg(error.number).arg(error.count);
        break;
    case Kind::TimeNotInForm:
        // arg() binds before the +, so it fills the literal only, not the line prefix.
        why = where + QStringLiteral("the time '%1' is not in the file's form (%2); give --time-format")
                          .arg(error.text, error.detail);
        break;
    case Kind::NoOffset:
        why = where + QStringLiteral("the time '%1' carries no UTC offset; give --time-zone (+08:00, UTC or a zone "
                                     "such as Europe/Berlin)")
                          .arg(error.text);
        break;
    case Kind::SkippedHour:
        why = where + QStringLiteral("the time '%1' does not exist in %2 (the hour skipped when the clocks go forward)")
                          .arg(error.text, error.detail);
        break;
    case Kind::NotANumber:
        why = where + QStringLiteral("the value '%1' in column %2 is no number (decimal mark '%3')")
                          .arg(error.text, error.column, QString(QLatin1Char(error.decimal)));
        break;
    case Kind::NoValues:
        why = QStringLiteral("column %1 holds no values").arg(error.column);
        break;
    }
    return QStringLiteral("%1: %2").arg(error.path, why);
}

// "PM10 (ug/m3)" becomes "pm10ugm3" and gives Pm10; "PM100" and an empty name give Pm25.
Quantity QuantityNamed(const QString& column) {
    QString name = column.toLower();
    name.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return name.startsWith(QStringLiteral("pm10")) && !name.startsWith(QStringLiteral("pm100"))
               ? Quantity::Pm10
               : Quantity::Pm25;
}

QString ConcentrationUnitText(const ConcentrationUnitRead& unit) {
    const bool milligram = unit.unit == ConcentrationUnit::Milligram;
    switch (unit.from) {
    case ConcentrationUnitRead::From::Given:
        return milligram ? QStringLiteral("mg/m3 (given), read as ug/m3") : QStringLiteral("ug/m3 (given)");
    case ConcentrationUnitRead::From::ColumnName:
        return milligram ? QStringLiteral("mg/m3 (from the column's name), read as ug/m3")
                         : QStringLiteral("ug/m3 (from the column's name)");
    case ConcentrationUnitRead::From::Assumed:
        // Falls to the return below, which names only ug/m3, as findScale never pairs Assumed with
        // milligrams.
        break;
    }
    return QStringLiteral("ug/m3 (assumed; give --unit mg for mg/m3)");
}

} // namespace analysis
