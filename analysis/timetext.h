#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include <QString>
#include <QTimeZone>

#include "record/isotime.h"

namespace analysis {

// How an instrument writes its times.
struct TimeFormat {
    enum class Kind {
        YearFirst,  // 2026-12-31T16:00:00+08:00, 2026-12-31 16:00, 2026/12/31 16:00:00
        DayFirst,   // 31.12.2026 16:00:00, 31/12/2026 16:00
        MonthFirst, // 12/31/2026 16:00:00
        UnixSeconds,
        UnixMilliseconds,
        Pattern, // a Qt date-time pattern given by the user ("dd/MM/yyyy HH:mm:ss")
    };
    Kind kind = Kind::YearFirst;
    QString pattern;
    // "ISO 8601 (year first)", "day first (31.12.2026 16:00)", ...
    QString description() const;
};

// Parses one time text in the format; the offset stays empty when the text carries none.
std::optional<record::ParsedTime> ParseTime(std::string_view text, const TimeFormat& format);

// The format of sample times: the first of year-first, day-first, Unix seconds or milliseconds
// that reads every sample; day-first and month-first are told apart by a day above 12 (day-first
// when none shows). ambiguous is set when that choice could not be made from the samples.
std::optional<TimeFormat> DetectTimeFormat(const std::vector<std::string_view>& samples, bool& ambiguous);

// A format named on the command line: "iso", "day-first", "month-first", "unix", "unix-ms", or a Qt
// pattern such as "dd.MM.yyyy HH:mm:ss". nullopt for an empty text.
std::optional<TimeFormat> NamedTimeFormat(const QString& text);

// Local wall times without an offset placed in a time zone: a fixed offset (+08:00, -0500, UTC, Z)
// or a zone by name (Europe/Berlin), with its daylight-saving changes. A wall time that occurs twice
// (the hour after a change back) is taken at the offset that keeps the times in order.
class WallClock {
public:
    // nullopt when the name is no offset and no zone this system knows.
    static std::optional<WallClock> fromName(const QString& name);
    // The UTC time of the wall time (as ms read as UTC); nullopt when the wall time does not exist
    // in the zone (the hour skipped by a change forward).
    std::optional<std::int64_t> toUtc(std::int64_t wallMs);
    int offsetMinutesAt(std::int64_t utcMs) const;
    const QString& name() const { return m_name; }

private:
    QString m_name;
    std::optional<int> m_fixedSeconds;
    QTimeZone m_zone;
    std::optional<std::int64_t> m_previousUtc;
    std::map<std::int64_t, std::pair<int, int>> m_offsetsByHour; // the zone's offsets around a wall hour
};

} // namespace analysis
