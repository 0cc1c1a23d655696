/*
 * Turns the driver's running totals of line errors into communication events: one function takes a
 * snapshot of the counters, the other compares two snapshots.
 */
#include "serial/ttydevice.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include "serial/serialport.h"

namespace serial {

std::optional<LineErrorCounts> ReadLineErrorCounts(int descriptor) {
    serial_icounter_struct counters{};
    // A closed descriptor and a driver without these counters both give nullopt, which differs
    // from counts of zero.
    if (descriptor < 0 || ::ioctl(descriptor, TIOCGICOUNT, &counters) != 0) {
        return std::nullopt;
    }
    return LineErrorCounts{.frame = counters.frame,
                           .parity = counters.parity,
                           .breaks = counters.brk,
                           .overrun = counters.overrun + counters.buf_overrun};
}

// Each kind of error gives at most one event: framing errors going from 4 to 7 append one
// comEventFrame, not three.
QList<std::int16_t> LineErrorEvents(const LineErrorCounts& before, const LineErrorCounts& after) {
    QList<std::int16_t> events;
    // The counters are unsigned in the driver and wrap; any change means new errors.
    if (after.breaks != before.breaks) {
        events.append(comEventBreak);
    }
    if (after.frame != before.frame) {
        events.append(comEventFrame);
    }
    if (after.overrun != before.overrun) {
        events.append(comEventOverrun);
    }
    if (after.parity != before.parity) {
        events.append(comEventRxParity);
    }
    return events;
}

} // namespace serial
