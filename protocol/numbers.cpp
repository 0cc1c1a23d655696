#include "protocol/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace protocol {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The text without the blanks at either end.
QStringView Trimmed(QStringView text) {
    const char16_t* first = text.utf16();
    const char16_t* last = first + text.size();
    while (first < last && IsBlank(*first)) {
        ++first;
    }
    while (last > first && IsBlank(last[-1])) {
        --last;
    }
    return QStringView(first, last);
}

// Checks the grammar of a trimmed text where it stands, through a pointer: every number typed
// comes here, and most texts that are no number fail at their first characters, before anything
// is copied.
// decimalExponent is a rough power of ten of the value, used to tell underflow from overflow.
bool ParseGrammar(QStringView text, long& decimalExponent) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    if (p < end && (*p == u'+' || *p == u'-')) {
        ++p;
    }
    long intDigits = 0;        // integer digits after leading zeros
    long leadingFracZeros = 0; // zeros right after the point before the first non-zero digit
    bool seenNonZero = false;
    std::size_t digits = 0;
    while (p < end && IsDigit(*p)) {
        if (*p != u'0' || seenNonZero) {
            seenNonZero = true;
            ++intDigits;
        }
        ++p;
        ++digits;
    }
    if (p < end && *p == u'.') {
        ++p;
        while (p < end && IsDigit(*p)) {
            if (!seenNonZero) {
                if (*p == u'0') {
                    ++leadingFracZeros;
                } else {
                    seenNonZero = true;
                }
            }
            ++p;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    long exponent = 0;
    if (p < end && (*p == u'e' || *p == u'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == u'+' || *p == u'-')) {
            negative = *p == u'-';
            ++p;
        }
        const char16_t* const expStart = p;
        while (p < end && IsDigit(*p)) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (*p - u'0');
            }
            ++p;
        }
        if (p == expStart) {
            return false;
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (p != end) {
        return false;
    }
    decimalExponent = (intDigits > 0 ? intDigits : -leadingFracZeros) + exponent;
    return true;
}

// A whole number of up to 15 digits is exact in a double and needs no decimal conversion: the
// texts checked on every poll (address, function, register, count) are such numbers.
std::optional<double> SmallWholeNumber(QStringView number) {
    const char16_t* p = number.utf16();
    const char16_t* const end = p + number.size();
    const bool negative = *p == u'-';
    if (*p == u'+' || *p == u'-') {
        ++p;
    }
    constexpr std::ptrdiff_t MaxDigits = 15;
    if (end - p > MaxDigits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; p < end; ++p) {
        if (!IsDigit(*p)) {
            return std::nullopt;
        }
        value = value * 10 + (*p - u'0');
    }
    const auto whole = static_cast<double>(value);
    return negative ? -whole : whole;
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
    const QStringView number = Trimmed(text);
    long decimalExponent = 0;
    if (!ParseGrammar(number, decimalExponent)) {
        return std::nullopt;
    }
    if (const std::optional<double> whole = SmallWholeNumber(number)) {
        return whole;
    }
    // from_chars reads ASCII (all that the grammar lets through) and takes no leading '+'. Only an
    // uncommonly long number needs the heap.
    const char16_t* u = number.utf16();
    std::size_t length = static_cast<std::size_t>(number.size());
    if (*u == u'+') {
        ++u;
        --length;
    }
    char local[64];
    std::string longer;
    char* ascii = local;
    if (length > sizeof local) {
        longer.resize(length);
        ascii = longer.data();
    }
    for (std::size_t i = 0; i < length; ++i) {
        ascii[i] = static_cast<char>(u[i]);
    }
    double value = 0.0;
    const char* last = ascii + length;
    const auto [ptr, ec] = std::from_chars(ascii, last, value, std::chars_format::general);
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
    // Counts are whole numbers and readings tenths. When x is the double nearest to n / 10, its
    // integer part, with a point and the tenth unless that is 0, reads back as x and no shorter text
    // does (another text of as few digits is 0.1 away, far more than the spacing of doubles here).
    constexpr double ExactTenthsLimit = 1e14;
    if (std::fabs(x) < ExactTenthsLimit) {
        const double tenths = std::round(x * 10);
        if (tenths / 10 == x) {
            const auto magnitude = static_cast<long long>(std::fabs(tenths));
            char digits[24];
            char* end = digits;
            if (x < 0) {
                *end++ = '-';
            }
            end = std::to_chars(end, digits + sizeof digits - 2, magnitude / 10).ptr;
            if (magnitude % 10 != 0) {
                *end++ = '.';
                *end++ = static_cast<char>('0' + magnitude % 10);
            }
            return QString::fromLatin1(digits, end - digits);
        }
    }
    char buffer[400];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    if (ec != std::errc()) {
        return QString::number(x, 'g', 17);
    }
    return QString::fromLatin1(buffer, ptr - buffer);
}

} // namespace protocol
