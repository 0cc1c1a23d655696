#include "serial/ttyline.h"

#include <cerrno>

#include <termios.h>

#include "serial/linux/customspeed.h"

namespace serial {

namespace {
// The speeds termios names; any other is set as a number (customspeed.h).
speed_t SpeedConstant(qint32 baud) {
    switch (baud) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    default:
        return B0;
    }
}

tcflag_t DataBitsFlag(int bits) {
    switch (bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// Mark and space parity are a parity bit that stays 1 or 0 (CMSPAR), with PARODD choosing which.
tcflag_t ParityFlags(char parity) {
    switch (parity) {
    case 'E':
        return PARENB;
    case 'O':
        return PARENB | PARODD;
    case 'M':
        return PARENB | CMSPAR | PARODD;
    case 'S':
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

Status SystemFailure(const char* step) {
    return Status::Fail(QStringLiteral("%1: %2").arg(QLatin1String(step), qt_error_string(errno)));
}
} // namespace

Status ApplyLineSettings(int descriptor, const LineSettings& line) {
    termios settings{};
    if (::tcgetattr(descriptor, &settings) != 0) {
        return SystemFailure("tcgetattr");
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD | DataBitsFlag(line.dataBits) | ParityFlags(line.parity);
    if (line.stopBits == 2) {
        settings.c_cflag |= CSTOPB;
    }
    // With a parity bit the driver checks it (a byte that fails reads as 0 and counts in the line
    // errors); without one there is nothing to check.
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | PARMRK);
    if (line.parity != 'N') {
        settings.c_iflag |= INPCK;
    } else {
        settings.c_iflag &= ~INPCK;
    }
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(line.baudRate);
    if (speed != B0 && (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0)) {
        return SystemFailure("cfsetspeed");
    }
    if (::tcsetattr(descriptor, TCSANOW, &settings) != 0) {
        return SystemFailure("tcsetattr");
    }
    if (speed == B0) {
        return SetCustomSpeed(descriptor, line.baudRate);
    }
    return Status::Ok();
}

} // namespace serial
