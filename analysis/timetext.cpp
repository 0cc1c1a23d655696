/*
 * Turns the time texts of instruments into milliseconds since 1970. ParseTime sends a text to the
 * reader for its format, and DetectTimeFormat finds a format by trying ParseTime on the samples. A
 * civil text without an offset comes out as its wall time read as if it were UTC, with
 * offsetMinutes empty. WallClock::toUtc takes such a value and places it in a zone; for a named
 * zone it remembers the last result, so times must be handed to it in the order they were
 * recorded.
 */
#include "analysis/timetext.h"

#include <charconv>
#include <cmath>
#include <vector>

#include <QDateTime>

#include "record/localtime.h"

namespace analysis {

namespace {

using record::ParsedTime;

// A reading position that only moves forward. peek() gives '\0' at the end, so callers can compare
// characters without testing for the end first; a take() that fails leaves the position where it
// was.
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }
    // 1 to most digits; their count in digits.
    bool number(int most, int& value, int& digits) {
        // Stops after most digits and leaves the rest to the caller: with most = 2, "0800" gives 8
        // with digits = 2, and "00" is still to be read.
        value = 0;
        digits = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9' && digits < most) {
            value = value * 10 + (text[pos++] - '0');
            ++digits;
        }
        return digits > 0;
    }
    void blanks() {
        while (peek() == ' ')
            ++pos;
    }
};

// " +08:00", "Z", " UTC", "+0800", "+08" or nothing, to the end of the text.
bool ReadOffset(Cursor& in, std::optional<int>& offset) {
    in.blanks();
    // Nothing left is a success too: offset stays empty, which tells the caller that the text
    // carries none.
    if (in.atEnd())
        return true;
    const std::string_view rest = in.text.substr(in.pos);
    if (rest == "Z" || rest == "UTC" || rest == "GMT") {
        offset = 0;
        in.pos = in.text.size();
        return true;
    }
    std::string_view sign = rest;
    // "UTC+8" is read as "+8": only the prefix is skipped, and a sign must follow.
    if (sign.substr(0, 3) == "UTC" || sign.substr(0, 3) == "GMT") {
        in.pos += 3;
    }
    const char s = in.peek();
    if (s != '+' && s != '-')
        return false;
    ++in.pos;
    int hours = 0, minutes = 0, digits = 0;
    if (!in.number(2, hours, digits))
        return false;
    if (!in.atEnd()) {
        // The colon is optional, so take()'s result does not matter; the minutes need two digits,
        // so "+08:" and "+080" are refused.
        in.take(':');
        if (!in.number(2, minutes, digits) || digits != 2)
            return false;
    }
    if (hours > 18 || minutes > 59 || !in.atEnd())
        return false;
    // The sign covers the minutes as well: "-05:30" gives -(5 * 60 + 30) = -330.
    offset = (s == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// "16:00", "16:00:05", "16:00:05.250" into ms of the day.
bool ReadTimeOfDay(Cursor& in, std::int64_t& ms) {
    int hour = 0, minute = 0, second = 0, digits = 0;
    if (!in.number(2, hour, digits) || !in.take(':') || !in.number(2, minute, digits) || digits != 2)
        return false;
    int fraction = 0;
    if (in.take(':')) {
        if (!in.number(2, second, digits) || digits != 2)
            return false;
        if (in.peek() == '.' || in.peek() == ',') {
            ++in.pos;
            // The first digit is worth 100 ms, the next 10, then 1: ".25" gives 200 + 50 = 250.
            // From the fourth digit on scale is 0, so finer digits are read but cut off, not
            // rounded.
            int scale = 100;
            const std::size_t start = in.pos;
            while (!in.atEnd() && in.peek() >= '0' && in.peek() <= '9') {
                fraction += (in.text[in.pos++] - '0') * scale;
                scale /= 10;
            }
            if (in.pos == start)
                return false;
        }
    }
    // 24:00 passes only as the exact end of the day and gives 86,400,000 ms, the next day's
    // midnight. Second 60 lets a leap second through; it counts as the first second of the next
    // minute.
    if (hour > 24 || minute > 59 || second > 60 || (hour == 24 && (minute || second || fraction)))
        return false;
    ms = ((hour * 60 + minute) * 60 + second) * 1000LL + fraction;
    return true;
}

// Reads three numbers in the order they are written, and only then lets kind say which is the
// year, the month and the day. The digit counts tell a year from a day, and the second separator
// must equal the first, so "31.12/2026" is refused.
std::optional<ParsedTime> ParseCivil(std::string_view text, TimeFormat::Kind kind) {
    Cursor in{text};
    in.blanks();
    int a = 0, b = 0, c = 0, da = 0, db = 0, dc = 0;
    if (!in.number(4, a, da))
        return std::nullopt;
    const char separator = in.peek();
    if (separator != '-' && separator != '/' && separator != '.')
        return std::nullopt;
    ++in.pos;
    if (!in.number(2, b, db) || !in.take(separator) || !in.number(4, c, dc))
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    switch (kind) {
    case TimeFormat::Kind::YearFirst:
        if (da != 4 || dc > 2)
            return std::nullopt;
        year = a, month = b, day = c;
        break;
    case TimeFormat::Kind::DayFirst:
    case TimeFormat::Kind::MonthFirst:
        if (da > 2 || (dc != 4 && dc != 2))
            return std::nullopt;
        // A year of two digits is put in this century: "31.12.26" is 2026.
        year = dc == 2 ? 2000 + c : c;
        day = kind == TimeFormat::Kind::DayFirst ? a : b;
        month = kind == TimeFormat::Kind::DayFirst ? b : a;
        break;
    default:
        return std::nullopt;
    }
    if (!record::ValidDate(year, month, day))
        return std::nullopt;
    std::int64_t ms = 0;
    // A date alone stands for its midnight. Once one of these characters is taken, a time of day
    // has to follow.
    if (in.take('T') || in.take(' ') || in.take(',')) {
        in.blanks();
        if (!ReadTimeOfDay(in, ms))
            return std::nullopt;
    }
    ParsedTime parsed;
    if (!ReadOffset(in, parsed.offsetMinutes))
        return std::nullopt;
    const std::int64_t wall = record::DaysFromCivil(year, unsigned(month), unsigned(day)) * 86'400'000 + ms;
    // 16:00 at +08:00 becomes 08:00 UTC; without an offset the wall time stays as it is.
    parsed.utcMs = wall - std::int64_t(parsed.offsetMinutes.value_or(0)) * 60'000;
    return parsed;
}

// scale is the milliseconds in one unit: 1000 for seconds, 1 for milliseconds. The number must
// fill the whole text. The upper limit comes to 1e17 ms for either unit, which keeps the rounded
// product within 64 bits. The offset is 0 rather than empty, as Unix time is already UTC.
std::optional<ParsedTime> ParseUnix(std::string_view text, std::int64_t scale) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 1e14 * 1000.0 / double(scale))
        return std::nullopt;
    return ParsedTime{static_cast<std::int64_t>(std::llround(value * double(scale))), 0};
}

