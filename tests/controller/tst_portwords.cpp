// The window's words for the serial component's facts about a port: who holds it and why it could
// not be opened, each with the system's own text.

#include <QTest>

#include "controller/portwords.h"

using serial::HoldWay;
using serial::OpenFailure;
using serial::PortHolder;
using Kind = OpenFailure::Kind;

// Lets QTest store an OpenFailure in a table column and QFETCH read it back. The macro has to
// stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(OpenFailure)

namespace {
// Holder and group start empty; the rows that need one fill it in afterwards.
OpenFailure Failure(Kind kind, const QString& device, const QString& system) {
    return OpenFailure{.kind = kind, .device = device, .system = system, .holder = {}, .group = {}};
}

// Device and system text are fixed, so the rows built with this differ only in their holder.
OpenFailure Held(PortHolder holder) {
    OpenFailure failure =
        Failure(Kind::Held, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("Device or resource busy"));
    failure.holder = std::move(holder);
    return failure;
}
} // namespace

class TestPortWords : public QObject {
    Q_OBJECT
private slots:
    void openFailureText_data() {
        QTest::addColumn<OpenFailure>("failure");
        QTest::addColumn<QString>("text");
        const QString missing = QStringLiteral("No such file or directory");
        QTest::newRow("no device by the path")
            << Failure(Kind::NoDevice, QStringLiteral("/dev/ttyUSB9"), missing)
            << QStringLiteral("无此设备（No such file or directory）");
        // An empty device means no path was found for the port number, and the wording speaks of
        // the number instead of the device.
        QTest::newRow("no device for the number")
            << Failure(Kind::NoDevice, {}, missing)
            << QStringLiteral("这个端口号没有对应的设备（No such file or directory）");
        QTest::newRow("not a serial device")
            << Failure(Kind::NotASerialDevice, QStringLiteral("/dev/null"),
                       QStringLiteral("Inappropriate ioctl for device"))
            << QStringLiteral("不是串口设备（Inappropriate ioctl for device）");
        // Without a group there is nothing to join, so the text sends the user to the
        // administrator.
        OpenFailure denied =
            Failure(Kind::NoPermission, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("Permission denied"));
        QTest::newRow("no permission, root's device")
            << denied << QStringLiteral("没有权限打开该设备，请向管理员申请读写权限（Permission denied）");
        // The row above already holds its own copy, so setting the group here changes only the
        // next row.
        denied.group = QStringLiteral("dialout");
        QTest::newRow("no permission, a group may")
            << denied
            << QStringLiteral("没有权限：请把自己加入 dialout 组：sudo usermod -aG dialout "
                              "$USER，然后重新登录（Permission denied）");
        QTest::newRow("held open")
            << Held(PortHolder{812, QStringLiteral("ModemManager"), HoldWay::OpenDescriptor, {}})
            << QStringLiteral("被 ModemManager (pid 812) 占用（Device or resource busy）");
        QTest::newRow("exclusive mode")
            << Held(PortHolder{90, QStringLiteral("minicom"), HoldWay::ExclusiveMode, {}})
            << QStringLiteral("被 minicom (pid 90) 独占（Device or resource busy）");
        // A holder without a name is called by the general word for a process, but its pid is
        // still given.
        QTest::newRow("locked") << Held(PortHolder{91, {}, HoldWay::AdvisoryLock, {}})
                                << QStringLiteral("被 进程 (pid 91) 加锁占用（Device or resource busy）");
        // The fourth member is the lock file's path, which the text names after the pid.
        QTest::newRow("lock file")
            << Held(PortHolder{92, QStringLiteral("cu"), HoldWay::LockFile,
                               QStringLiteral("/run/lock/LCK..ttyUSB0")})
            << QStringLiteral(
                   "被 cu (pid 92) 占用，锁文件 /run/lock/LCK..ttyUSB0（Device or resource busy）");
        // With pid 0 and no name the text says "another program" and gives no pid. The way of
        // holding still picks the verb, here the one for exclusive use.
        QTest::newRow("holder out of sight") << Held(PortHolder{0, {}, HoldWay::ExclusiveMode, {}})
                                             << QStringLiteral("被另一个程序独占（Device or resource busy）");
        // With no system text the brackets are left out as well, not shown empty.
        QTest::newRow("other, no system text")
            << Failure(Kind::Other, QStringLiteral("/dev/ttyS0"), {}) << QStringLiteral("打开失败");
    }
    void openFailureText() {
        QFETCH(OpenFailure, failure);
        // The whole sentence is compared, so a changed bracket or space in the wording fails its
        // row.
        QTEST(controller::OpenFailureText(failure), "text");
    }
};

QTEST_GUILESS_MAIN(TestPortWords)
#include "tst_portwords.moc"
