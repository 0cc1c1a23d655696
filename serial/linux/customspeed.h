#pragma once

#include <QtGlobal>

#include "serial/status.h"

namespace serial {

// Sets a speed that termios has no constant for (e.g. 250000) as a number, through Linux's termios2
// (BOTHER), keeping the rest of the terminal's settings. Fails with the system's reason when the
// driver cannot run at it.
Status SetCustomSpeed(int descriptor, qint32 baud);

} // namespace serial