std::optional<ParsedTime> ParsePattern(std::string_view text, const QString& pattern) {
    const QDateTime time = QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())), pattern);
    if (!time.isValid())
        return std::nullopt;
    // Built from the date and time fields, not from the QDateTime's own moment, which would bring
    // in this computer's time zone. The offset stays empty.
    const std::int64_t wall = (time.date().toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86'400'000LL +
                              time.time().msecsSinceStartOfDay();
    return ParsedTime{wall, std::nullopt};
}

} // namespace

QString TimeFormat::description() const {
    switch (kind) {
    case Kind::YearFirst:
        return QStringLiteral("ISO 8601, year first (2026-12-31 16:00:00)");
    case Kind::DayFirst:
        return QStringLiteral("day first (31.12.2026 16:00:00)");
    case Kind::MonthFirst:
        return QStringLiteral("month first (12/31/2026 16:00:00)");
    case Kind::UnixSeconds:
        return QStringLiteral("Unix seconds");
    case Kind::UnixMilliseconds:
        return QStringLiteral("Unix milliseconds");
    case Kind::Pattern:
        return QStringLiteral("the pattern '%1'").arg(pattern);
    }
    return {};
}

std::optional<ParsedTime> ParseTime(std::string_view text, const TimeFormat& format) {
    // A blank left after a bare date would be taken by ParseCivil as the start of a time of day,
    // and blanks after a number would make ParseUnix refuse it.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    switch (format.kind) {
    case TimeFormat::Kind::YearFirst:
        if (auto iso = record::ParseIsoTime(text))
            return iso;
        return ParseCivil(text, format.kind);
    case TimeFormat::Kind::DayFirst:
    case TimeFormat::Kind::MonthFirst:
        return ParseCivil(text, format.kind);
    case TimeFormat::Kind::UnixSeconds:
        return ParseUnix(text, 1000);
    case TimeFormat::Kind::UnixMilliseconds:
        return ParseUnix(text, 1);
    case TimeFormat::Kind::Pattern:
        return ParsePattern(text, format.pattern);
    }
    return std::nullopt;
}

