#pragma once

#include <QString>

namespace record {

// The port as a record's header names it: "COM1 = /dev/ttyUSB0", followed by the adapter's stable
// name in /dev/serial/by-id when one of those links leads to the device:
// "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0)".
// name is how the port was chosen (COMn, or a path as given); device the path it opens, left out
// when it is the name itself.
QString DescribePort(const QString& name, const QString& device);
QString DescribePort(int number, const QString& device);

} // namespace record
