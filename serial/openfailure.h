#pragma once

#include <optional>

#include <QString>

#include "serial/portholder.h"

namespace serial {

// Why a serial device could not be opened, as facts a user can act on. Each program words them its
// own way: the window in Chinese (controller/portwords.h), the command line in English.
struct OpenFailure {
    enum class Kind {
        NoDevice,         // nothing by that path, or no device for the port number (device empty)
        NotASerialDevice, // a file, a folder, /dev/null ...
        NoPermission,     // the user may not open it
        Held,             // another program holds it (holder says who and how)
        Other,
    };
    Kind kind = Kind::Other;
    QString device;                   // the path tried; empty when the port number names none
    QString system;                   // the system's own error text, e.g. "Permission denied"
    std::optional<PortHolder> holder; // for Held; its pid is 0 when the holder cannot be seen
    QString group; // for NoPermission: the group whose members may open the device, e.g. "dialout"
};

} // namespace serial
