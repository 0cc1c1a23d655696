#include "controller/portwords.h"

namespace controller {

using serial::HoldWay;
using serial::OpenFailure;
using serial::PortHolder;

namespace {
QString WithSystemText(const QString& reason, const QString& system) {
    return system.isEmpty() ? reason : reason + QStringLiteral("（") + system + QStringLiteral("）");
}
} // namespace

QString HolderText(const PortHolder& holder) {
    // A name set off by blanks reads well between the Chinese words; "另一个程序" needs none.
    const QString who =
        holder.known() ? QLatin1Char(' ') + (holder.name.isEmpty() ? QStringLiteral("进程") : holder.name) +
                             QStringLiteral(" (pid ") + QString::number(holder.pid) + QStringLiteral(") ")
                       : QStringLiteral("另一个程序");
    switch (holder.way) {
    case HoldWay::OpenDescriptor:
        break;
    case HoldWay::ExclusiveMode:
        return QStringLiteral("被") + who + QStringLiteral("独占");
    case HoldWay::AdvisoryLock:
        return QStringLiteral("被") + who + QStringLiteral("加锁占用");
    case HoldWay::LockFile:
        return QStringLiteral("被") + who + QStringLiteral("占用，锁文件 ") + holder.lockFile;
    }
    return QStringLiteral("被") + who + QStringLiteral("占用");
}

QString OpenFailureText(const OpenFailure& failure) {
    using Kind = OpenFailure::Kind;
    switch (failure.kind) {
    case Kind::NoDevice:
        return WithSystemText(failure.device.isEmpty() ? QStringLiteral("这个端口号没有对应的设备")
                                                       : QStringLiteral("无此设备"),
                              failure.system);
    case Kind::NotASerialDevice:
        return WithSystemText(QStringLiteral("不是串口设备"), failure.system);
    case Kind::NoPermission:
        if (failure.group.isEmpty()) {
            return WithSystemText(QStringLiteral("没有权限打开该设备，请向管理员申请读写权限"),
                                  failure.system);
        }
        return WithSystemText(
            QStringLiteral("没有权限：请把自己加入 %1 组：sudo usermod -aG %1 $USER，然后重新登录")
                .arg(failure.group),
            failure.system);
    case Kind::Held:
        return WithSystemText(HolderText(failure.holder.value_or(PortHolder{})), failure.system);
    case Kind::Other:
        break;
    }
    return WithSystemText(QStringLiteral("打开失败"), failure.system);
}

} // namespace controller
