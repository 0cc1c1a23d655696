#pragma once

#include <QList>

#include "serial/portmap.h"

namespace serial {

// The serial ports the system lists (Qt SerialPort's QSerialPortInfo), in the system's order. Qt
// SerialPort and libudev live in a module of their own beside this library, loaded on the first
// listing, so that a program that only opens a device it was given by name never loads them. Empty,
// with a warning, when the module cannot be loaded.
QList<PortDevice> SystemPorts();

// The module's one entry point: appends the listed ports to *ports.
using ListSystemPorts = void (*)(QList<PortDevice>* ports);
inline constexpr char ListSystemPortsName[] = "vt28c71ListSystemPorts";

} // namespace serial
