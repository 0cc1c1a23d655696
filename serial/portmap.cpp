#include "serial/portmap.h"

#include <algorithm>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "serial/systemports.h"

namespace serial {

namespace {
bool IsUsbAdapter(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Natural order: runs of digits compare by their value, so ttyUSB2 comes before ttyUSB10.
bool NaturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && IsDigit(a[i])) {
                ++i;
            }
            while (j < b.size() && IsDigit(b[j])) {
                ++j;
            }
            // Compare the numbers without their leading zeros: first by length, then digit by digit.
            QStringView numberA = QStringView(a).sliced(startA, i - startA);
            QStringView numberB = QStringView(b).sliced(startB, j - startB);
            while (numberA.size() > 1 && numberA.front() == QLatin1Char('0')) {
                numberA = numberA.sliced(1);
            }
            while (numberB.size() > 1 && numberB.front() == QLatin1Char('0')) {
                numberB = numberB.sliced(1);
            }
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (const int order = numberA.compare(numberB); order != 0) {
                return order < 0;
            }
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) {
        return (a.size() - i) < (b.size() - j);
    }
    return a < b; // equal in natural order ("tty01" and "tty1"): any fixed order will do
}
} // namespace

QList<PortDevice> OrderPorts(const QStringList& fromEnvironment, const QList<PortDevice>& available) {
    QList<PortDevice> ordered;
    QStringList named;
    for (const QString& path : fromEnvironment) {
        if (path.isEmpty()) {
            ordered.append(PortDevice{}); // the number stays, with no device
            continue;
        }
        const auto listed = std::find_if(available.cbegin(), available.cend(),
                                         [&](const PortDevice& device) { return device.path == path; });
        PortDevice device = listed != available.cend() ? *listed : PortDevice{};
        device.path = path;
        ordered.append(device);
        named.append(path);
    }

    QList<PortDevice> rest;
    for (const PortDevice& device : available) {
        const bool seen = std::any_of(rest.cbegin(), rest.cend(),
                                      [&](const PortDevice& other) { return other.path == device.path; });
        if (!device.path.isEmpty() && !named.contains(device.path) && !seen) {
            rest.append(device);
        }
    }
    std::stable_sort(rest.begin(), rest.end(), [](const PortDevice& a, const PortDevice& b) {
        const bool usbA = IsUsbAdapter(a.path);
        const bool usbB = IsUsbAdapter(b.path);
        if (usbA != usbB) {
            return usbA;
        }
        return NaturalLess(a.path, b.path);
    });
    ordered.append(rest);
    return ordered;
}

namespace {
// The variable's entries, empty ones included: each keeps its number. A variable set to nothing names
// no ports at all, as if it were not set.
QStringList NamedPorts() {
    const QString value = qEnvironmentVariable("VT28C71_PORTS");
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(':'));
}

const QString ByIdFolder = QStringLiteral("/dev/serial/by-id");

// The links under /dev/serial/by-id/ by the device each leads to.
QHash<QString, QString> StableNames() {
    QHash<QString, QString> names;
    const QFileInfoList links =
        QDir(ByIdFolder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (const QString target = link.canonicalFilePath(); !target.isEmpty()) {
            names.insert(target, link.absoluteFilePath());
        }
    }
    return names;
}

QString StableNameIn(const QHash<QString, QString>& names, const QString& path) {
    const QString name = names.value(QFileInfo(path).canonicalFilePath());
    return name == path ? QString() : name; // named by its stable name already
}
} // namespace

QString StableName(const QString& devicePath) {
    return devicePath.isEmpty() ? QString() : StableNameIn(StableNames(), devicePath);
}

QString ReturnPath(const QString& devicePath) {
    const QString stable = StableName(QFileInfo(devicePath).canonicalFilePath());
    return stable.isEmpty() ? devicePath : stable;
}

QString DeviceBehind(const QString& path) {
    if (path.isEmpty())
        return {};
    struct stat node {};
    if (::stat(QFile::encodeName(path).constData(), &node) != 0 || !S_ISCHR(node.st_mode))
        return {};
    return QFileInfo(path).canonicalFilePath();
}

QList<PortDevice> CurrentPorts() {
    const QStringList fromEnvironment = NamedPorts();

    // A listed device that the variable names under another path (a symlink such as
    // /dev/serial/by-id/...) takes that path, so that OrderPorts leaves it out of the rest and the
    // variable's entry shows its description.
    QList<std::pair<QString, QString>> namedCanonical; // canonical path, path as named
    for (const QString& path : fromEnvironment) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty()) {
            namedCanonical.append({canonical, path});
        }
    }
    QList<PortDevice> available = SystemPorts();
    for (PortDevice& device : available) {
        const QString canonical = QFileInfo(device.path).canonicalFilePath();
        for (const auto& [named, asNamed] : namedCanonical) {
            if (!canonical.isEmpty() && canonical == named) {
                device.path = asNamed;
                break;
            }
        }
    }
    QList<PortDevice> ordered = OrderPorts(fromEnvironment, available);
    const QHash<QString, QString> stableNames = StableNames();
    for (PortDevice& device : ordered) {
        if (!device.path.isEmpty()) {
            device.stableName = StableNameIn(stableNames, device.path);
        }
    }
    return ordered;
}

std::optional<QString> DevicePathForPort(int number) {
    if (number < 1) {
        return std::nullopt;
    }
    // The variable's entries come first, each under its own path: listing the system's ports, which
    // reads a file for every terminal device, would change nothing.
    if (const QStringList named = NamedPorts(); number <= named.size()) {
        const QString& path = named.at(number - 1);
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    const QList<PortDevice> ports = CurrentPorts();
    if (number > ports.size() || ports.at(number - 1).path.isEmpty()) {
        return std::nullopt;
    }
    return ports.at(number - 1).path;
}

} // namespace serial
