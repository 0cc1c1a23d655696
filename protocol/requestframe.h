#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>

namespace protocol {

// An 8-byte Modbus RTU request: address, function, register (hi, lo), count or value (hi, lo),
// CRC low-order byte, CRC high-order byte.
using RequestFrame = std::array<std::uint8_t, 8>;

inline constexpr std::uint8_t ReadAddressStation = 0xFA;
inline constexpr std::uint8_t FunctionReadHolding = 0x03;
inline constexpr std::uint8_t FunctionReadInput = 0x04;
inline constexpr std::uint8_t FunctionWriteSingle = 0x06;
inline constexpr std::uint16_t AddressRegister = 0x0B00;
// Reply bytes the receive side waits for on the two address requests (the first six of the reply).
inline constexpr std::int16_t AddressReplyThreshold = 6;

// Writes the CRC of bytes 0..5 into bytes 6 and 7, low-order byte first.
void CompleteFrame(RequestFrame& frame);

RequestFrame MeasurementPollFrame(std::uint8_t station, std::uint8_t function, std::uint8_t startRegister,
                                  std::uint8_t registerCount);
// Always FA 03 00 00 00 01 91 81: the module answers the broadcast-like address 250 with its own.
RequestFrame ReadAddressFrame();
RequestFrame ChangeAddressFrame(std::uint8_t currentAddress, std::uint8_t newAddress);

// Length of a function-03 reply for count registers: address, function, byte count, data, CRC.
constexpr std::int16_t MeasurementReplyLength(std::uint8_t registerCount) {
    return static_cast<std::int16_t>(5 + 2 * registerCount);
}

QByteArray ToByteArray(const RequestFrame& frame);

} // namespace protocol
