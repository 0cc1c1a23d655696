/*
 * Builds the three 8-byte requests in two stages: a header function fills bytes 0 to 5 and leaves
 * the CRC bytes 0, then CompleteFrame computes the CRC over those six bytes and stores it. The
 * remaining functions read words back out of a request or copy it into a QByteArray. No state is
 * kept between calls.
 */
#include "protocol/requestframe.h"

#include "protocol/crc16.h"

namespace protocol {

namespace {
std::uint16_t WordAt(QByteArrayView bytes, qsizetype at) {
    // The casts to unsigned come first because char may be signed: a low byte of 0xFA would
    // otherwise sign-extend and overwrite the high byte in the OR.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) << 8 |
                                      static_cast<std::uint8_t>(bytes[at + 1]));
}
} // namespace

RequestFrame MeasurementPollHeader(std::uint8_t station, std::uint8_t function, std::uint8_t startRegister,
                                   std::uint8_t registerCount) {
    // The high bytes of register and count are fixed at 0, so both stay within 0 to 255.
    return RequestFrame{station, function, 0x00, startRegister, 0x00, registerCount, 0, 0};
}

RequestFrame ReadAddressHeader() {
    return RequestFrame{ReadAddressStation, FunctionReadHolding, 0x00, 0x00, 0x00, 0x01, 0, 0};
}

RequestFrame ChangeAddressHeader(std::uint8_t currentAddress, std::uint8_t newAddress) {
    return RequestFrame{currentAddress,
                        FunctionWriteSingle,
                        static_cast<std::uint8_t>(AddressRegister >> 8),
                        static_cast<std::uint8_t>(AddressRegister & 0xFF),
                        0x00,
                        newAddress,
                        0,
                        0};
}

void PutCrc(RequestFrame& frame, std::uint8_t lowOrder, std::uint8_t highOrder) {
    frame[6] = lowOrder;
    frame[7] = highOrder;
}

void CompleteFrame(RequestFrame& frame) {
    // Bytes 0 to 5 must be final here; a later change to them needs another call.
    const CrcBytes crc = Crc16(frame, LastHeaderByte);
    PutCrc(frame, static_cast<std::uint8_t>(crc.HiByte), crc.LoByte);
}

RequestFrame MeasurementPollFrame(std::uint8_t station, std::uint8_t function, std::uint8_t startRegister,
                                  std::uint8_t registerCount) {
    RequestFrame frame = MeasurementPollHeader(station, function, startRegister, registerCount);
    CompleteFrame(frame);
    return frame;
}

RequestFrame ReadAddressFrame() {
    RequestFrame frame = ReadAddressHeader();
    CompleteFrame(frame);
    return frame;
}

RequestFrame ChangeAddressFrame(std::uint8_t currentAddress, std::uint8_t newAddress) {
    RequestFrame frame = ChangeAddressHeader(currentAddress, newAddress);
    CompleteFrame(frame);
    return frame;
}

std::uint16_t RequestRegister(QByteArrayView request) {
    // The view is indexed without a length check, so the request must hold at least 4 bytes here,
    // and 6 for RequestValue.
    return WordAt(request, 2);
}

std::uint16_t RequestValue(QByteArrayView request) {
    return WordAt(request, 4);
}

QByteArray ToByteArray(const RequestFrame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

} // namespace protocol
