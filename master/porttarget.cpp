/*
 * Turns the port a user typed into the device path to open, and into the texts that name it
 * elsewhere. ResolvePort does the lookup and fills a PortTarget; the other functions only read it
 * and ask first whether number is set, since COMn keeps its number even when no device is behind
 * it.
 */
#include "master/porttarget.h"

#include <algorithm>

#include <QFileInfo>

#include "serial/portmap.h"

namespace master {

QString PortTarget::label() const {
    if (!number) {
        return device == given ? given : QStringLiteral("%1 (%2)").arg(given, device);
    }
    return device.isEmpty() ? QStringLiteral("COM%1 (no device)").arg(*number)
                            : QStringLiteral("COM%1 (%2)").arg(*number).arg(device);
}

QString PortTarget::name() const {
    return number ? QStringLiteral("COM%1").arg(*number) : given;
}

PortTarget ResolvePort(const QString& given) {
    PortTarget target{given, std::nullopt, given};
    // "COM3" or "com3": a number of the mapping; anything else is a path.
    const bool com = given.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    const QStringView digits = com ? QStringView(given).sliced(3) : QStringView();
    // One to four digits with no leading zero: "COM12" gives 12, while "COM0", "COM03" and
    // "COM12345" are treated as paths or names under /dev. The length limit keeps toInt() in
    // range.
    const bool allDigits =
        !digits.isEmpty() && digits.size() <= 4 && digits.front() != u'0' &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (com && allDigits) {
        target.number = digits.toInt();
        target.device = serial::DevicePathForPort(*target.number).value_or(QString());
    } else if (!given.contains(u'/') && !QFileInfo::exists(given)) {
        // "ttyUSB0" as a shell user types it: the device of that name, unless a file here has it.
        const QString device = QStringLiteral("/dev/") + given;
        if (QFileInfo::exists(device)) {
            target.device = device;
        }
    }
    return target;
}

QString PortFileName(const PortTarget& target) {
    if (target.number) {
        return target.name();
    }
    const QString device = target.device.isEmpty() ? target.given : target.device;
    // The base name of /dev/pts/5 would be a bare "5"; the 9 characters cut are exactly the
    // prefix.
    if (device.startsWith(QLatin1String("/dev/pts/"))) {
        return QStringLiteral("pts-") + device.sliced(9);
    }
    return QFileInfo(device).fileName();
}

} // namespace master
