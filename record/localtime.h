#pragma once

#include <cstdint>
#include <string>

#include <QString>

namespace record {

// a / b rounded down (towards minus infinity, where C++ rounds towards zero): the second of a time
// before the epoch, or of an exchange sent before the record's start.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Local times as the record writes and shows them, from milliseconds since the epoch. The local date
// and time of a second is worked out once (with localtime_r, which does not look at the system's time
// zone file each time as QDateTime's local time does) and reused for the milliseconds within it.
class LocalTimeText {
public:
    // "2026-12-31T16:00:00.050+08:00" appended to out.
    void appendIso(std::string& out, std::int64_t msSinceEpoch) const;
    // "2026-12-31 16:00:00.050"
    QString dateTimeMs(std::int64_t msSinceEpoch) const;
    // "16:00:00"
    QString timeOfDay(std::int64_t msSinceEpoch) const;

private:
    void prepare(std::int64_t second) const;

    mutable std::int64_t m_second = INT64_MIN;
    mutable char m_date[40] = {};   // "2026-12-31"
    mutable char m_time[40] = {};   // "16:00:00"
    mutable char m_offset[16] = {}; // "+08:00"
};

} // namespace record
