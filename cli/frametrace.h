#pragma once

#include "serial/lineobserver.h"

namespace cli {

// --verbose: each frame sent and each block of bytes received, in hex with its local time, on
// standard error ("16:00:00.050 > 01 03 00 00 00 02 C4 0B", "16:00:00.071 < 01 03 04 ..."), and the
// port's opening and closing.
class FrameTrace : public serial::LineObserver {
public:
    void lineOpened(const QString& device, const QString& settings) override;
    void lineClosed(serial::LineEnd how) override;
    void bytesSent(const QByteArray& bytes, Clock::time_point at) override;
    void bytesReceived(const QByteArray& bytes, Clock::time_point at) override;

private:
    void print(Clock::time_point at, const QString& text);
};

} // namespace cli
