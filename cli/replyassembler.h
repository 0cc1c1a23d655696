#pragma once

#include <QByteArray>

#include "protocol/replyparser.h"
#include "protocol/requestframe.h"

namespace cli {

// How one request ended, as a master sees it.
enum class Outcome {
    Ok,            // a whole reply to the request, CRC right
    Exception,     // a whole exception reply, CRC right
    NoReply,       // nothing came before the timeout
    Short,         // the start of a reply, and no more of it before the timeout
    CrcError,      // a whole reply with a wrong CRC
    WrongAddress,  // a whole frame from another address
    WrongFunction, // a whole frame with another function
    Noise,         // only bytes that are no reply
    LineFailure,   // the port failed (device gone, write refused)
    Aborted,       // the program was asked to stop before the request ended
};

// Collects the bytes that come back after a request and finds the reply among them.
//
// The end of a reply is found by its length: as soon as the bytes form a whole frame, the frame is
// judged. Bytes before it that cannot begin a reply are noise; a silent interval (silence()) after
// such bytes ends them as a frame of their own, so a reply that follows is judged from its first
// byte. A reply in pieces keeps waiting across silences, since a line through a USB adapter or a
// busy machine can pause inside a frame. A good reply found later in the bytes (noise directly
// before it, no silence in between) still counts.
class ReplyAssembler {
public:
    explicit ReplyAssembler(const protocol::RequestFrame& request) : m_request(request) {}

    // Bytes that arrived; true once a whole frame has come (done() from then on).
    bool add(const QByteArray& bytes);
    // A silent interval of 3.5 characters after the last bytes.
    void silence();
    // Bytes wait that a silence would end as noise.
    bool awaitsSilence() const { return !m_done && m_pendingNoise; }

    bool done() const { return m_done; }
    // The outcome now: once done, the frame's; before, what the timeout would make of the bytes.
    Outcome outcome() const;
    // The judgement of the frame (done) or of the bytes since the last noise (not done).
    const protocol::Reply& reply() const { return m_reply; }
    // Every byte that came back, noise included (of a flood, only its last bytes).
    const QByteArray& received() const { return m_received; }
    // The bytes of the judged frame (done), else those since the last noise.
    QByteArray frame() const;

private:
    void judge();

    protocol::RequestFrame m_request;
    QByteArray m_received;
    qsizetype m_frameStart = 0; // where the reply may begin: after the noise ended by a silence
    protocol::Reply m_reply;
    bool m_done = false;
    bool m_pendingNoise = false;
    bool m_noiseSeen = false;
};

} // namespace cli
