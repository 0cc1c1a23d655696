#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

// Reading numbers from field texts and writing them back. Independent of the machine's locale:
// the decimal point is always '.', digits are ASCII only, and there are no group separators.
namespace protocol {

// True when the whole text, blanks (space, tab) at either end ignored, is a decimal number:
// optional sign, digits with an optional point and fraction (".5" and "5." included), optional
// exponent; and the number fits a double (so "1e400" is not numeric).
bool IsNumericText(QStringView text);

// The number a numeric text reads as; nullopt when IsNumericText is false.
std::optional<double> TextToNumber(QStringView text);

// The largest integer not above x (-1.5 gives -2).
double IntPart(double x);

// x rounded to the nearest integer, halves to the even neighbour; nullopt outside the type's range.
std::optional<std::uint8_t> ToByte(double x);
std::optional<std::int16_t> ToInt16(double x);
std::optional<std::int32_t> ToInt32(double x);

// Shortest decimal text that reads back as x, in plain notation, no trailing zeros or point:
// 25 -> "25", 12.3 -> "12.3", 0 and -0 -> "0".
QString NumberText(double x);

} // namespace protocol
