#pragma once

#include <cstdint>

#include <QString>
#include <QtGlobal>

#include "serial/settings.h"
#include "serial/status.h"

namespace serial {

// The values the serial component's properties accept, the same for every implementation of
// SerialPort, with the reason for any value refused.

// Bytes the receive buffer holds; what arrives beyond them is dropped and reported (comEventRxOver).
inline constexpr qsizetype ReceiveBufferSize = 4096;
// CommPort runs from 1 to this (COM1 to COM25).
inline constexpr std::int16_t HighestPortNumber = 25;

Status CheckCommPort(std::int16_t number);
// The line format of a Settings text; 1.5 stop bits are refused (terminal settings have one or two).
Result<LineSettings> CheckSettings(const QString& settings);
Status CheckInputMode(std::int32_t mode);
Status CheckInputLen(std::int16_t length);
Status CheckInBufferCount(std::int16_t count);
Status CheckOutBufferCount(std::int16_t count);
Status CheckRThreshold(std::int16_t threshold);
Status CheckSThreshold(std::int16_t threshold);

// The failures of operations that need an open port, and of changing the port while open.
Status PortClosed();
Status PortOpenAlready();

} // namespace serial
