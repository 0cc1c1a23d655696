#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "master/replyassembler.h"
#include "protocol/replyparser.h"
#include "protocol/requestframe.h"
#include "record/exchange.h"
#include "serial/lineobserver.h"
#include "serial/serialport.h"
#include "serial/settings.h"

namespace master {

using Clock = serial::LineObserver::Clock;

// How a request ended: judged by what came back (or by its silence), or cut short.
enum class Ending {
    Judged,
    LineFailure, // the port failed (device gone, write refused)
    Aborted,     // the program was asked to stop before the request ended
};

// One request on the line and what came back.
struct Transaction {
    // As the record keeps it: the request, every byte back, the result, the round trip, the readings
    // (no flags yet: the checks set them).
    record::Exchange exchange;
    Ending ending = Ending::Judged;
    protocol::RequestFrame request{};
    protocol::Reply reply;   // the reply frame parsed: the registers of an ok reply
    QByteArray frame;        // the reply frame's bytes (or the bytes that made no whole frame)
    int attempt = 1;         // 1 for the first sending, 2 for the first retry, ...
    bool sent = false;       // the request went out (a port that fails first sends nothing)
    QString failure;         // LineFailure: the port's reason, when it gave one
    bool deviceLost = false; // LineFailure: the device went away (adapter unplugged, line hung up)
    bool wrongEcho = false;  // the adapter's echo of the request came back changed

    record::Result result() const { return exchange.result; }
    bool ok() const { return ending == Ending::Judged && exchange.result == record::Result::Ok; }
    // The module gave a whole, correct answer (the readings or an exception).
    bool answered() const {
        return ok() || (ending == Ending::Judged && exchange.result == record::Result::Exception);
    }
    double roundTripMs() const {
        return exchange.roundTrip ? std::chrono::duration<double, std::milli>(*exchange.roundTrip).count()
                                  : 0;
    }
};

// A Modbus RTU master on an open port: one request at a time, the reply's end found by its length
// (or, for bytes that are no reply, by the silence after them), a timeout per request, retries
// only when asked for. Runs the event loop while it waits, so that signals and timers go on.
class Master : public QObject {
    Q_OBJECT
public:
    // port must be open at baud (8N1 unless setLine says otherwise) and outlive the master.
    Master(serial::SerialPort& port, int baud, QObject* parent = nullptr);
    ~Master() override;

    void setRetries(int retries) { m_retries = retries; }
    // After the port has changed to another baud rate.
    void setBaud(int baud) { m_line.baudRate = baud; }
    // The line's format, whose character time every wait is counted in.
    void setLine(const serial::LineSettings& line) { m_line = line; }
    const serial::LineSettings& line() const { return m_line; }
    // Called with every attempt that went out on the line, as it ends (a retry is an exchange of its
    // own).
    void setAttemptObserver(std::function<void(const Transaction&)> observer) {
        m_observer = std::move(observer);
    }

    // Sends the request and waits for its reply, at most timeout after the request has gone out on
    // the wire; again up to the retries when no good answer came. The last attempt's result.
    Transaction transact(const protocol::RequestFrame& request, std::chrono::microseconds timeout);

    // What arrives on the line, with no request open, until the time has passed: nothing on a quiet
    // line; a second voice after a reply (a collision). deviceLost: the device went away meanwhile.
    struct Heard {
        QByteArray bytes;
        bool deviceLost = false;
    };
    Heard listen(Clock::duration time);

    // Waits, the event loop running, until the time comes or abort() is called; false when aborted.
    bool waitUntil(Clock::time_point when);

    // The bytes that came after the last request ended (a second answer to it, a late reply), taken
    // off the line; empty while a request is under way.
    QByteArray takeWaiting();

    // Ends the request or wait under way at once (Ending::Aborted) and every later one.
    void abort();
    bool aborted() const { return m_aborted; }

private:
    Transaction attempt(const protocol::RequestFrame& request, std::chrono::microseconds timeout);
    void received();
    void hear(std::int16_t event);
    void finish(Ending ending);
    void waitForFinish();

    serial::SerialPort& m_port;
    serial::LineSettings m_line;
    int m_retries = 0;
    std::function<void(const Transaction&)> m_observer;
    bool m_aborted = false;

    // The attempt under way, if any.
    ReplyAssembler* m_assembler = nullptr;
    Transaction* m_current = nullptr;
    std::optional<Clock::time_point> m_lastByte;
    bool m_finished = false;  // the request or pause under way has ended
    Heard* m_heard = nullptr; // listen() under way: where the bytes go
    QTimer m_deadline;
    QTimer m_silence;
    QTimer m_pause;
};

} // namespace master
