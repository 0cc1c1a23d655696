#pragma once

#include <optional>

#include <QString>

namespace serial {

// The driver's RS-485 mode: it drives RTS (the transceiver's direction) for each transmission,
// with the given delays around it.
struct Rs485Options {
    bool enabled = false;
    int delayBeforeMs = 0; // RTS set this long before the first bit
    int delayAfterMs = 0;  // RTS kept this long after the last bit
    bool rtsActiveHigh = true; // RTS high while sending (low otherwise)

    friend bool operator==(const Rs485Options&, const Rs485Options&) = default;
};

// Asks the driver of the terminal on descriptor for its RS-485 mode (TIOCSRS485). nullopt when it
// took it; otherwise why not, as one sentence: drivers without the mode (USB adapters, which switch
// by themselves, and pseudo-terminals) refuse with ENOTTY or EINVAL, and the line then works as
// before.
std::optional<QString> ApplyRs485(int descriptor, const Rs485Options& options);

} // namespace serial
