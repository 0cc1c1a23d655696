#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "serial/portholder.h"
#include "serial/portmap.h"

namespace ui {

// The port list's tooltip of one number, a line each: its device, its stable name under
// /dev/serial/by-id/, the adapter's description with its USB vendor and product id, and the program
// that holds it; "无设备" for a number without a device.
QString PortTooltip(const serial::PortDevice& device, const std::optional<serial::PortHolder>& holder);

// The tooltip's line about the device of a port that went away while the tool had it open: gone,
// or back at backAt (not empty), to be opened again.
QString DeviceReturnText(const QString& backAt);

// The tooltips of port numbers 1 to count, devices[0] being COM1's; what holds the devices is looked
// up in one pass.
QStringList PortTooltips(const QList<serial::PortDevice>& devices, int count);

} // namespace ui
