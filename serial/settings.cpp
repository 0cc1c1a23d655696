/*
 * Converts between the comma-separated line format text and LineSettings, checking each part
 * before using it, so that values come back only when all four parts are valid.
 */
#include "serial/settings.h"

#include <QList>

namespace serial {

std::optional<LineSettings> ParseSettings(QStringView text) {
    // split keeps empty parts, so "9600,,8,1" still counts four and is refused at the parity
    // check.
    const QList<QStringView> parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    const auto allDigits = [](QStringView s) {
        // Nine digits reach at most 999999999, which fits qint32, so toInt below cannot overflow.
        if (s.isEmpty() || s.size() > 9) {
            return false;
        }
        for (QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        return true;
    };
    LineSettings result;
    if (!allDigits(parts[0])) {
        return std::nullopt;
    }
    result.baudRate = parts[0].toInt();
    // "0" and "000" pass the digit check and are refused here.
    if (result.baudRate <= 0) {
        return std::nullopt;
    }
    if (parts[1].size() != 1 || !QStringLiteral("NEOMS").contains(parts[1][0])) {
        return std::nullopt;
    }
    result.parity = static_cast<char>(parts[1][0].unicode());
    if (parts[2].size() != 1 || parts[2][0] < QLatin1Char('5') || parts[2][0] > QLatin1Char('8')) {
        return std::nullopt;
    }
    result.dataBits = parts[2][0].unicode() - '0';
    if (parts[3] == QLatin1String("1")) {
        result.stopBits = 1;
    } else if (parts[3] == QLatin1String("1.5")) {
        result.stopBits = 1.5;
    } else if (parts[3] == QLatin1String("2")) {
        result.stopBits = 2;
    } else {
        return std::nullopt;
    }
    return result;
}

QString SettingsText(const LineSettings& settings) {
    // The stop bits print without trailing zeros, as 1, 1.5 or 2, the spellings ParseSettings
    // accepts; a baud rate read from "09600" comes back as "9600".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baudRate)
        .arg(QLatin1Char(settings.parity))
        .arg(settings.dataBits)
        .arg(settings.stopBits);
}

} // namespace serial
