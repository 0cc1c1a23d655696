/*
 * Sends requests over a serial port one at a time and waits for each reply by processing Qt events
 * on the calling thread. transact() repeats attempt() as far as the retries allow; attempt()
 * points m_current and m_assembler at its own locals and waits until received(), the deadline or
 * abort() calls finish(). listen() and waitUntil() wait on the same m_finished flag, with m_pause
 * as their timer. Because that flag and the timers are shared, one wait must end before another
 * begins.
 */
#include "master/master.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "protocol/linetiming.h"

namespace master {

namespace {

std::chrono::milliseconds CeilMs(Clock::duration time) {
    // Rounds up, so that 1.2 ms becomes 2 ms and a timer is not set short; a time already past
    // becomes zero.
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(time, Clock::duration::zero()));
}

} // namespace

Master::Master(serial::SerialPort& port, int baud, QObject* parent)
    : QObject(parent), m_port(port), m_line{baud, 'N', 8, 1} {
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer);
    // Running out of time is a normal ending: the assembler then judges whatever has arrived, even
    // nothing.
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(Ending::Judged); });
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (m_assembler) {
            m_assembler->silence();
        }
    });
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_pause, &QTimer::timeout, this, [this] { m_finished = true; });
    connect(&m_port, &serial::SerialPort::OnComm, this, &Master::received);
}

Master::~Master() = default;

Transaction Master::transact(const protocol::RequestFrame& request, std::chrono::microseconds timeout) {
    Transaction result;
    for (int sending = 1;; ++sending) {
        result = attempt(request, timeout);
        result.attempt = sending;
        if (result.sent && result.ending != Ending::Aborted && m_observer) {
            m_observer(result);
        }
        // Only a judged attempt without a good answer is repeated; an abort or a line failure
        // returns at once. With m_retries at 2 the request goes out three times at most, as 3 > 2
        // ends the loop. The observer has by then seen each attempt that was sent and not aborted.
        if (result.answered() || result.ending != Ending::Judged || sending > m_retries) {
            return result;
        }
    }
}

Transaction Master::attempt(const protocol::RequestFrame& request, std::chrono::microseconds timeout) {
    Transaction transaction;
    transaction.request = request;
    record::Exchange& exchange = transaction.exchange;
    exchange.request = protocol::ToByteArray(request);
    exchange.wireTime = record::WireTime(exchange.request, m_line);
    if (m_aborted) {
        transaction.ending = Ending::Aborted;
        return transaction;
    }
    ReplyAssembler assembler(request);
    // What is still waiting belongs to an earlier request: a late reply must not pass for this one.
    serial::Status prepared = m_port.setInBufferCount(0);
    // Each step runs only if the one before it succeeded, so prepared holds the reason of the
    // first failure.
    if (prepared) {
        prepared = m_port.setRThreshold(1);
    }
    if (prepared) {
        prepared = m_port.Output(exchange.request);
    }
    exchange.sent = Clock::now();
    if (!prepared) {
        transaction.ending = Ending::LineFailure;
        transaction.failure = prepared.reason();
        return transaction;
    }
    transaction.sent = true;

    // From here on the event handlers write into locals of this call. Both pointers must be
    // cleared before it returns, or a later event would reach objects that are gone.
    m_assembler = &assembler;
    m_current = &transaction;
    m_lastByte.reset();
    // At 9600 baud with ten-bit characters the eight characters add about 8.3 ms to the timeout.
    const Clock::time_point deadline = exchange.sent + record::CharacterTime(m_line) * 8 + timeout;
    m_deadline.start(CeilMs(deadline - Clock::now()));
    m_finished = false;
    waitForFinish();
    m_deadline.stop();
    m_silence.stop();
    m_assembler = nullptr;
    m_current = nullptr;

    const record::Judgement judgement = assembler.judgement();
    exchange.reply = assembler.received();
    exchange.result = judgement.result;
    exchange.exceptionCode = judgement.exceptionCode;
    exchange.pm25 = judgement.pm25;
    exchange.pm10 = judgement.pm10;
    // The round trip runs to the last byte received and stays empty if none came; BusPoller tells
    // the two cases apart by that.
    if (m_lastByte) {
        exchange.roundTrip = *m_lastByte - exchange.sent;
    }
    // A wrong echo overrides the assembler's judgement: the readings and the exception code are
    // dropped, while the bytes stay in the exchange.
    if (transaction.wrongEcho) {
        exchange.result = record::Result::WrongEcho;
        exchange.exceptionCode = 0;
        exchange.pm25.reset();
        exchange.pm10.reset();
    }
    transaction.frame = assembler.frame();
    transaction.reply =
        protocol::ParseReply(request, {reinterpret_cast<const std::uint8_t*>(transaction.frame.constData()),
                                       static_cast<std::size_t>(transaction.frame.size())});
    return transaction;
}

