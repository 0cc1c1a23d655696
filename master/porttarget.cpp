#include "master/porttarget.h"

#include <algorithm>

#include "serial/portmap.h"

namespace master {

QString PortTarget::label() const {
    if (!number) {
        return given;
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
    const bool allDigits =
        !digits.isEmpty() && digits.size() <= 4 && digits.front() != u'0' &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (com && allDigits) {
        target.number = digits.toInt();
        target.device = serial::DevicePathForPort(*target.number).value_or(QString());
    }
    return target;
}

} // namespace master
