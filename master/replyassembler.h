#pragma once

#include <QByteArray>

#include "protocol/requestframe.h"
#include "record/exchange.h"

namespace master {

// Collects the bytes that come back after a request and tells when the reply is complete, judged
// as the record judges it (record::Judge).
//
// The end of a reply is found by its length: as soon as the bytes form a whole frame, it is judged.
// Bytes that cannot begin a reply are noise; a silent interval (silence()) after them ends them as a
// frame of their own, so a reply that follows is judged from its first byte. A reply in pieces keeps
// waiting across silences, since a line through a USB adapter or a busy machine can pause inside a
// frame.
class ReplyAssembler {
public:
    explicit ReplyAssembler(const protocol::RequestFrame& request);

    // Bytes that arrived; true once a whole frame has come (done() from then on).
    bool add(const QByteArray& bytes);
    // A silent interval of 3.5 characters after the last bytes.
    void silence();
    // Bytes wait that a silence would end as noise.
    bool awaitsSilence() const { return !m_done && m_pendingNoise; }

    bool done() const { return m_done; }
    // Once done, the frame's verdict; before, what the bytes come to if no more arrive.
    record::Judgement judgement() const;
    // Every byte that came back, noise included (of a flood, only its last bytes).
    const QByteArray& received() const { return m_received; }
    // The bytes judged: the frame once done, else those since the noise a silence ended.
    QByteArray frame() const;

private:
    void judge();

    QByteArray m_request;
    QByteArray m_received;
    qsizetype m_frameStart = 0; // where the reply may begin: after the noise a silence ended
    record::Judgement m_judgement;
    bool m_done = false;
    bool m_pendingNoise = false;
    bool m_noiseSeen = false;
};

} // namespace master
