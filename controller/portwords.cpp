/*
 * Turns the serial component's facts about a port into one line of translated text.
 * OpenFailureText picks a reason by failure kind, handing a held port to HolderText, and
 * WithSystemText then adds the system's text. Every fixed phrase goes through Words, and nothing
 * is kept between calls.
 */
#include "controller/portwords.h"

#include <QCoreApplication>

namespace controller {

using serial::HoldWay;
using serial::OpenFailure;
using serial::PortHolder;

namespace {
// The context here must equal the one in each QT_TRANSLATE_NOOP, which only marks a literal for
// extraction; with a different context the lookup finds nothing and the Chinese source text is
// shown.
QString Words(const char* text) {
    return QCoreApplication::translate("controller::PortWords", text);
}

// Both texts go into one arg call, so a "%1" or "%2" inside the reason is not taken for a
// placeholder, as it would be with chained calls.
QString WithSystemText(const QString& reason, const QString& system) {
    return system.isEmpty()
               ? reason
               : Words(QT_TRANSLATE_NOOP("controller::PortWords", "%1（%2）")).arg(reason, system);
}
} // namespace

QString HolderText(const PortHolder& holder) {
    // A name set off by blanks reads well between the Chinese words; "另一个程序" needs none.
    const QString who =
        holder.known()
            ? Words(QT_TRANSLATE_NOOP("controller::PortWords", " %1 (pid %2) "))
                  .arg(holder.name.isEmpty() ? Words(QT_TRANSLATE_NOOP("controller::PortWords", "进程"))
                                             : holder.name,
                       QString::number(holder.pid))
            : Words(QT_TRANSLATE_NOOP("controller::PortWords", "另一个程序"));
    // OpenDescriptor leaves the switch for the plain wording at the end, which also serves a value
    // outside the enumerators.
    switch (holder.way) {
    case HoldWay::OpenDescriptor:
        break;
    case HoldWay::ExclusiveMode:
        return Words(QT_TRANSLATE_NOOP("controller::PortWords", "被%1独占")).arg(who);
    case HoldWay::AdvisoryLock:
        return Words(QT_TRANSLATE_NOOP("controller::PortWords", "被%1加锁占用")).arg(who);
    case HoldWay::LockFile:
        return Words(QT_TRANSLATE_NOOP("controller::PortWords", "被%1占用，锁文件 %2"))
            .arg(who, holder.lockFile);
    }
    return Words(QT_TRANSLATE_NOOP("controller::PortWords", "被%1占用")).arg(who);
}

QString OpenFailureText(const OpenFailure& failure) {
    using Kind = OpenFailure::Kind;
    switch (failure.kind) {
    case Kind::NoDevice:
        return WithSystemText(
            failure.device.isEmpty()
                ? Words(QT_TRANSLATE_NOOP("controller::PortWords", "这个端口号没有对应的设备"))
                : Words(QT_TRANSLATE_NOOP("controller::PortWords", "无此设备")),
            failure.system);
    case Kind::NotASerialDevice:
        return WithSystemText(Words(QT_TRANSLATE_NOOP("controller::PortWords", "不是串口设备")),
                              failure.system);
    case Kind::NoPermission:
        if (failure.group.isEmpty()) {
            return WithSystemText(Words(QT_TRANSLATE_NOOP("controller::PortWords",
                                                          "没有权限打开该设备，请向管理员申请读写权限")),
                                  failure.system);
        }
        // One arg call fills both places: group "dialout" gives "sudo usermod -aG dialout $USER".
        return WithSystemText(
            Words(QT_TRANSLATE_NOOP("controller::PortWords",
                                    "没有权限：请把自己加入 %1 组：sudo usermod -aG %1 $USER，然后重新登录"))
                .arg(failure.group),
            failure.system);
    case Kind::Held:
        // Without a recorded holder, a default-constructed one is worded instead, so the empty
        // optional is never dereferenced.
        return WithSystemText(HolderText(failure.holder.value_or(PortHolder{})), failure.system);
    case Kind::Other:
        break;
    }
    return WithSystemText(Words(QT_TRANSLATE_NOOP("controller::PortWords", "打开失败")), failure.system);
}

} // namespace controller
