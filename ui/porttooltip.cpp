/*
 * Builds the tooltip texts of the port numbers from what is known about their devices.
 * PortTooltips cuts the device list to the count asked for, looks up the holders of those paths
 * together, and lets PortTooltip word each number; numbers past the end of the list get an empty
 * device and so the no-device text.
 */
#include "ui/porttooltip.h"

#include <QCoreApplication>

#include "controller/portwords.h"

namespace ui {

using serial::PortDevice;
using serial::PortHolder;

namespace {
QString UsbId(quint16 vendor, quint16 product) {
    // Each id is padded to four hex digits: vendor 0x67b and product 0x2303 give "USB 067b:2303".
    return QStringLiteral("USB %1:%2")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'));
}
} // namespace

QString PortTooltip(const PortDevice& device, const std::optional<PortHolder>& holder) {
    if (device.path.isEmpty()) {
        return QCoreApplication::translate("ui::PortTooltip", "无设备");
    }
    QStringList lines{device.path};
    if (!device.stableName.isEmpty()) {
        lines.append(device.stableName);
    }
    QString adapter = device.description;
    // The id is shown only when both halves are known; without a description it stands alone,
    // otherwise it follows in brackets.
    if (device.vendorId && device.productId) {
        const QString id = UsbId(*device.vendorId, *device.productId);
        adapter = adapter.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(adapter, id);
    }
    if (!adapter.isEmpty()) {
        lines.append(adapter);
    }
    if (holder) {
        lines.append(controller::HolderText(*holder));
    }
    return lines.join(QLatin1Char('\n'));
}

QString DeviceReturnText(const QString& backAt) {
    return backAt.isEmpty()
               ? QCoreApplication::translate("PortTooltip", "设备已断开，串口已关闭")
               : QCoreApplication::translate("PortTooltip", "设备已重新接入（%1），按“打开串口”即可重新打开")
                     .arg(backAt);
}

QStringList PortTooltips(const QList<PortDevice>& devices, int count) {
    const QList<PortDevice> shown = devices.mid(0, count);
    QStringList paths;
    for (const PortDevice& device : shown) {
        // Empty paths are added too, because the holders are read back by the same index as the
        // devices.
        paths.append(device.path);
    }
    const QList<std::optional<PortHolder>> holders = serial::FindPortHolders(paths);
    QStringList tips;
    for (int i = 0; i < count; ++i) {
        tips.append(i < shown.size() ? PortTooltip(shown.at(i), holders.at(i))
                                     : PortTooltip(PortDevice{}, {}));
    }
    return tips;
}

} // namespace ui
