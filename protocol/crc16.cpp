#include "protocol/crc16.h"

namespace protocol {

CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, std::int16_t j) {
    std::uint16_t crc = 0xFFFF;
    for (std::int32_t i = 0; i <= j && i < static_cast<std::int32_t>(cmdstring.size()); ++i) {
        crc ^= cmdstring[static_cast<std::size_t>(i)];
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1U) != 0;
            crc = static_cast<std::uint16_t>(crc >> 1);
            if (carry) {
                crc ^= 0xA001;
            }
        }
    }
    return CrcBytes{static_cast<std::int32_t>(crc & 0xFFU), static_cast<std::uint8_t>(crc >> 8)};
}

} // namespace protocol
