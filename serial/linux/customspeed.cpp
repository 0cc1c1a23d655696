/*
 * Gives a terminal an arbitrary numeric baud rate by reading its current settings, replacing only
 * the speed fields and writing them back.
 */
#include "serial/linux/customspeed.h"

#include <cerrno>

// termios2 lives in the kernel's own header, which cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace serial {

Status SetCustomSpeed(int descriptor, qint32 baud) {
    termios2 settings{};
    if (::ioctl(descriptor, TCGETS2, &settings) != 0) {
        return Status::Fail(QStringLiteral("TCGETS2: %1").arg(qt_error_string(errno)));
    }
    settings.c_cflag &= ~CBAUD;
    settings.c_cflag |= BOTHER;
    // The input speed has its own selector, IBSHIFT bits higher; it needs BOTHER too for c_ispeed
    // to be taken as a number.
    settings.c_cflag &= ~(CBAUD << IBSHIFT);
    settings.c_cflag |= BOTHER << IBSHIFT;
    settings.c_ispeed = static_cast<speed_t>(baud);
    settings.c_ospeed = static_cast<speed_t>(baud);
    if (::ioctl(descriptor, TCSETS2, &settings) != 0) {
        return Status::Fail(QStringLiteral("%1 baud: %2").arg(baud).arg(qt_error_string(errno)));
    }
    return Status::Ok();
}

} // namespace serial
