#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QByteArrayView>

#include "protocol/modbus.h"

namespace protocol {

// An 8-byte Modbus RTU request: address, function, register (hi, lo), count or value (hi, lo),
// CRC low-order byte, CRC high-order byte.
using RequestFrame = std::array<std::uint8_t, 8>;

// Reply bytes the receive side waits for on the two address requests (the first six of the reply).
inline constexpr std::int16_t AddressReplyThreshold = 6;

// The CRC covers bytes 0 to 5 (Crc16(frame, LastHeaderByte)).
inline constexpr std::int16_t LastHeaderByte = 5;

// Bytes 0 to 5 of the three requests; bytes 6 and 7 stay 0 until the CRC is put in.
RequestFrame MeasurementPollHeader(std::uint8_t station, std::uint8_t function, std::uint8_t startRegister,
                                   std::uint8_t registerCount);
RequestFrame ReadAddressHeader();
RequestFrame ChangeAddressHeader(std::uint8_t currentAddress, std::uint8_t newAddress);

// Puts the two CRC bytes into bytes 6 and 7: the CRC's low-order byte first, as RTU sends it.
void PutCrc(RequestFrame& frame, std::uint8_t lowOrder, std::uint8_t highOrder);
// Puts the CRC of bytes 0 to 5 into bytes 6 and 7.
void CompleteFrame(RequestFrame& frame);

// The whole requests, CRC included.
RequestFrame MeasurementPollFrame(std::uint8_t station, std::uint8_t function, std::uint8_t startRegister,
                                  std::uint8_t registerCount);
// Always FA 03 00 00 00 01 91 81: the module answers the broadcast-like address 250 with its own.
RequestFrame ReadAddressFrame();
RequestFrame ChangeAddressFrame(std::uint8_t currentAddress, std::uint8_t newAddress);

// The register (bytes 2 and 3) and the count or value (bytes 4 and 5) of an 8-byte request, each
// high byte first.
std::uint16_t RequestRegister(QByteArrayView request);
std::uint16_t RequestValue(QByteArrayView request);

// Length of a function-03 or -04 reply for count registers: address, function, byte count, data, CRC.
constexpr int MeasurementReplyLength(int registerCount) {
    return 5 + 2 * registerCount;
}

QByteArray ToByteArray(const RequestFrame& frame);

} // namespace protocol
