#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <QByteArray>
#include <QString>

namespace protocol {

// Two upper-case hex digits, high nibble first: 0x0F -> "0F", 0xA0 -> "A0".
QString FormatHex(std::uint8_t bb);
// The same two digits appended to a byte text (the record file is written as one).
void AppendHexDigits(std::string& out, std::uint8_t bb);
// Each byte's two digits with one blank between bytes ("01 03 04"), appended to a byte text.
void AppendHexWithBlanks(std::string& out, std::span<const std::uint8_t> bytes);

// Echo text of a request: each byte followed by one space ("01 03 " for 01 03).
QString EchoText(std::span<const std::uint8_t> bytes);
// Receive text of one receive event: one space before each byte (" 01 03" for 01 03).
QString ReceiveText(const QByteArray& bytes);

} // namespace protocol
