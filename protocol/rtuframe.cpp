/*
 * Builds reply frames and checks frames on one shared CRC step. Both reply builders fill in their
 * bytes first and call AppendCrc last, because the CRC covers whatever the array holds at that
 * moment.
 */
#include "protocol/rtuframe.h"

#include "protocol/crc16.h"
#include "protocol/modbus.h"
#include "protocol/requestframe.h"

namespace protocol {

namespace {

CrcBytes CrcOf(QByteArrayView bytes, qsizetype length) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(length));
    // Crc16 takes the index of the last byte, not a count: 6 bytes are passed as 5. The index is
    // 16 bits wide, so a longer array would be cut by the cast.
    return Crc16(data, static_cast<std::int16_t>(length - 1));
}

} // namespace

bool HasValidCrc(QByteArrayView frame) {
    // The bound also keeps the length inside Crc16's 16-bit index.
    if (frame.size() < 3 || frame.size() > MaxFrameLength) {
        return false;
    }
    const qsizetype body = frame.size() - 2;
    const CrcBytes crc = CrcOf(frame, body);
    // HiByte is the first of the two on the wire, the same order AppendCrc writes. In an 8-byte
    // frame the CRC covers bytes 0 to 5 and is compared with bytes 6 and 7.
    return static_cast<std::uint8_t>(frame[body]) == crc.HiByte &&
           static_cast<std::uint8_t>(frame[body + 1]) == crc.LoByte;
}

void AppendCrc(QByteArray& frame) {
    const CrcBytes crc = CrcOf(frame, frame.size());
    frame.append(static_cast<char>(crc.HiByte));
    frame.append(static_cast<char>(crc.LoByte));
}

QByteArray ReadReply(std::uint8_t address, std::uint8_t function, std::span<const std::uint16_t> registers) {
    QByteArray reply;
    reply.reserve(MeasurementReplyLength(static_cast<int>(registers.size())));
    reply.append(static_cast<char>(address));
    reply.append(static_cast<char>(function));
    // The count is a single byte, so at most 127 registers (254) fit; two registers give 4.
    reply.append(static_cast<char>(2 * registers.size()));
    for (const std::uint16_t value : registers) {
        reply.append(static_cast<char>(value >> 8));
        reply.append(static_cast<char>(value & 0xFF));
    }
    AppendCrc(reply);
    return reply;
}

QByteArray ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
    QByteArray reply;
    reply.append(static_cast<char>(address));
    reply.append(static_cast<char>(function | ExceptionFlag));
    reply.append(static_cast<char>(code));
    AppendCrc(reply);
    return reply;
}

} // namespace protocol
