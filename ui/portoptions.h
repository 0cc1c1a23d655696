#pragma once

#include <QString>

#include "serial/ttyport.h"

namespace ui {

using PortOptions = serial::TtyPort::DeviceOptions;

// The port options of a device as the tool remembers them between runs (QSettings "vt28c71"), by
// the device's stable name in /dev/serial/by-id where it has one, so that an adapter keeps its
// options whichever ttyUSBn it comes back as; else by the device's path. Unknown devices get the
// defaults: echo off, no RS-485 mode.
QString PortOptionsKey(const QString& device);
PortOptions LoadPortOptions(const QString& device);
void SavePortOptions(const QString& device, const PortOptions& options);

} // namespace ui
