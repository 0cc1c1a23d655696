/*
 * Resolves the port a command was given to a device path and puts a failed open into words. A COMn
 * name is looked up in the port mapping, while other text passes through as the path. A name
 * without a device is not an error at that point: the target keeps its number and an empty device,
 * which the label shows and the diagnosis tests before it looks at the failure.
 */
#include "cli/porttarget.h"

#include <algorithm>

#include "serial/portmap.h"

namespace cli {

QString PortTarget::label() const {
    if (!number) {
        return given;
    }
    return device.isEmpty() ? QStringLiteral("COM%1 (no device)").arg(*number)
                            : QStringLiteral("COM%1 (%2)").arg(*number).arg(device);
}

PortTarget ResolvePort(const QString& given) {
    // The path case is the default: device starts as the given text and is replaced only for a
    // COMn name.
    PortTarget target{given, std::nullopt, given};
    // "COM3" or "com3": a number of the mapping; anything else is a path.
    const bool com = given.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    // Dropping three characters is valid only because com has shown that the text is at least that
    // long.
    const QStringView digits = com ? QStringView(given).sliced(3) : QStringView();
    // One to four ASCII digits without a leading zero, so COM1 to COM9999 fit and toInt cannot
    // overflow; "COM0", "COM03" and "COM12345" stay paths.
    const bool allDigits =
        !digits.isEmpty() && digits.size() <= 4 && digits.front() != u'0' &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (com && allDigits) {
        target.number = digits.toInt();
        target.device = serial::DevicePathForPort(*target.number).value_or(QString());
    }
    return target;
}

OpenProblem DiagnoseOpenFailure(const PortTarget& target, const std::optional<serial::OpenFailure>& failure) {
    using Kind = serial::OpenFailure::Kind;
    if (target.device.isEmpty()) {
        return {QStringLiteral("no device has the number COM%1").arg(target.number.value_or(0)),
                QStringLiteral("plug in the adapter, give its path with -p (e.g. -p /dev/ttyUSB0) or list "
                               "devices in VT28C71_PORTS")};
    }
    // A missing failure is treated as Other, so the cases below that read failure's fields are
    // reached only when it has a value.
    switch (failure ? failure->kind : Kind::Other) {
    case Kind::NoDevice:
        return {QStringLiteral("no such device"),
                QStringLiteral("check that the adapter is plugged in (ls /dev/serial/by-id/) or name another "
                               "port with -p")};
    case Kind::NotASerialDevice:
        return {QStringLiteral("not a serial device"),
                QStringLiteral("name a serial device with -p, e.g. -p /dev/ttyUSB0")};
    case Kind::NoPermission: {
        const QString group = failure->group.isEmpty() ? QStringLiteral("dialout") : failure->group;
        return {QStringLiteral("permission denied"),
                QStringLiteral("add yourself to the group %1 (sudo usermod -aG %1 $USER), then log in again")
                    .arg(group)};
    }
    case Kind::Held: {
        const std::optional<serial::PortHolder>& holder = failure->holder;
        const bool lockFile =
            holder && holder->way == serial::HoldWay::LockFile && !holder->lockFile.isEmpty();
        // A known holder gives "minicom (pid 412)", with the lock file added if that is how the
        // port is held; an unknown one leaves "another program", again with the lock file if there
        // is one.
        QString who = QStringLiteral("another program");
        if (holder && holder->known()) {
            who = lockFile ? QStringLiteral("%1 (pid %2, lock file %3)")
                                 .arg(holder->name)
                                 .arg(holder->pid)
                                 .arg(holder->lockFile)
                           : QStringLiteral("%1 (pid %2)").arg(holder->name).arg(holder->pid);
        } else if (lockFile) {
            who += QStringLiteral(" (lock file %1)").arg(holder->lockFile);
        }
        return {QStringLiteral("the port is in use by %1").arg(who),
                QStringLiteral("close that program (the window vt28c71-tester, a terminal program, "
                               "ModemManager) and try again")};
    }
    case Kind::Other:
        break;
    }
    // Reached for Other alone, with or without a failure, hence the second test of failure before
    // its system text is used.
    const QString system =
        failure && !failure->system.isEmpty() ? failure->system : QStringLiteral("unknown reason");
    return {QStringLiteral("it cannot be opened (%1)").arg(system),
            QStringLiteral("check the adapter and its driver, or name another port with -p")};
}

} // namespace cli
