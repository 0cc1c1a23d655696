/*
 * Opens a device in raw mode, writes bytes to it and gathers what comes back until the line falls
 * quiet. The descriptor opened by the constructor serves write and collect until the destructor
 * closes it. When opening fails it stays negative, so write reports false and collect returns at
 * once with nothing.
 */
#include "rawline.h"

#include <cerrno>

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

RawLine::RawLine(const QString& path) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(fd_, TCSANOW, &settings);
    }
}

RawLine::~RawLine() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RawLine::write(const QByteArray& bytes) {
    return fd_ >= 0 && ::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

RawLine::Arrival RawLine::collect(qsizetype minBytes, int quietMs, int timeoutMs) {
    Arrival arrival;
    QElapsedTimer clock;
    clock.start();
    qint64 lastData = 0;
    while (fd_ >= 0 && clock.elapsed() < timeoutMs) {
        const qint64 now = clock.elapsed();
        if (arrival.bytes.size() >= minBytes && now - lastData >= quietMs) {
            break;
        }
        // Short of minBytes, poll may sleep for all the time left; after that, only until the
        // quiet period would end. With data last seen at 200 ms, quietMs 300 and now 350, it waits
        // 150 ms.
        const qint64 untilQuiet =
            arrival.bytes.size() >= minBytes ? lastData + quietMs - now : timeoutMs - now;
        pollfd fd{fd_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(std::max<qint64>(untilQuiet, 1))) <= 0) {
            continue;
        }
        char buffer[65536];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            arrival.reads.append(QByteArray(buffer, count));
            arrival.bytes.append(buffer, count);
            lastData = clock.elapsed();
            arrival.lastAt = std::chrono::milliseconds(lastData);
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            // EAGAIN and EINTR only mean that nothing was read this time, so they go round the
            // loop again instead.
            arrival.hungUp = true;
            break;
        }
    }
    return arrival;
}

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace simtest
