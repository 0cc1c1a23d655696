#pragma once

#include <QByteArray>

namespace serial {

// Whether the line hears its own requests: a two-wire RS-485 adapter without automatic direction
// control gives back every byte it sends before the module's reply.
enum class EchoMode {
    Off,  // the line has no echo: every byte back is the module's
    On,   // every request comes back first
    Auto, // learnt on the first read (function 03) of each opening
};

// Takes a request's echo out of the bytes that come back, so that what remains is what a line
// without echo would give. The echo is the first bytes back after a request when they are exactly
// the request; bytes that start otherwise where an echo is due are a wrong echo (the adapter changed
// the request), and pass on as they came.
//
// Auto: a read (function 03) can never be answered by its own bytes, so the first read that gets
// bytes back tells whether the line echoes; until then nothing is taken out of other requests'
// replies (the reply of function 06 is the echo of its request).
class EchoFilter {
public:
    struct Taken {
        QByteArray passed; // the bytes for the receive buffer, in order
        QByteArray echo;   // the echo that this chunk completed, taken out
        bool wrong = false; // an echo was due and the bytes differ from the request
    };

    void setMode(EchoMode mode);
    EchoMode mode() const { return m_mode; }
    // The line's echo is taken out of every reply: On, or Auto once it has found an echo.
    bool echoes() const;
    // The port opened (maybe at another adapter after a replug): Auto learns again.
    void restart();

    // request went out; its echo is due now where the line echoes (or may, on Auto's first read).
    void sent(const QByteArray& request);
    // Bytes that came in.
    Taken take(const QByteArray& chunk);
    // The bytes held as the possible start of an echo, given up (the next request, the port
    // closing): they were the line's after all.
    QByteArray abandon();

private:
    enum class Learnt { Nothing, Echo, NoEcho };

    EchoMode m_mode = EchoMode::Off;
    Learnt m_learnt = Learnt::Nothing;
    QByteArray m_due;     // the echo still to come, whole; empty: none due
    qsizetype m_seen = 0; // bytes of m_due that have come
    bool m_probing = false; // m_due is Auto's first read: a mismatch means the line has no echo
};

} // namespace serial
