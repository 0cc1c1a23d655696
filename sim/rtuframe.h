#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sim {

// True when the frame ends in the CRC-16/MODBUS of the bytes before it (low-order byte first) and
// holds at least one byte besides the CRC.
bool HasValidCrc(QByteArrayView frame);

// Appends the CRC of the bytes so far, low-order byte first, as RTU puts it on the wire.
void AppendCrc(QByteArray& frame);

} // namespace sim
