/*
 * Builds the port text from up to three parts: the name, the device when it differs, and the
 * device's stable name.
 */
#include "record/portdescription.h"

#include "serial/portmap.h"

namespace record {

QString DescribePort(const QString& name, const QString& device) {
    QString text = device.isEmpty() || device == name ? name : QStringLiteral("%1 = %2").arg(name, device);
    // A port chosen by its stable name already shows it in front, so it is not repeated.
    if (const QString stable = serial::StableName(device); !stable.isEmpty() && stable != name) {
        text += QStringLiteral(" (%1)").arg(stable);
    }
    return text;
}

QString DescribePort(int number, const QString& device) {
    return DescribePort(QStringLiteral("COM%1").arg(number), device);
}

} // namespace record
