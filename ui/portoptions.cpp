/*
 * Loading and saving open the same store and enter the same per-device group, so both reach the
 * same entries whichever link to the device the caller passes. Modes are written as words, and
 * reading tolerates missing or odd entries by falling back to a default or the nearest limit.
 */
#include "ui/portoptions.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "serial/portmap.h"

namespace ui {

namespace {

QSettings Store() {
    return QSettings(QStringLiteral("vt28c71"), QStringLiteral("vt28c71"));
}

// One group for each device; its path's slashes would make groups of their own.
QString Group(const QString& device) {
    // A key of /dev/ttyUSB0 gives the single group name ports/%2Fdev%2FttyUSB0.
    return QStringLiteral("ports/") + QString::fromLatin1(QUrl::toPercentEncoding(PortOptionsKey(device)));
}

} // namespace

QString PortOptionsKey(const QString& device) {
    // Links are resolved first; the result is empty when nothing exists at the path, and the path
    // as given then serves instead.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString stable = serial::StableName(canonical.isEmpty() ? device : canonical);
    return stable.isEmpty() ? (canonical.isEmpty() ? device : canonical) : stable;
}

PortOptions LoadPortOptions(const QString& device) {
    QSettings settings = Store();
    settings.beginGroup(Group(device));
    PortOptions options;
    const QString echo = settings.value(QStringLiteral("echo")).toString();
    // A missing entry or any other word counts as off.
    options.echo = echo == QLatin1String("on")     ? serial::EchoMode::On
                   : echo == QLatin1String("auto") ? serial::EchoMode::Auto
                                                   : serial::EchoMode::Off;
    options.rs485.enabled = settings.value(QStringLiteral("rs485"), false).toBool();
    // A stored 5000 becomes 1000 and -5 becomes 0, the range the dialog's boxes accept; text that
    // is no number reads as 0.
    options.rs485.delayBeforeMs = std::clamp(settings.value(QStringLiteral("rtsBeforeMs"), 0).toInt(), 0, 1000);
    options.rs485.delayAfterMs = std::clamp(settings.value(QStringLiteral("rtsAfterMs"), 0).toInt(), 0, 1000);
    options.rs485.rtsActiveHigh = settings.value(QStringLiteral("rtsActive")).toString() != QLatin1String("low");
    return options;
}

void SavePortOptions(const QString& device, const PortOptions& options) {
    QSettings settings = Store();
    settings.beginGroup(Group(device));
    // These words must stay the ones LoadPortOptions compares with, or the mode would load as off.
    settings.setValue(QStringLiteral("echo"), options.echo == serial::EchoMode::On     ? QStringLiteral("on")
                                              : options.echo == serial::EchoMode::Auto ? QStringLiteral("auto")
                                                                                       : QStringLiteral("off"));
    settings.setValue(QStringLiteral("rs485"), options.rs485.enabled);
    settings.setValue(QStringLiteral("rtsBeforeMs"), options.rs485.delayBeforeMs);
    settings.setValue(QStringLiteral("rtsAfterMs"), options.rs485.delayAfterMs);
    settings.setValue(QStringLiteral("rtsActive"),
                      options.rs485.rtsActiveHigh ? QStringLiteral("high") : QStringLiteral("low"));
}

} // namespace ui
