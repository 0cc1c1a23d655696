#pragma once

#include <cstdint>
#include <initializer_list>

#include <QByteArray>
#include <QByteArrayView>

namespace testsupport {

// CRC-16/MODBUS worked bit by bit (reflected polynomial 0xA001, initial value 0xFFFF), independent
// of the program's table code, so expected frames in tests and fuzzers are not computed by the code
// they check.
inline std::uint16_t ReferenceCrc(QByteArrayView bytes) {
    std::uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

// The bytes with their reference CRC appended, the low-order byte first, as on the wire.
inline QByteArray WithReferenceCrc(QByteArray bytes) {
    const std::uint16_t crc = ReferenceCrc(bytes);
    bytes.append(static_cast<char>(crc & 0xFF));
    bytes.append(static_cast<char>(crc >> 8));
    return bytes;
}

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) {
        bytes.append(static_cast<char>(v));
    }
    return bytes;
}

// The reply of a module at `address` to a read of its two measurement registers, values in tenths.
inline QByteArray MeasurementReply(int address, int pm25Tenths, int pm10Tenths) {
    return WithReferenceCrc(
        Bytes({address, 0x03, 0x04, pm25Tenths >> 8, pm25Tenths & 0xFF, pm10Tenths >> 8, pm10Tenths & 0xFF}));
}

} // namespace testsupport
