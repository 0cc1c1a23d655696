#include "protocol/hextext.h"

namespace protocol {

namespace {
constexpr char Digits[] = "0123456789ABCDEF";

enum class Blank { Before, After, Between };

constexpr std::size_t TextLength(std::size_t bytes, Blank blank) {
    return blank == Blank::Between ? (bytes == 0 ? 0 : bytes * 3 - 1) : bytes * 3;
}

// Each byte as two upper-case digits, with the blanks where the form puts them, written at `out`,
// which has room for TextLength. Every request and reply is shown and recorded this way, so the
// text is written into its place at once rather than appended a character at a time.
template <typename Char> void WriteHex(Char* out, std::span<const std::uint8_t> bytes, Blank blank) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (blank == Blank::Before || (blank == Blank::Between && i > 0)) {
            *out++ = Char(u' ');
        }
        *out++ = Char(char16_t(Digits[bytes[i] >> 4]));
        *out++ = Char(char16_t(Digits[bytes[i] & 0x0F]));
        if (blank == Blank::After) {
            *out++ = Char(u' ');
        }
    }
}

QString HexText(std::span<const std::uint8_t> bytes, Blank blank) {
    QString text(static_cast<qsizetype>(TextLength(bytes.size(), blank)), Qt::Uninitialized);
    WriteHex(text.data(), bytes, blank);
    return text;
}

void AppendHexText(std::string& out, std::span<const std::uint8_t> bytes, Blank blank) {
    const std::size_t start = out.size();
    out.resize(start + TextLength(bytes.size(), blank));
    WriteHex(out.data() + start, bytes, blank);
}
} // namespace

void AppendHexDigits(std::string& out, std::uint8_t bb) {
    AppendHexText(out, std::span(&bb, 1), Blank::Between);
}

void AppendHexWithBlanks(std::string& out, std::span<const std::uint8_t> bytes) {
    AppendHexText(out, bytes, Blank::Between);
}

QString FormatHex(std::uint8_t bb) {
    return HexText(std::span(&bb, 1), Blank::Between);
}

QString EchoText(std::span<const std::uint8_t> bytes) {
    return HexText(bytes, Blank::After);
}

QString ReceiveText(const QByteArray& bytes) {
    return HexText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size())),
                   Blank::Before);
}

} // namespace protocol
