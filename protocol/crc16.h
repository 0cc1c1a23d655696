#pragma once

#include <cstdint>
#include <span>

namespace protocol {

// The two CRC bytes of a frame, under the names the controller keeps them in. The names do not
// follow significance: HiByte carries the CRC's low-order byte, which goes first on the wire
// (frame byte 6), and LoByte the high-order byte (frame byte 7).
struct CrcBytes {
    std::int32_t HiByte = 0;
    std::uint8_t LoByte = 0;
};

// CRC-16/MODBUS (poly 0xA001 reflected, init 0xFFFF, no final XOR) of bytes 0..j, both included.
// j = -1 covers no byte. The caller guarantees that cmdstring holds bytes 0..j.
CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, std::int16_t j);

} // namespace protocol
