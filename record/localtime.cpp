/*
 * Formats epoch milliseconds as local time. The public methods split off the second with
 * FloorDiv() and call prepare(), which refills the shared date, time and offset texts when the
 * second changes; only then may those texts be read. The methods are const but write this cache,
 * so threads sharing one object need a lock.
 */
#include "record/localtime.h"

#include <cstdio>
#include <ctime>

namespace record {

namespace {

void AppendMs(char* out, int ms) {
    out[0] = static_cast<char>('0' + ms / 100);
    out[1] = static_cast<char>('0' + ms / 10 % 10);
    out[2] = static_cast<char>('0' + ms % 10);
}

} // namespace

void LocalTimeText::prepare(std::int64_t second) const {
    if (second == m_second)
        return;
    const std::time_t t = static_cast<std::time_t>(second);
    std::tm local{};
    localtime_r(&t, &local);
    std::snprintf(m_date, sizeof m_date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    std::snprintf(m_time, sizeof m_time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    // The sign is written apart from the magnitude, as dividing a negative offset would sign both
    // parts: -210 minutes becomes "-03:30".
    std::snprintf(m_offset, sizeof m_offset, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60 % 100, magnitude % 60);
    m_second = second;
}

void LocalTimeText::appendIso(std::string& out, std::int64_t msSinceEpoch) const {
    const std::int64_t second = FloorDiv(msSinceEpoch, 1000);
    prepare(second);
    char ms[4] = {'.', 0, 0, 0};
    // Rounding down keeps this within 0 to 999 before the epoch too: -50 ms lies in second -1, at
    // 950 ms.
    AppendMs(ms + 1, static_cast<int>(msSinceEpoch - second * 1000));
    out += m_date;
    out += 'T';
    out += m_time;
    out.append(ms, 4);
    out += m_offset;
}

QString LocalTimeText::dateTimeMs(std::int64_t msSinceEpoch) const {
    const std::int64_t second = FloorDiv(msSinceEpoch, 1000);
    prepare(second);
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%s %s.", m_date, m_time);
    AppendMs(text + n, static_cast<int>(msSinceEpoch - second * 1000));
    return QString::fromLatin1(text, n + 3);
}

QString LocalTimeText::timeOfDay(std::int64_t msSinceEpoch) const {
    prepare(FloorDiv(msSinceEpoch, 1000));
    return QString::fromLatin1(m_time);
}

} // namespace record
