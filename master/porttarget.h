#pragma once

#include <optional>

#include <QString>

namespace master {

// The port a command was given: a device path, used as it is, or COMn, looked up in the tool's
// port mapping (VT28C71_PORTS, then the machine's serial ports). A bare name ("ttyUSB0") that names
// no file here is the device of that name under /dev.
struct PortTarget {
    QString given;
    std::optional<int> number; // n of COMn
    QString device;            // the path to open; empty when COMn has no device

    // "COM3 (/dev/ttyUSB2)", "COM3 (no device)", "ttyUSB0 (/dev/ttyUSB0)" or the path as given.
    QString label() const;
    // How the record's header names the port: "COM3", or the path as given.
    QString name() const;
};

PortTarget ResolvePort(const QString& given);

// What {port} stands for in a file name: the device's base name ("ttyUSB0"; /dev/pts/5 as
// "pts-5"), or "COMn" where the port was given so.
QString PortFileName(const PortTarget& target);

} // namespace master
