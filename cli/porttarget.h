#pragma once

#include <optional>

#include <QString>

#include "serial/openfailure.h"

namespace cli {

// The port a command was given: a device path, used as it is, or COMn, looked up in the tool's
// port mapping (VT28C71_PORTS, then the machine's serial ports).
struct PortTarget {
    QString given;
    std::optional<int> number; // n of COMn
    QString device;            // the path to open; empty when COMn has no device

    // "COM3 (/dev/ttyUSB2)", "COM3 (no device)" or the path as given.
    QString label() const;
};

PortTarget ResolvePort(const QString& given);

// Why a device cannot be opened, in plain words, and what to do about it; failure is what the
// serial component found.
struct OpenProblem {
    QString what;
    QString hint;
};
OpenProblem DiagnoseOpenFailure(const PortTarget& target, const std::optional<serial::OpenFailure>& failure);

} // namespace cli