std::optional<TimeFormat> DetectTimeFormat(const std::vector<std::string_view>& samples, bool& ambiguous) {
    ambiguous = false;
    // readsAll would be true for an empty list, and year-first would be reported with nothing to
    // show for it.
    if (samples.empty())
        return std::nullopt;
    const auto readsAll = [&samples](const TimeFormat& format) {
        for (const std::string_view sample : samples) {
            if (!ParseTime(sample, format))
                return false;
        }
        return true;
    };
    if (readsAll({TimeFormat::Kind::YearFirst, {}}))
        return TimeFormat{TimeFormat::Kind::YearFirst, {}};
    const bool dayFirst = readsAll({TimeFormat::Kind::DayFirst, {}});
    const bool monthFirst = readsAll({TimeFormat::Kind::MonthFirst, {}});
    if (dayFirst || monthFirst) {
        // One sample can settle it for all: "31.12.2026" has no reading as month first. If every
        // sample is like "05.04.2026", both orders fit and day first is returned with ambiguous
        // set.
        ambiguous = dayFirst && monthFirst;
        return TimeFormat{dayFirst ? TimeFormat::Kind::DayFirst : TimeFormat::Kind::MonthFirst, {}};
    }
    // Plain numbers: seconds since 1970 have 9 or 10 digits before any fraction, milliseconds 12 or 13.
    const std::string_view first = samples.front();
    // Without a point find() gives npos, and min() turns that into the whole length. The length
    // has to decide, because ParseUnix accepts 1767225600 as seconds and as milliseconds alike.
    // Only the first sample is measured; the others need only parse.
    const std::size_t digits = std::min(first.find('.'), first.size());
    if (digits >= 12 && readsAll({TimeFormat::Kind::UnixMilliseconds, {}}))
        return TimeFormat{TimeFormat::Kind::UnixMilliseconds, {}};
    if (digits >= 9 && digits <= 10 && readsAll({TimeFormat::Kind::UnixSeconds, {}}))
        return TimeFormat{TimeFormat::Kind::UnixSeconds, {}};
    return std::nullopt;
}

std::optional<TimeFormat> NamedTimeFormat(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (text == QLatin1String("iso"))
        return TimeFormat{TimeFormat::Kind::YearFirst, {}};
    if (text == QLatin1String("day-first"))
        return TimeFormat{TimeFormat::Kind::DayFirst, {}};
    if (text == QLatin1String("month-first"))
        return TimeFormat{TimeFormat::Kind::MonthFirst, {}};
    if (text == QLatin1String("unix"))
        return TimeFormat{TimeFormat::Kind::UnixSeconds, {}};
    if (text == QLatin1String("unix-ms"))
        return TimeFormat{TimeFormat::Kind::UnixMilliseconds, {}};
    // Any other text counts as a pattern and is not checked here; the names above must match
    // exactly, in lower case.
    return TimeFormat{TimeFormat::Kind::Pattern, text};
}

std::optional<WallClock> WallClock::fromName(const QString& name) {
    WallClock clock;
    clock.m_name = name;
    if (name == QLatin1String("UTC") || name == QLatin1String("Z") || name == QLatin1String("GMT")) {
        clock.m_fixedSeconds = 0;
        return clock;
    }
    const QByteArray bytes = name.toUtf8();
    Cursor in{std::string_view(bytes.constData(), std::size_t(bytes.size()))};
    std::optional<int> offset;
    // The sign is tested first because ReadOffset also accepts an empty text and names such as
    // "GMT"; a name without a leading sign goes on to QTimeZone.
    if ((in.peek() == '+' || in.peek() == '-') && ReadOffset(in, offset) && offset) {
        clock.m_fixedSeconds = *offset * 60;
        return clock;
    }
    clock.m_zone = QTimeZone(bytes);
    if (!clock.m_zone.isValid())
        return std::nullopt;
    return clock;
}

int WallClock::offsetMinutesAt(std::int64_t utcMs) const {
    if (m_fixedSeconds)
        return *m_fixedSeconds / 60;
    // Qt gives seconds; the division keeps whole minutes.
    return m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)) / 60;
}

std::optional<std::int64_t> WallClock::toUtc(std::int64_t wallMs) {
    if (m_fixedSeconds)
        return wallMs - std::int64_t(*m_fixedSeconds) * 1000;
    constexpr std::int64_t hourMs = 3'600'000;
    const std::int64_t hour = record::FloorDiv(wallMs, hourMs);
    auto found = m_offsetsByHour.find(hour);
    if (found == m_offsetsByHour.end()) {
        // A change of offset falls within half a day of few wall times; the offsets half a day
        // before and after are the two a wall time of this hour can have.
        const int before = offsetMinutesAt(wallMs - 12 * hourMs);
        const int after = offsetMinutesAt(wallMs + 12 * hourMs);
        // Bounds the memory at about eleven years of hours. Clearing costs only new lookups, since
        // each entry can be computed again.
        if (m_offsetsByHour.size() > 100'000)
            m_offsetsByHour.clear();
        found = m_offsetsByHour.emplace(hour, std::make_pair(before, after)).first;
    }
    const auto [before, after] = found->second;
    std::optional<std::int64_t> chosen;
    // In Europe/Berlin, when clocks go back from 03:00 to 02:00, 02:15 may be 00:15 UTC (+120) or
    // 01:15 UTC (+60), and both hold. The earlier is taken first; if the previous time was 00:45
    // UTC, it would run backwards, so 01:15 replaces it. When clocks go forward, neither offset
    // holds for 02:30 and nothing is chosen.
    for (const int offset : {before, after}) {
        const std::int64_t utc = wallMs - std::int64_t(offset) * 60'000;
        if (before != after && offsetMinutesAt(utc) != offset)
            continue; // this offset does not hold at that moment
        if (!chosen || (m_previousUtc && *chosen < *m_previousUtc && utc >= *m_previousUtc))
            chosen = utc;
    }
    // A wall time that does not exist leaves the previous one in place for the next call.
    if (chosen)
        m_previousUtc = chosen;
    return chosen;
}

} // namespace analysis
