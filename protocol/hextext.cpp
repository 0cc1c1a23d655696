#include "protocol/hextext.h"

namespace protocol {

namespace {
constexpr char Digits[] = "0123456789ABCDEF";

void AppendHex(QString& text, std::uint8_t bb) {
    text.append(QLatin1Char(Digits[bb >> 4]));
    text.append(QLatin1Char(Digits[bb & 0x0F]));
}
} // namespace

void AppendHexDigits(std::string& out, std::uint8_t bb) {
    out += Digits[bb >> 4];
    out += Digits[bb & 0x0F];
}

QString FormatHex(std::uint8_t bb) {
    QString text;
    text.reserve(2);
    AppendHex(text, bb);
    return text;
}

QString EchoText(std::span<const std::uint8_t> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (std::uint8_t bb : bytes) {
        AppendHex(text, bb);
        text.append(QLatin1Char(' '));
    }
    return text;
}

QString ReceiveText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size() * 3);
    for (char c : bytes) {
        text.append(QLatin1Char(' '));
        AppendHex(text, static_cast<std::uint8_t>(c));
    }
    return text;
}

} // namespace protocol
