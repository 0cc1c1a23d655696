#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

namespace serial {

// A device that a port number (1 = COM1) stands for. An empty path names no device (an empty entry
// of VT28C71_PORTS keeps its number that way).
struct PortDevice {
    PortDevice() = default;
    PortDevice(QString path, QString description)
        : path(std::move(path)), description(std::move(description)) {}

    QString path;                     // e.g. /dev/ttyUSB0, or a pseudo-terminal path
    QString description;              // e.g. "USB-Serial Controller", empty when unknown
    QString stableName;               // its link under /dev/serial/by-id/, empty when there is none
    std::optional<quint16> vendorId;  // of a USB adapter
    std::optional<quint16> productId; // of a USB adapter

    friend bool operator==(const PortDevice&, const PortDevice&) = default;
};

// The order of port numbers: the entries of VT28C71_PORTS (paths separated by ':'; an empty entry
// keeps its number and names no device) first, then the machine's ports, USB adapters (ttyUSB*,
// ttyACM*) before the others, each group in natural order (ttyUSB2 before ttyUSB10), devices
// already named by the variable left out.
QList<PortDevice> OrderPorts(const QStringList& fromEnvironment, const QList<PortDevice>& available);

// The mapping as it stands now: VT28C71_PORTS and the ports the system lists. Index 0 is COM1.
QList<PortDevice> CurrentPorts();

// The device path of one port number, looked up afresh; nullopt when the number has no device. A
// number that VT28C71_PORTS covers is answered without asking the system for its ports.
std::optional<QString> DevicePathForPort(int number);

// The device's name under /dev/serial/by-id/, which stays the same whichever USB socket the adapter
// is plugged into and whatever ttyUSBn it gets; empty when it has none.
QString StableName(const QString& devicePath);

// The path by which a device opened at devicePath is found again after it went away, whichever
// ttyUSBn it comes back as: its stable name when it has one, else the path itself (a link, as the
// simulator makes, stays the link). Looked up while the device is there.
QString ReturnPath(const QString& devicePath);

// The character device that path leads to now (links followed); empty when it leads to none.
QString DeviceBehind(const QString& path);

} // namespace serial
