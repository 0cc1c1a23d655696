/*
 * Cuts request frames out of a byte stream by sliding an 8-byte window over the buffer until a CRC
 * fits. Both methods share the buffer and checked_, which lets feed() resume where the last call
 * stopped; silence() resets both.
 */
#include "sim/requeststream.h"

#include <algorithm>

#include "protocol/modbus.h"
#include "protocol/rtuframe.h"

namespace sim {

using protocol::HasValidCrc;
using protocol::MaxFrameLength;
using protocol::MinFrameLength;
using protocol::RequestLength;

QList<QByteArray> RequestStream::feed(QByteArrayView bytes) {
    buffer_.append(bytes);
    QList<QByteArray> frames;
    qsizetype at = checked_;
    while (at + RequestLength <= buffer_.size()) {
        if (HasValidCrc(QByteArrayView(buffer_).sliced(at, RequestLength))) {
            frames.append(buffer_.sliced(at, RequestLength));
            buffer_.remove(0, at + RequestLength);
            at = 0;
        } else {
            ++at;
        }
    }
    checked_ = at;
    // No frame is longer than 256 bytes, so older bytes can never belong to one.
    if (buffer_.size() > MaxFrameLength) {
        // With 300 bytes and no match, checked_ is 293; dropping the 44 oldest moves it to 249,
        // still the same byte.
        const qsizetype excess = buffer_.size() - MaxFrameLength;
        buffer_.remove(0, excess);
        checked_ = std::max<qsizetype>(0, checked_ - excess);
    }
    return frames;
}

std::optional<QByteArray> RequestStream::silence() {
    std::optional<QByteArray> frame;
    if (buffer_.size() >= MinFrameLength && HasValidCrc(buffer_)) {
        frame = buffer_;
    }
    buffer_.clear();
    checked_ = 0;
    return frame;
}

} // namespace sim
