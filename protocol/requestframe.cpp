#include "protocol/requestframe.h"

#include "protocol/crc16.h"

namespace protocol {

void CompleteFrame(RequestFrame& frame) {
    const CrcBytes crc = Crc16(frame, 5);
    frame[6] = static_cast<std::uint8_t>(crc.HiByte);
    frame[7] = crc.LoByte;
}

RequestFrame MeasurementPollFrame(std::uint8_t station, std::uint8_t function, std::uint8_t startRegister,
                                  std::uint8_t registerCount) {
    RequestFrame frame{station, function, 0x00, startRegister, 0x00, registerCount, 0, 0};
    CompleteFrame(frame);
    return frame;
}

RequestFrame ReadAddressFrame() {
    RequestFrame frame{ReadAddressStation, FunctionReadHolding, 0x00, 0x00, 0x00, 0x01, 0, 0};
    CompleteFrame(frame);
    return frame;
}

RequestFrame ChangeAddressFrame(std::uint8_t currentAddress, std::uint8_t newAddress) {
    RequestFrame frame{currentAddress,
                       FunctionWriteSingle,
                       static_cast<std::uint8_t>(AddressRegister >> 8),
                       static_cast<std::uint8_t>(AddressRegister & 0xFF),
                       0x00,
                       newAddress,
                       0,
                       0};
    CompleteFrame(frame);
    return frame;
}

QByteArray ToByteArray(const RequestFrame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

} // namespace protocol
