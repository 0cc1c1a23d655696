/*
 * Reads single bytes of a reply by position through one bounds-checked helper, so a short reply
 * yields nullopt or a fallback value instead of a read past the end.
 */
#include "protocol/receivedbytes.h"

#include "protocol/modbus.h"

namespace protocol {

namespace {

constexpr qsizetype ByteCountAt = 2;

std::optional<std::uint8_t> ByteAt(QByteArrayView bytes, qsizetype at) {
    if (at >= bytes.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(bytes[at]);
}

} // namespace

std::optional<std::uint8_t> AnsweringAddress(QByteArrayView bytes) {
    return ByteAt(bytes, 0);
}

std::optional<std::uint8_t> ChangedAddress(QByteArrayView bytes) {
    // Needing six bytes first means byte 5 is present whenever the echo is recognised.
    const bool standardEcho = bytes.size() >= 6 && ByteAt(bytes, 1) == FunctionWriteSingle &&
                              ByteAt(bytes, 2) == (AddressRegister >> 8) &&
                              ByteAt(bytes, 3) == (AddressRegister & 0xFF);
    return ByteAt(bytes, standardEcho ? 5 : 3);
}

int RegisterSteps::count() const {
    const std::optional<std::uint8_t> byteCount = ByteAt(m_reply, ByteCountAt);
    return byteCount ? *byteCount / 2 : 1;
}

std::uint16_t RegisterSteps::next() {
    // For 01 03 04 00 19 01 the steps give 0x0019, then 0x0119: the missing low byte stays 19.
    m_high = ByteAt(m_reply, m_at).value_or(m_high);
    m_low = ByteAt(m_reply, m_at + 1).value_or(m_low);
    m_at += 2;
    return static_cast<std::uint16_t>(m_high << 8 | m_low);
}

} // namespace protocol
