#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QByteArrayView>

// Whole RTU frames of any length: their CRC, and the replies a module sends.
namespace protocol {

// True when the frame ends in the CRC-16/MODBUS of the bytes before it (low-order byte first) and
// holds at least one byte besides the CRC. No frame is longer than 256 bytes.
bool HasValidCrc(QByteArrayView frame);

// Appends the CRC of the bytes so far, low-order byte first, as RTU puts it on the wire.
void AppendCrc(QByteArray& frame);

// The reply to a read: address, function, byte count, the registers high byte first, CRC.
QByteArray ReadReply(std::uint8_t address, std::uint8_t function, std::span<const std::uint16_t> registers);
// An exception reply: address, the function with ExceptionFlag set, the exception code, CRC.
QByteArray ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code);

} // namespace protocol
