/*
 * Sends one request at a time over the serial port and blocks the caller until there is a result,
 * while Qt's events keep running in a nested QEventLoop. transact repeats attempt, which publishes
 * its local assembler and transaction through m_assembler and m_current; port events, the deadline
 * and abort then end the wait through finish. Both pointers are null outside an attempt, which is
 * how the handlers tell a live exchange from a stray event.
 */
#include "cli/master.h"

#include <QEventLoop>

#include "protocol/linetiming.h"

namespace cli {

namespace {

// Rounds up so that a timer does not fire before its time: 1500 us gives 2 ms. A moment already
// past comes in negative and becomes 0.
std::chrono::milliseconds CeilMs(std::chrono::microseconds time) {
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(time, std::chrono::microseconds(0)));
}

} // namespace

Master::Master(serial::SerialPort& port, int baud, QObject* parent)
    : QObject(parent), m_port(port), m_baud(baud) {
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { finish(m_assembler ? m_assembler->outcome() : Outcome::NoReply); });
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (m_assembler) {
            m_assembler->silence();
        }
    });
    connect(&m_port, &serial::SerialPort::OnComm, this, &Master::received);
}

Master::~Master() = default;

Transaction Master::transact(const protocol::RequestFrame& request, std::chrono::microseconds timeout) {
    Transaction result;
    // m_retries counts the extra sendings: with 2, the third is the last because 3 > 2.
    for (int sending = 1;; ++sending) {
        result = attempt(request, timeout);
        result.attempt = sending;
        if (result.outcome != Outcome::Aborted && m_observer) {
            m_observer(result);
        }
        const bool final = result.answered() || result.outcome == Outcome::LineFailure ||
                           result.outcome == Outcome::Aborted || sending > m_retries;
        if (final) {
            return result;
        }
    }
}

Transaction Master::attempt(const protocol::RequestFrame& request, std::chrono::microseconds timeout) {
    Transaction transaction;
    transaction.request = request;
    if (m_aborted) {
        transaction.outcome = Outcome::Aborted;
        return transaction;
    }
    ReplyAssembler assembler(request);
    // What is still waiting belongs to an earlier request: a late reply must not pass for this one.
    serial::Status prepared = m_port.setInBufferCount(0);
    if (prepared) {
        prepared = m_port.setRThreshold(1);
    }
    if (prepared) {
        prepared = m_port.Output(protocol::ToByteArray(request));
    }
    transaction.sentAt = Clock::now();
    transaction.endedAt = transaction.sentAt;
    if (!prepared) {
        transaction.outcome = Outcome::LineFailure;
        transaction.failure = prepared.reason();
        return transaction;
    }
    transaction.outcome = Outcome::NoReply;

    m_assembler = &assembler;
    m_current = &transaction;
    // The request's own 8 characters get their time on the wire first, so timeout measures only
    // the wait after them.
    const Clock::time_point deadline = transaction.sentAt + protocol::WireTime(8, m_baud) + timeout;
    m_deadline.start(CeilMs(std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now())));
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    // The pointers are cleared before the locals they point at go out of scope; a later event
    // finds m_current null and does nothing.
    m_loop = nullptr;
    m_deadline.stop();
    m_silence.stop();
    m_assembler = nullptr;
    m_current = nullptr;

    transaction.reply = assembler.reply();
    transaction.frame = assembler.frame();
    transaction.received = assembler.received();
    // A complete reply already has its arrival time from received, and a lost line or an abort
    // keeps the sending time.
    if (transaction.outcome != Outcome::Ok && transaction.outcome != Outcome::Aborted &&
        transaction.outcome != Outcome::LineFailure && !assembler.done()) {
        transaction.endedAt = Clock::now(); // gave up waiting
    }
    return transaction;
}

void Master::received() {
    const serial::Result<std::int16_t> event = m_port.CommEvent();
    if (!m_current || !event) {
        return;
    }
    if (*event == serial::comEventDeviceLost) {
        m_current->failure = QStringLiteral("the device went away (adapter unplugged or the line hung up)");
        finish(Outcome::LineFailure);
        return;
    }
    if (*event != serial::comEvReceive) {
        return; // framing, parity and overrun errors show in the bytes: the CRC will not match
    }
    const serial::Result<QByteArray> bytes = m_port.Input();
    if (!bytes || bytes.value().isEmpty()) {
        return;
    }
    const Clock::time_point arrived = Clock::now();
    if (m_assembler->add(*bytes)) {
        m_current->endedAt = arrived;
        finish(m_assembler->outcome());
        return;
    }
    // Further bytes restart the timer, so it fires only after one unbroken frame silence.
    if (m_assembler->awaitsSilence()) {
        m_silence.start(CeilMs(protocol::FrameSilence(m_baud)));
    }
}

void Master::finish(Outcome outcome) {
    if (!m_current) {
        return;
    }
    m_current->outcome = outcome;
    m_deadline.stop();
    m_silence.stop();
    if (m_loop) {
        m_loop->quit();
    }
}

// True once the time is reached, at once if it has passed; false if abort came before or during
// the wait.
bool Master::waitUntil(Clock::time_point when) {
    if (m_aborted) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (when <= now) {
        return true;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(CeilMs(std::chrono::duration_cast<std::chrono::microseconds>(when - now)));
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return !m_aborted;
}

// The flag is set before the loop is told to quit, so that a woken waitUntil sees it and later
// attempts end without sending.
void Master::abort() {
    m_aborted = true;
    if (m_current) {
        finish(Outcome::Aborted);
    } else if (m_loop) {
        m_loop->quit();
    }
}

} // namespace cli
