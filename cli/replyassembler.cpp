/*
 * Gathers the bytes of a reply in one buffer and judges them again at each arrival, with
 * m_frameStart marking where the reply may begin. add() appends and calls judge(); silence() moves
 * the start behind bytes judged to be noise. Once m_done is set, later bytes are ignored, so
 * outcome() and frame() keep their answers.
 */
#include "cli/replyassembler.h"

#include <algorithm>
#include <span>

namespace cli {

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& bytes, qsizetype from) {
    // A view, not a copy: it holds until the array changes. from must not exceed the size, or the
    // count wraps round.
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()) + from,
            static_cast<std::size_t>(bytes.size() - from)};
}

bool WholeFrame(protocol::ReplyVerdict verdict) {
    return verdict != protocol::ReplyVerdict::Short && verdict != protocol::ReplyVerdict::NotAReply;
}

bool GoodAnswer(protocol::ReplyVerdict verdict) {
    return verdict == protocol::ReplyVerdict::Complete || verdict == protocol::ReplyVerdict::Exception;
}

// Noise bytes kept in view for finding a reply behind them: more than the longest RTU frame.
constexpr qsizetype SearchWindow = 512;
// A flood of garbage is kept only this far; older bytes of it are dropped.
constexpr qsizetype MaxKept = 4096;

} // namespace

bool ReplyAssembler::add(const QByteArray& bytes) {
    if (m_done || bytes.isEmpty()) {
        return m_done;
    }
    m_received.append(bytes);
    if (m_received.size() > MaxKept) {
        // With 4000 bytes kept and 200 more, 4200 exceeds 4096: 3688 go, the last 512 stay, and a
        // start at 3700 becomes 12.
        const qsizetype dropped = m_received.size() - SearchWindow;
        m_received.remove(0, dropped);
        m_frameStart = std::max<qsizetype>(0, m_frameStart - dropped);
        m_noiseSeen = true;
    }
    judge();
    return m_done;
}

void ReplyAssembler::judge() {
    const protocol::Reply fromStart = protocol::ParseReply(m_request, Bytes(m_received, m_frameStart));
    if (GoodAnswer(fromStart.verdict)) {
        m_reply = fromStart;
        m_done = true;
        return;
    }
    // A good reply may sit behind bytes that only looked like the start of one.
    const qsizetype searchFrom = std::max(m_frameStart + 1, m_received.size() - SearchWindow);
    for (qsizetype at = searchFrom; at + protocol::ExceptionReplyLength <= m_received.size(); ++at) {
        const protocol::Reply later = protocol::ParseReply(m_request, Bytes(m_received, at));
        if (GoodAnswer(later.verdict)) {
            m_noiseSeen = true;
            m_frameStart = at;
            m_reply = later;
            m_done = true;
            return;
        }
    }
    m_reply = fromStart;
    // A bad whole frame may end the wait only after the search, since the good reply could have
    // stood behind it.
    if (WholeFrame(fromStart.verdict)) {
        m_done = true;
        return;
    }
    m_pendingNoise = fromStart.verdict == protocol::ReplyVerdict::NotAReply;
}

void ReplyAssembler::silence() {
    if (!awaitsSilence()) {
        return;
    }
    m_noiseSeen = true;
    m_pendingNoise = false;
    // The noise stays in m_received for received(); only the start moves.
    m_frameStart = m_received.size();
    m_reply = protocol::Reply{};
}

Outcome ReplyAssembler::outcome() const {
    using protocol::ReplyVerdict;
    switch (m_reply.verdict) {
    case ReplyVerdict::Complete:
        return Outcome::Ok;
    case ReplyVerdict::Exception:
        return Outcome::Exception;
    case ReplyVerdict::CrcError:
        return Outcome::CrcError;
    case ReplyVerdict::WrongAddress:
        return Outcome::WrongAddress;
    case ReplyVerdict::WrongFunction:
        return Outcome::WrongFunction;
    case ReplyVerdict::NotAReply:
        return Outcome::Noise;
    case ReplyVerdict::Short:
        break;
    }
    // With the start at the end of the buffer, nothing has come since the last noise, and
    // m_noiseSeen tells garbage from a silent line.
    if (m_frameStart < m_received.size()) {
        return Outcome::Short;
    }
    return m_noiseSeen ? Outcome::Noise : Outcome::NoReply;
}

QByteArray ReplyAssembler::frame() const {
    // Once done, the length leaves out bytes that came behind the frame.
    const qsizetype length = m_done ? m_reply.length : m_received.size() - m_frameStart;
    return m_received.mid(m_frameStart, length);
}

} // namespace cli
