#include "protocol/hextext.h"

namespace protocol {

namespace {
constexpr char Digits[] = "0123456789ABCDEF";

void AppendHex(QString& text, std::uint8_t bb) {
    text.append(QLatin1Char(Digits[bb >> 4]));
    text.append(QLatin1Char(Digits[bb & 0x0F]));
}

enum class Blank { Before, After };

// Each byte as two digits with one blank beside it. Every request and reply is shown this way, so
// the text is written into its place at once rather than appended a character at a time.
QString SpacedHex(std::span<const std::uint8_t> bytes, Blank blank) {
    QString text(static_cast<qsizetype>(bytes.size() * 3), Qt::Uninitialized);
    QChar* out = text.data();
    for (const std::uint8_t bb : bytes) {
        if (blank == Blank::Before) {
            *out++ = u' ';
        }
        *out++ = QLatin1Char(Digits[bb >> 4]);
        *out++ = QLatin1Char(Digits[bb & 0x0F]);
        if (blank == Blank::After) {
            *out++ = u' ';
        }
    }
    return text;
}
} // namespace

void AppendHexDigits(std::string& out, std::uint8_t bb) {
    out += Digits[bb >> 4];
    out += Digits[bb & 0x0F];
}

void AppendHexWithBlanks(std::string& out, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    // Two lines of the record a poll carry these: they are written in place, not a character at a time.
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * 3 - 1);
    char* digits = out.data() + start;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            *digits++ = ' ';
        }
        *digits++ = Digits[bytes[i] >> 4];
        *digits++ = Digits[bytes[i] & 0x0F];
    }
}

QString FormatHex(std::uint8_t bb) {
    QString text;
    text.reserve(2);
    AppendHex(text, bb);
    return text;
}

QString EchoText(std::span<const std::uint8_t> bytes) {
    return SpacedHex(bytes, Blank::After);
}

QString ReceiveText(const QByteArray& bytes) {
    return SpacedHex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size())),
                     Blank::Before);
}

} // namespace protocol
