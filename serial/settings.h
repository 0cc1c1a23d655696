#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace serial {

// A line format as the Settings text gives it: "<baud>,<parity>,<data bits>,<stop bits>".
struct LineSettings {
    qint32 baudRate = 9600;
    char parity = 'N';   // N, E, O, M or S
    int dataBits = 8;    // 5 to 8
    double stopBits = 1; // 1, 1.5 or 2
};

// nullopt for any text not of that form (blanks, lower-case parity letters and an empty text are
// all refused).
std::optional<LineSettings> ParseSettings(QStringView text);
// The Settings text of settings: "9600,E,8,1".
QString SettingsText(const LineSettings& settings);

} // namespace serial
