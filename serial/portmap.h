#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace serial {

// A device that a port number (1 = COM1) stands for.
struct PortDevice {
    QString path;        // e.g. /dev/ttyUSB0, or a pseudo-terminal path
    QString description; // e.g. "USB-Serial Controller", empty when unknown

    friend bool operator==(const PortDevice&, const PortDevice&) = default;
};

// The order of port numbers: the entries of VT28C71_PORTS (paths separated by ':', empty entries
// skipped) first, then the machine's ports, USB adapters (ttyUSB*, ttyACM*) before the others, each
// group in natural order (ttyUSB2 before ttyUSB10), devices already named by the variable left out.
QList<PortDevice> OrderPorts(const QStringList& fromEnvironment, const QList<PortDevice>& available);

// The mapping as it stands now: VT28C71_PORTS and the ports the system lists. Index 0 is COM1.
QList<PortDevice> CurrentPorts();

// The device path of one port number, looked up afresh; nullopt when the number has no device. A
// number that VT28C71_PORTS covers is answered without asking the system for its ports.
std::optional<QString> DevicePathForPort(int number);

} // namespace serial
