/*
 * Checks and appends the two CRC bytes that end an RTU frame, both through CrcOf(), so that a
 * frame completed by one passes the other within the size limits.
 */
#include "sim/rtuframe.h"

#include <span>

#include "protocol/crc16.h"

namespace sim {

namespace {

protocol::CrcBytes CrcOf(QByteArrayView bytes, qsizetype length) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(length));
    return protocol::Crc16(data, static_cast<std::int16_t>(length - 1));
}

} // namespace

bool HasValidCrc(QByteArrayView frame) {
    // Frames never exceed 256 bytes; the bound also keeps the length inside Crc16's 16-bit index.
    if (frame.size() < 3 || frame.size() > 256) {
        return false;
    }
    // In an 8-byte frame the body is 6 bytes, and the CRC sits at offsets 6 and 7, HiByte first.
    const qsizetype body = frame.size() - 2;
    const protocol::CrcBytes crc = CrcOf(frame, body);
    return static_cast<std::uint8_t>(frame[body]) == crc.HiByte &&
           static_cast<std::uint8_t>(frame[body + 1]) == crc.LoByte;
}

void AppendCrc(QByteArray& frame) {
    const protocol::CrcBytes crc = CrcOf(frame, frame.size());
    frame.append(static_cast<char>(crc.HiByte));
    frame.append(static_cast<char>(crc.LoByte));
}

} // namespace sim
