#include "cli/porttarget.h"

#include <cerrno>
#include <cstring>

#include <QRegularExpression>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    PortTarget target{given, std::nullopt, given};
    static const QRegularExpression comNumber(QStringLiteral("^COM([1-9][0-9]{0,3})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = comNumber.match(given); match.hasMatch()) {
        target.number = match.captured(1).toInt();
        target.device = serial::DevicePathForPort(*target.number).value_or(QString());
    }
    return target;
}

OpenProblem DiagnoseOpenFailure(const PortTarget& target, const QString& reason) {
    if (target.device.isEmpty()) {
        return {QStringLiteral("no device has the number COM%1").arg(target.number.value_or(0)),
                QStringLiteral("plug in the adapter, give its path with -p (e.g. -p /dev/ttyUSB0) or list "
                               "devices in VT28C71_PORTS")};
    }
    const QByteArray path = target.device.toLocal8Bit();
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {QStringLiteral("no such device"),
                    QStringLiteral("check that the adapter is plugged in (ls /dev/serial/by-id/) or name "
                                   "another port with -p")};
        }
        if (errno == EACCES) {
            return {QStringLiteral("permission denied"), QStringLiteral("check the permissions of the path")};
        }
        return {QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("name another port with -p")};
    }
    if (!S_ISCHR(info.st_mode)) {
        return {QStringLiteral("not a serial device"),
                QStringLiteral("name a serial device with -p, e.g. -p /dev/ttyUSB0")};
    }
    if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        const struct group* owner = ::getgrgid(info.st_gid);
        const QString group = owner ? QString::fromLocal8Bit(owner->gr_name) : QStringLiteral("dialout");
        return {QStringLiteral("permission denied"),
                QStringLiteral("add yourself to the group %1 (sudo usermod -aG %1 $USER), then log in again")
                    .arg(group)};
    }
    // Held, or refused for another reason: a look of our own, which changes nothing on the line.
    const int descriptor = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    bool held = descriptor < 0 && errno == EBUSY;
    bool terminal = true;
    if (descriptor >= 0) {
        terminal = ::isatty(descriptor) == 1;
        held = terminal && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(descriptor);
    }
    if (!terminal) {
        return {QStringLiteral("not a serial device"),
                QStringLiteral("name a serial device with -p, e.g. -p /dev/ttyUSB0")};
    }
    if (held) {
        return {QStringLiteral("the port is in use by another program"),
                QStringLiteral("close the program that holds it (the window vt28c71-tester, a terminal "
                               "program, ModemManager) and try again")};
    }
    return {QStringLiteral("it cannot be opened (%1)").arg(reason),
            QStringLiteral("check the adapter and its driver, or name another port with -p")};
}

} // namespace cli
