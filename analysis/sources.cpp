/*
 * Writes a UTC time as text on a clock a fixed number of minutes from UTC.
 */
#include "analysis/sources.h"

#include <QDateTime>

namespace analysis {

QString TimeText(std::int64_t utcMs, int offsetMinutes, bool withOffset) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offsetMinutes * 60);
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (withOffset) {
        // The sign is written apart, so hours and minutes come from the magnitude: -210 gives 3
        // and 30, hence -03:30.
        const int magnitude = std::abs(offsetMinutes);
        text += QStringLiteral("%1%2:%3")
                    .arg(QChar(offsetMinutes < 0 ? u'-' : u'+'))
                    .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                    .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

} // namespace analysis
