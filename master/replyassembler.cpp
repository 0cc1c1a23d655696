#include "master/replyassembler.h"

#include <algorithm>

namespace master {

namespace {
// A flood of garbage is kept only this far; older bytes of it are dropped.
constexpr qsizetype MaxKept = 4096;
// What stays of it: more than the longest RTU frame, so a reply behind it is still found.
constexpr qsizetype KeptOfFlood = 512;
// The bytes from where the reply may begin, without copying them (judged at every arrival).
QByteArray Pending(const QByteArray& received, qsizetype from) {
    return QByteArray::fromRawData(received.constData() + from, received.size() - from);
}

} // namespace

ReplyAssembler::ReplyAssembler(const protocol::RequestFrame& request)
    : m_request(protocol::ToByteArray(request)) {}

bool ReplyAssembler::add(const QByteArray& bytes) {
    if (m_done || bytes.isEmpty()) {
        return m_done;
    }
    m_received.append(bytes);
    if (m_received.size() > MaxKept) {
        const qsizetype dropped = m_received.size() - KeptOfFlood;
        m_received.remove(0, dropped);
        m_frameStart = std::max<qsizetype>(0, m_frameStart - dropped);
        m_noiseSeen = true;
    }
    judge();
    return m_done;
}

void ReplyAssembler::judge() {
    m_judgement = record::Judge(m_request, Pending(m_received, m_frameStart), false);
    m_done = m_judgement.complete;
    m_pendingNoise = !m_done && m_judgement.result == record::Result::Noise;
}

void ReplyAssembler::silence() {
    if (!awaitsSilence()) {
        return;
    }
    m_noiseSeen = true;
    m_pendingNoise = false;
    m_frameStart = m_received.size();
    m_judgement = record::Judgement{};
}

record::Judgement ReplyAssembler::judgement() const {
    if (m_done) {
        return m_judgement;
    }
    record::Judgement last = record::Judge(m_request, Pending(m_received, m_frameStart), true);
    if (last.result == record::Result::NoReply && m_noiseSeen) {
        last.result = record::Result::Noise;
    }
    return last;
}

QByteArray ReplyAssembler::frame() const {
    const qsizetype length = m_done ? m_judgement.used : m_received.size() - m_frameStart;
    return m_received.mid(m_frameStart, length);
}

} // namespace master
