#include "protocol/crc16.h"

#include <array>

namespace protocol {

namespace {

// The CRC of each byte value, one step of eight bits at once: the reflected polynomial 0xA001, as
// the bitwise loop would shift it in. A record window fed a day of exchanges computes this for every
// request and reply, so the table pays.
constexpr std::array<std::uint16_t, 256> ByteSteps = [] {
    std::array<std::uint16_t, 256> steps{};
    for (unsigned value = 0; value < steps.size(); ++value) {
        std::uint16_t crc = static_cast<std::uint16_t>(value);
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1U) != 0;
            crc = static_cast<std::uint16_t>(crc >> 1);
            if (carry) {
                crc ^= 0xA001;
            }
        }
        steps[value] = crc;
    }
    return steps;
}();

} // namespace

CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, std::int16_t j) {
    std::uint16_t crc = 0xFFFF;
    for (std::int32_t i = 0; i <= j && i < static_cast<std::int32_t>(cmdstring.size()); ++i) {
        const auto index = static_cast<std::uint8_t>(crc ^ cmdstring[static_cast<std::size_t>(i)]);
        crc = static_cast<std::uint16_t>((crc >> 8) ^ ByteSteps[index]);
    }
    return CrcBytes{static_cast<std::int32_t>(crc & 0xFFU), static_cast<std::uint8_t>(crc >> 8)};
}

} // namespace protocol
