#pragma once

#include <QString>

#include "serial/openfailure.h"
#include "serial/portholder.h"

namespace controller {

// The window's words for the serial component's facts about a port.

// "被 ModemManager (pid 812) 占用" and its kin: who holds the device and how.
QString HolderText(const serial::PortHolder& holder);

// Why a device could not be opened, in one line, with the system's own text after it, e.g.
// "无此设备（No such file or directory）" or "被 ModemManager (pid 812) 占用（Device or resource busy）".
QString OpenFailureText(const serial::OpenFailure& failure);

} // namespace controller
