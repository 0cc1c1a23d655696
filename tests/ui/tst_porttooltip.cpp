// The port list's tooltips: what each number's device is, and who holds it.

#include <QFile>
#include <QTest>

#include "ui/porttooltip.h"
#include "tests/serial/ptypair.h"
#include "tests/support/holdingprocess.h"

using serial::HoldWay;
using serial::PortDevice;
using serial::PortHolder;

namespace {
// Fills in what the PortDevice constructor does not take: the stable name and the USB ids. The ids
// stay optional here, so a row could leave either out.
PortDevice Adapter(const QString& path, const QString& stableName, const QString& description,
                   std::optional<quint16> vendor, std::optional<quint16> product) {
    PortDevice device(path, description);
    device.stableName = stableName;
    device.vendorId = vendor;
    device.productId = product;
    return device;
}
} // namespace

// QFETCH and addColumn carry column values through QMetaType, which must know this type. The macro
// specialises a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<PortHolder>)

class TestPortTooltip : public QObject {
    Q_OBJECT
private slots:
    void text_data() {
        QTest::addColumn<PortDevice>("device");
        QTest::addColumn<std::optional<PortHolder>>("holder");
        QTest::addColumn<QString>("tooltip");
        // An empty optional stands for a port that nobody holds, which must add no holder line.
        const std::optional<PortHolder> free;
        const QString stable =
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0");
        const PortDevice ftdi = Adapter("/dev/ttyUSB0", stable, "FT232R USB UART", 0x0403, 0x6001);

        QTest::newRow("no device") << PortDevice() << free << QStringLiteral("无设备");
        QTest::newRow("pseudo-terminal")
            << PortDevice("/dev/pts/3", "") << free << QStringLiteral("/dev/pts/3");
        // Each known fact takes its own line, in the order path, stable name, description with
        // ids. The ids are four hex digits, zero-padded: 0x0403 gives 0403.
        QTest::newRow("USB adapter") << ftdi << free
                                     << "/dev/ttyUSB0\n" + stable + "\nFT232R USB UART (USB 0403:6001)";
        // An empty stable name leaves no blank line, and without a description the ids lose their
        // parentheses.
        QTest::newRow("ids without a description") << Adapter("/dev/ttyACM0", "", "", 0x2341, 0x0043) << free
                                                   << QStringLiteral("/dev/ttyACM0\nUSB 2341:0043");
        QTest::newRow("held open") << ftdi
                                   << std::optional(
                                          PortHolder{812, "ModemManager", HoldWay::OpenDescriptor, {}})
                                   << "/dev/ttyUSB0\n" + stable +
                                          "\nFT232R USB UART (USB 0403:6001)\n被 ModemManager (pid 812) 占用";
        // Only this way of holding names a file, so the lock's path follows the pid on the same
        // line.
        QTest::newRow("held by a lock file")
            << PortDevice("/dev/ttyS0", "")
            << std::optional(PortHolder{77, "minicom", HoldWay::LockFile, "/run/lock/LCK..ttyS0"})
            << QStringLiteral("/dev/ttyS0\n被 minicom (pid 77) 占用，锁文件 /run/lock/LCK..ttyS0");
        // With pid 0 and no name there is nothing to identify, so the text speaks of another
        // program rather than printing "pid 0".
        QTest::newRow("held in exclusive mode by a program not seen")
            << PortDevice("/dev/ttyS1", "") << std::optional(PortHolder{0, {}, HoldWay::ExclusiveMode, {}})
            << QStringLiteral("/dev/ttyS1\n被另一个程序独占");
    }
    void text() {
        QFETCH(PortDevice, device);
        QFETCH(std::optional<PortHolder>, holder);
        QFETCH(QString, tooltip);
        QCOMPARE(ui::PortTooltip(device, holder), tooltip);
    }

    // Over real devices: the holder is found for the entry it holds, and only there.
    void holdersLookedUp() {
        testsupport::PtyPair free;
        testsupport::PtyPair held;
        QVERIFY(free.ok() && held.ok());
        testsupport::HoldingProcess reader(testsupport::HoldingProcess::Way::Reader, held.slavePath(), "cat");
        // The lookup below finds a holder only once the process has the port open, so this check
        // must come first.
        QVERIFY(reader.holding());
        const QList<PortDevice> devices{{free.slavePath(), ""}, PortDevice(), {held.slavePath(), ""}};
        // Asks for five tips from three devices: indexes 3 and 4 lie past the list and read like
        // the default-constructed device at index 1.
        const QStringList tips = ui::PortTooltips(devices, 5);
        QCOMPARE(tips,
                 (QStringList{free.slavePath(), QStringLiteral("无设备"),
                              held.slavePath() + QStringLiteral("\n被 cat (pid %1) 占用").arg(reader.pid()),
                              QStringLiteral("无设备"), QStringLiteral("无设备")}));
    }
};

// Tooltips are built as plain strings, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPortTooltip)
#include "tst_porttooltip.moc"
