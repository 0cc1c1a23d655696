/*
 * Keeps the oldest received bytes up to a fixed size, with one flag that arms the next receive
 * event and another that limits overflow reports to one until input or clear makes room.
 */
#include "serial/receivebuffer.h"

#include <algorithm>

#include "serial/propertyvalues.h"

namespace serial {

bool ReceiveBuffer::take(const QByteArray& bytes) {
    const qsizetype room = ReceiveBufferSize - m_bytes.size();
    if (room > 0 && !bytes.isEmpty()) {
        m_bytes.append(bytes.first(std::min(room, bytes.size())));
        m_armed = true;
    }
    // room was measured before the append, so with 10 free and 12 arriving, 2 have been dropped
    // here.
    if (bytes.size() > room && !m_overflowReported) {
        m_overflowReported = true;
        return true;
    }
    return false;
}

QByteArray ReceiveBuffer::input(std::int16_t length) {
    QByteArray taken;
    if (length <= 0 || length >= m_bytes.size()) {
        taken.swap(m_bytes);
    } else {
        taken = m_bytes.first(length);
        m_bytes.remove(0, length);
    }
    if (!taken.isEmpty()) {
        m_overflowReported = false; // there is room again: the next overflow is a new one
    }
    return taken;
}

void ReceiveBuffer::clear() {
    m_bytes.clear();
    m_armed = false;
    m_overflowReported = false;
}

void ReceiveBuffer::setThreshold(std::int16_t threshold) {
    m_threshold = threshold;
    // Arming here lets bytes already waiting make an event due without a new arrival.
    m_armed = threshold > 0;
}

} // namespace serial
