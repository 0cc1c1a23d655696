#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace sim {

// Splits the byte stream of the line into RTU frames. Every request the module knows is 8 bytes long,
// so a CRC-valid run of 8 bytes is taken as a frame at once; bytes before it are line garbage and are
// dropped, which resynchronises after noise one byte at a time. Frames of other lengths end at an
// inter-frame silence, which the caller reports with silence().
class RequestStream {
public:
    // Appends bytes from the line; returns the 8-byte frames now complete, in order.
    QList<QByteArray> feed(QByteArrayView bytes);
    // The line has been quiet for 3.5 character times: what waits is one frame if its CRC holds.
    // The waiting bytes are cleared either way.
    std::optional<QByteArray> silence();
    qsizetype pending() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    // Runs of 8 starting before this offset have already been checked and failed.
    qsizetype checked_ = 0;
};

} // namespace sim
