// The module that lists the system's serial ports through Qt SerialPort (serial/systemports.h).
#include <QSerialPortInfo>

#include "serial/systemports.h"

extern "C" Q_DECL_EXPORT void vt28c71ListSystemPorts(QList<serial::PortDevice>* ports) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        serial::PortDevice device(info.systemLocation(), info.description());
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            device.vendorId = info.vendorIdentifier();
            device.productId = info.productIdentifier();
        }
        ports->append(device);
    }
}
