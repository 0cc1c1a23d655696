#pragma once

#include "serial/settings.h"
#include "serial/status.h"

namespace serial {

// Puts the terminal on descriptor into raw mode at the line settings: no echo, no line editing, no
// character translation, no flow control, the modem lines ignored (CLOCAL) and the receiver on.
// One byte satisfies a read (VMIN 1, VTIME 0), so that on a descriptor opened without blocking an
// empty read says "try again" and a read of nothing is an end of file: the device hung up.
// Fails with the system's reason when the terminal refuses them.
Status ApplyLineSettings(int descriptor, const LineSettings& line);

} // namespace serial
