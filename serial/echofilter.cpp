#include "serial/echofilter.h"

#include "protocol/modbus.h"

namespace serial {

void EchoFilter::setMode(EchoMode mode) {
    m_mode = mode;
    restart();
}

bool EchoFilter::echoes() const {
    return m_mode == EchoMode::On || (m_mode == EchoMode::Auto && m_learnt == Learnt::Echo);
}

void EchoFilter::restart() {
    m_learnt = Learnt::Nothing;
    m_due.clear();
    m_seen = 0;
    m_probing = false;
}

QByteArray EchoFilter::abandon() {
    const QByteArray held = m_due.first(m_seen);
    if (m_probing && m_seen > 0) {
        m_learnt = Learnt::NoEcho; // bytes that began like the request and stopped: no echo
    }
    m_due.clear();
    m_seen = 0;
    m_probing = false;
    return held;
}

void EchoFilter::sent(const QByteArray& request) {
    (void)abandon();
    if (echoes()) {
        m_due = request;
    } else if (m_mode == EchoMode::Auto && m_learnt == Learnt::Nothing && request.size() > 1 &&
               std::uint8_t(request[1]) == protocol::FunctionReadHolding) {
        m_due = request;
        m_probing = true;
    }
}

EchoFilter::Taken EchoFilter::take(const QByteArray& chunk) {
    if (m_due.isEmpty()) {
        return Taken{chunk, {}, false}; // no echo due: the chunk itself, shared, not copied
    }
    Taken taken;
    qsizetype at = 0;
    while (!m_due.isEmpty() && at < chunk.size()) {
        if (chunk[at] == m_due[m_seen]) {
            ++at;
            if (++m_seen == m_due.size()) {
                taken.echo = m_due;
                if (m_probing) {
                    m_learnt = Learnt::Echo;
                }
                m_due.clear();
                m_seen = 0;
                m_probing = false;
            }
            continue;
        }
        // Not the echo: what matched of it so far was the start of the reply after all.
        taken.passed = m_due.first(m_seen);
        if (m_probing) {
            m_learnt = Learnt::NoEcho;
        } else {
            taken.wrong = true;
        }
        m_due.clear();
        m_seen = 0;
        m_probing = false;
    }
    taken.passed += chunk.sliced(at);
    return taken;
}

} // namespace serial
