#pragma once

#include <QString>

#include "serial/lineobserver.h"

namespace cli {

// --verbose: each frame sent and each block of bytes received, in hex with its local time, on
// standard error ("16:00:00.050 > 01 03 00 00 00 02 C4 0B", "16:00:00.071 < 01 03 04 ..."), and the
// port's opening and closing.
class FrameTrace : public serial::LineObserver {
public:
    // port: the name put before each line when several ports are traced at once ("ttyUSB0"); empty:
    // none.
    explicit FrameTrace(QString port = {}) : m_port(std::move(port)) {}

    void lineOpened(const QString& device, const QString& settings) override;
    void lineClosed(serial::LineEnd how) override;
    void bytesSent(const QByteArray& bytes, Clock::time_point at) override;
    void bytesReceived(const QByteArray& bytes, Clock::time_point at) override;
    void echoReceived(const QByteArray& echo, bool wrong, Clock::time_point at) override;

private:
    void print(Clock::time_point at, const QString& text);

    QString m_port;
};

} // namespace cli
