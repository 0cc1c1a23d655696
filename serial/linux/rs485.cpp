/*
 * Fills the kernel's RS-485 settings from the options, hands them over in one ioctl, and turns a
 * refusal into a sentence to show.
 */
#include "serial/linux/rs485.h"

#include <cerrno>

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace serial {

// options.enabled is not read: calling this always requests the mode.
std::optional<QString> ApplyRs485(int descriptor, const Rs485Options& options) {
    serial_rs485 mode{};
    mode.flags = SER_RS485_ENABLED | (options.rtsActiveHigh ? SER_RS485_RTS_ON_SEND : SER_RS485_RTS_AFTER_SEND);
    // Delays must not be negative: the cast would turn -1 into 4294967295.
    mode.delay_rts_before_send = static_cast<__u32>(options.delayBeforeMs);
    mode.delay_rts_after_send = static_cast<__u32>(options.delayAfterMs);
    if (::ioctl(descriptor, TIOCSRS485, &mode) == 0) {
        return std::nullopt;
    }
    // Saved first, as later calls may overwrite errno.
    const int error = errno;
    const QString system = qt_error_string(error);
    if (error == ENOTTY || error == EINVAL) {
        return QStringLiteral("the driver has no RS-485 mode (%1): an adapter that switches the direction by "
                              "itself needs none; the port works without it")
            .arg(system);
    }
    return QStringLiteral("the driver refused the RS-485 mode (%1); the port works without it").arg(system);
}

} // namespace serial
