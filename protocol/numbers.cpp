#include "protocol/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace protocol {

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the grammar and copies the number (without a leading '+') into ascii.
// decimalExponent is a rough power of ten of the value, used to tell underflow from overflow.
bool ParseGrammar(QStringView text, std::string& ascii, long& decimalExponent) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    ascii.clear();
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t u = text[i].unicode();
        if (u > 0x7F) {
            return false;
        }
        ascii.push_back(static_cast<char>(u));
    }

    std::size_t pos = 0;
    if (pos < ascii.size() && (ascii[pos] == '+' || ascii[pos] == '-')) {
        ++pos;
    }
    long intDigits = 0;        // integer digits after leading zeros
    long leadingFracZeros = 0; // zeros right after the point before the first non-zero digit
    bool seenNonZero = false;
    std::size_t digits = 0;
    while (pos < ascii.size() && IsDigit(ascii[pos])) {
        if (ascii[pos] != '0' || seenNonZero) {
            seenNonZero = true;
            ++intDigits;
        }
        ++pos;
        ++digits;
    }
    if (pos < ascii.size() && ascii[pos] == '.') {
        ++pos;
        while (pos < ascii.size() && IsDigit(ascii[pos])) {
            if (!seenNonZero) {
                if (ascii[pos] == '0') {
                    ++leadingFracZeros;
                } else {
                    seenNonZero = true;
                }
            }
            ++pos;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    long exponent = 0;
    if (pos < ascii.size() && (ascii[pos] == 'e' || ascii[pos] == 'E')) {
        ++pos;
        bool negative = false;
        if (pos < ascii.size() && (ascii[pos] == '+' || ascii[pos] == '-')) {
            negative = ascii[pos] == '-';
            ++pos;
        }
        const std::size_t expStart = pos;
        while (pos < ascii.size() && IsDigit(ascii[pos])) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (ascii[pos] - '0');
            }
            ++pos;
        }
        if (pos == expStart) {
            return false;
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (pos != ascii.size()) {
        return false;
    }
    if (!ascii.empty() && ascii[0] == '+') {
        ascii.erase(0, 1);
    }
    decimalExponent = (intDigits > 0 ? intDigits : -leadingFracZeros) + exponent;
    return true;
}

template <typename T> std::optional<T> RoundToRange(double x) {
    if (!std::isfinite(x)) {
        return std::nullopt;
    }
    // Banker's rounding independent of the current floating-point rounding mode.
    double rounded = std::floor(x);
    const double diff = x - rounded;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(rounded);
}

} // namespace

std::optional<double> TextToNumber(QStringView text) {
    std::string ascii;
    long decimalExponent = 0;
    if (!ParseGrammar(text, ascii, decimalExponent)) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (decimalExponent < 0) {
            return ascii[0] == '-' ? -0.0 : 0.0; // too small to tell from zero
        }
        return std::nullopt; // too large for a double
    }
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool IsNumericText(QStringView text) {
    return TextToNumber(text).has_value();
}

double IntPart(double x) {
    return std::floor(x);
}

std::optional<std::uint8_t> ToByte(double x) {
    return RoundToRange<std::uint8_t>(x);
}
std::optional<std::int16_t> ToInt16(double x) {
    return RoundToRange<std::int16_t>(x);
}
std::optional<std::int32_t> ToInt32(double x) {
    return RoundToRange<std::int32_t>(x);
}

QString NumberText(double x) {
    if (x == 0.0) {
        return QStringLiteral("0");
    }
    if (std::isnan(x)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(x)) {
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    char buffer[400];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    if (ec != std::errc()) {
        return QString::number(x, 'g', 17);
    }
    return QString::fromLatin1(buffer, ptr - buffer);
}

} // namespace protocol
