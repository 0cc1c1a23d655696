#pragma once

#include <cstdint>

#include <QByteArray>

namespace serial {

// The serial component's receive buffer with its receive threshold, the same for every
// implementation of SerialPort: at most ReceiveBufferSize bytes, the first ones kept when more
// arrive; a receive event is due once RThreshold bytes wait and bytes have arrived (or the threshold
// was set) since the last one.
class ReceiveBuffer {
public:
    // Takes arriving bytes; true when some were dropped and this is the first drop since there was
    // room again (the overflow to report).
    bool take(const QByteArray& bytes);
    // The waiting bytes, all of them with length 0, else at most length.
    QByteArray input(std::int16_t length);
    // Empties the buffer; no receive event is due then.
    void clear();

    // RThreshold; a threshold set now is measured against the bytes waiting now.
    void setThreshold(std::int16_t threshold);
    std::int16_t threshold() const { return m_threshold; }
    bool receiveDue() const { return m_threshold > 0 && m_armed && m_bytes.size() >= m_threshold; }
    // The receive event has gone out: the next one needs new bytes.
    void receiveDelivered() { m_armed = false; }

    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    std::int16_t m_threshold = 0;
    bool m_armed = false;            // bytes arrived (or the threshold was set) since the last receive event
    bool m_overflowReported = false; // the current overflow has been reported
};

} // namespace serial
