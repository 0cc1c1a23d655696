#pragma once

#include <chrono>

#include <QByteArray>
#include <QString>

namespace serial {

// Sees the bytes on the line as they pass the serial component: every byte written, every byte
// received as it arrives (before the program takes or discards it), with a monotonic time, and the
// port opening and closing. The record builds its exchanges from this.
//
// Calls come on the thread that owns the port, from inside the component: an observer must not call
// back into the port, and should return quickly.
// Why a line closed: the program closed the port, or the device went away under it (the port is then
// closed as well).
enum class LineEnd { Closed, Lost };

class LineObserver {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~LineObserver() = default;

    // The port opened on device (a path) with settings ("9600,N,8,1"); also after a reopen at
    // another baud rate.
    virtual void lineOpened(const QString& device, const QString& settings) = 0;
    virtual void lineClosed(LineEnd how) = 0;
    // bytes went out to the device (handed to the system's write) at time at.
    virtual void bytesSent(const QByteArray& bytes, Clock::time_point at) = 0;
    // bytes came in from the device at time at.
    virtual void bytesReceived(const QByteArray& bytes, Clock::time_point at) = 0;
    // Where the port takes the adapter's echo out (EchoMode): echo came in at at, the request's own
    // bytes, which the program does not see and bytesReceived does not report; or (wrong, echo
    // empty) the bytes where an echo was due differ from the request: bytesReceived reports them
    // next, as they came.
    virtual void echoReceived(const QByteArray& echo, bool wrong, Clock::time_point at) {
        (void)echo;
        (void)wrong;
        (void)at;
    }
};

} // namespace serial
