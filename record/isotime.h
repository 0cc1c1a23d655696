#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace record {

// A moment read from a text: milliseconds since the epoch (UTC), and the UTC offset the text gave.
struct ParsedTime {
    std::int64_t utcMs = 0;
    std::optional<int> offsetMinutes; // none: the text named no offset (a local wall time, as UTC)
};

// Days from 1970-01-01 to the civil date (proleptic Gregorian), for any year.
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);

// Whether the civil date exists (1 <= month <= 12, the day within its month).
bool ValidDate(int year, int month, int day);

// "2026-12-31T16:00:00.050+08:00" and its kin: 'T' or a blank between date and time, seconds and
// their fraction optional, the offset as Z, +08:00, +0800 or +08, or none. Nothing else may follow.
// Without an offset, utcMs is the wall time read as if it were UTC.
std::optional<ParsedTime> ParseIsoTime(std::string_view text);

} // namespace record
