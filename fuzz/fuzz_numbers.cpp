// Fuzzes the number helpers on any text. The input is read as UTF-8 and as UTF-16 (lone surrogates
// and NULs included); each text is checked against glibc's strtod in the "C" locale as an independent
// reader. Every number met, and the first eight input bytes taken as a double, is then written back
// with NumberText and rounded by the integer conversions, each against its own reference.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <QString>

#include "fuzz/fuzzcheck.h"
#include "protocol/numbers.h"

using namespace protocol;

namespace {

QString Describe(QStringView text) {
    QByteArray units;
    for (QChar c : text) {
        units.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    }
    return QStringLiteral("text \"%1\" (UTF-16BE %2)").arg(text.toString(), fuzz::Hex(units));
}

QString Describe(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "x = %.17g (%a)", x, x);
    return QString::fromLatin1(text);
}

bool IsBlank(char16_t u) {
    return u == u' ' || u == u'\t';
}
bool IsDigit(char16_t u) {
    return u >= u'0' && u <= u'9';
}

// The reference reading: the text without blanks at either end is not empty, uses only the
// characters of a decimal number, is consumed whole by strtod and reads as a finite double.
std::optional<double> ReferenceNumber(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin].unicode())) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1].unicode())) {
        --end;
    }
    std::string ascii;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t u = text[i].unicode();
        if (!IsDigit(u) && u != u'+' && u != u'-' && u != u'.' && u != u'e' && u != u'E') {
            return std::nullopt; // also keeps out strtod's extras: hex, "inf", "nan", other blanks
        }
        ascii.push_back(static_cast<char>(u));
    }
    if (ascii.empty()) {
        return std::nullopt;
    }
    char* stop = nullptr;
    const double value = std::strtod(ascii.c_str(), &stop);
    if (stop != ascii.c_str() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Plain notation: an optional '-', integer digits without a leading zero (or a lone "0"), and
// optionally a point with fraction digits that do not end in '0'. "-0" is not plain.
bool IsPlainNumberText(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-') {
        ++i;
    }
    const qsizetype intStart = i;
    while (i < text.size() && IsDigit(text[i].unicode())) {
        ++i;
    }
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0')) {
        return false;
    }
    if (i < text.size()) {
        if (text[i] != u'.') {
            return false;
        }
        ++i;
        const qsizetype fracStart = i;
        while (i < text.size() && IsDigit(text[i].unicode())) {
            ++i;
        }
        if (i != text.size() || i == fracStart || text[i - 1] == u'0') {
            return false;
        }
    }
    return text != QStringLiteral("-0");
}

// Adds one unit in the last digit's place of a plain text ("12.39" -> "12.40", "9." -> "10.").
QString IncrementLastDigit(QString text) {
    qsizetype i = text.size() - 1;
    for (; i >= 0; --i) {
        if (text[i] == u'.') {
            continue;
        }
        if (!IsDigit(text[i].unicode())) {
            break; // the sign
        }
        if (text[i] != u'9') {
            text[i] = QChar(text[i].unicode() + 1);
            return text;
        }
        text[i] = u'0';
    }
    text.insert(i + 1, u'1');
    return text;
}

void CheckNumberText(double x) {
    const QString text = NumberText(x);
    if (!std::isfinite(x)) {
        FUZZ_CHECK(!IsNumericText(text), Describe(x) + QStringLiteral(" -> ") + text);
        return;
    }
    FUZZ_CHECK(IsPlainNumberText(text), Describe(x) + QStringLiteral(" -> \"") + text + u'"');
    const std::optional<double> back = TextToNumber(text);
    FUZZ_CHECK(back && *back == x, Describe(x) + QStringLiteral(" -> \"") + text + u'"');
    // Shortest: with one fraction digit fewer, rounded down or up, the text reads as another number.
    if (text.contains(u'.')) {
        const QString down = text.chopped(1);
        const QString up = IncrementLastDigit(down);
        FUZZ_CHECK(TextToNumber(down) != x && TextToNumber(up) != x,
                   Describe(x) + QStringLiteral(" -> \"") + text + QStringLiteral("\", yet \"") + down +
                       QStringLiteral("\" or \"") + up + QStringLiteral("\" reads back"));
    }
}

// The reference rounding: nearbyint in the default rounding mode takes halves to the even neighbour.
template <typename T> void CheckRounding(std::optional<T> result, double x, const char* type) {
    const double nearest = std::nearbyint(x);
    const bool fits = std::isfinite(x) && nearest >= static_cast<double>(std::numeric_limits<T>::min()) &&
                      nearest <= static_cast<double>(std::numeric_limits<T>::max());
    const QString detail = Describe(x) + QStringLiteral(", conversion to ") + QString::fromLatin1(type);
    FUZZ_CHECK(result.has_value() == fits, detail);
    if (result) {
        FUZZ_CHECK(static_cast<double>(*result) == nearest,
                   detail + QStringLiteral(" gave %1").arg(static_cast<qint64>(*result)));
    }
}

void CheckIntPart(double x) {
    const double r = IntPart(x);
    if (std::isnan(x)) {
        FUZZ_CHECK(std::isnan(r), Describe(x));
    } else if (std::isinf(x)) {
        FUZZ_CHECK(r == x, Describe(x));
    } else if (std::trunc(x) == x) {
        FUZZ_CHECK(r == x, Describe(x) + QStringLiteral(" gave %1").arg(r, 0, 'g', 17));
    } else {
        // |x| < 2^52 here, so r + 1 is exact.
        FUZZ_CHECK(std::trunc(r) == r && r < x && r + 1 > x,
                   Describe(x) + QStringLiteral(" gave %1").arg(r, 0, 'g', 17));
    }
}

void CheckNumber(double x) {
    CheckNumberText(x);
    CheckIntPart(x);
    CheckRounding(ToByte(x), x, "byte");
    CheckRounding(ToInt16(x), x, "int16");
    CheckRounding(ToInt32(x), x, "int32");
}

void CheckText(QStringView text) {
    const bool numeric = IsNumericText(text);
    const std::optional<double> value = TextToNumber(text);
    FUZZ_CHECK(numeric == value.has_value(), Describe(text));
    const std::optional<double> reference = ReferenceNumber(text);
    FUZZ_CHECK(numeric == reference.has_value(),
               Describe(text) +
                   (numeric ? QStringLiteral(" is numeric") : QStringLiteral(" is not numeric")));
    if (!value) {
        return;
    }
    FUZZ_CHECK(std::isfinite(*value), Describe(text));
    FUZZ_CHECK(*value == *reference && std::signbit(*value) == std::signbit(*reference),
               Describe(text) + QStringLiteral(" read as ") + Describe(*value) +
                   QStringLiteral(", strtod: ") + Describe(*reference));
    CheckNumber(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* chars = reinterpret_cast<const char*>(data);
    CheckText(QString::fromUtf8(chars, static_cast<qsizetype>(size)));

    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    CheckText(units);

    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        CheckNumber(raw);
    }
    return 0;
}