void Master::received() {
    const serial::Result<std::int16_t> event = m_port.CommEvent();
    // While listen() waits, events go to hear() and no assembler is involved.
    if (m_heard && event) {
        hear(*event);
        return;
    }
    // With no request under way the bytes are left in the port, where takeWaiting() or listen()
    // can fetch them.
    if (!m_current || !event) {
        return;
    }
    if (*event == serial::comEventDeviceLost) {
        m_current->deviceLost = true;
        finish(Ending::LineFailure);
        return;
    }
    if (*event == serial::comEventWrongEcho) {
        m_current->wrongEcho = true; // what follows is still taken in, for the record
        return;
    }
    if (*event != serial::comEvReceive) {
        return; // framing, parity and overrun errors show in the bytes: the CRC will not match
    }
    const serial::Result<QByteArray> bytes = m_port.Input();
    if (!bytes || bytes.value().isEmpty()) {
        return;
    }
    m_lastByte = Clock::now();
    // A true result ends the wait at once, without running to the deadline.
    if (m_assembler->add(*bytes)) {
        finish(Ending::Judged);
        return;
    }
    if (m_assembler->awaitsSilence()) {
        // Each new batch of bytes restarts this timer, so it fires only after the line has been
        // still for a frame's silence, and the assembler is told then.
        m_silence.start(CeilMs(protocol::FrameSilence(m_line.baudRate, record::CharacterBits(m_line))));
    }
}

void Master::hear(std::int16_t event) {
    if (event == serial::comEventDeviceLost) {
        m_heard->deviceLost = true;
        // Ends the wait in listen() early; its loop sees deviceLost and returns what was heard so
        // far.
        m_finished = true;
        m_pause.stop();
        return;
    }
    if (event == serial::comEvReceive) {
        if (const serial::Result<QByteArray> bytes = m_port.Input()) {
            m_heard->bytes += *bytes;
        }
    }
}

Master::Heard Master::listen(Clock::duration time) {
    Heard heard;
    if (m_aborted || !m_port.setRThreshold(1)) {
        return heard;
    }
    // Bytes may already wait: they came after the reply that ended the last request.
    if (const serial::Result<QByteArray> waiting = m_port.Input()) {
        heard.bytes = *waiting;
    }
    m_heard = &heard;
    const Clock::time_point until = Clock::now() + time;
    // A wait can end before its time, as timers work in whole milliseconds, so the time left is
    // worked out anew on each pass.
    for (Clock::time_point now = Clock::now(); !m_aborted && !heard.deviceLost && now < until;
         now = Clock::now()) {
        m_finished = false;
        m_pause.start(CeilMs(until - now));
        waitForFinish();
        m_pause.stop();
    }
    // heard is a local of this call, so the handlers must lose sight of it before it is returned.
    m_heard = nullptr;
    return heard;
}

void Master::finish(Ending ending) {
    // A timeout or an abort may come when no transaction is open; there is then no ending to
    // record.
    if (!m_current) {
        return;
    }
    m_current->ending = ending;
    m_deadline.stop();
    m_silence.stop();
    m_finished = true;
}

void Master::waitForFinish() {
    // Events one batch at a time until a handler has finished the wait: unlike a nested event
    // loop's quit(), nothing has to wake the loop, which saves two system calls an exchange.
    while (!m_finished) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool Master::waitUntil(Clock::time_point when) {
    // A timer of whole milliseconds can end a little early: never start a poll before its time.
    for (Clock::time_point now = Clock::now(); !m_aborted && now < when; now = Clock::now()) {
        m_finished = false;
        m_pause.start(CeilMs(when - now));
        waitForFinish();
        m_pause.stop();
    }
    return !m_aborted;
}

QByteArray Master::takeWaiting() {
    // During a request the incoming bytes belong to its assembler and must not be taken from under
    // it.
    if (m_current) {
        return {};
    }
    const serial::Result<std::int16_t> waiting = m_port.InBufferCount();
    if (!waiting || *waiting <= 0) {
        return {};
    }
    const serial::Result<QByteArray> bytes = m_port.Input();
    return bytes ? *bytes : QByteArray();
}

void Master::abort() {
    m_aborted = true;
    if (m_current) {
        finish(Ending::Aborted);
    } else {
        // With no request open this ends the wait in listen() or waitUntil(), whose loops then
        // stop on m_aborted.
        m_finished = true;
    }
}

} // namespace master
