// Which device each port number stands for.

#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>

#include "serial/portmap.h"

using serial::PortDevice;

namespace {
// Keeps order, repeats and empty entries, so the position in the result plus one is the COM number
// that the rows speak of.
QStringList Paths(const QList<PortDevice>& devices) {
    QStringList paths;
    for (const PortDevice& device : devices) {
        paths.append(device.path);
    }
    return paths;
}

// Each description is derived from its path, so orderPorts can tell whether a description is still
// attached to its own device after the sorting.
QList<PortDevice> Listed(const QStringList& paths) {
    QList<PortDevice> devices;
    for (const QString& path : paths) {
        devices.append({path, QStringLiteral("about ") + path});
    }
    return devices;
}
} // namespace

class TestPortMap : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and each data row, also when a failed check
    // returned early, so a value set by one test can't change the port numbers seen by the next.
    void cleanup() { qunsetenv("VT28C71_PORTS"); }

    void orderPorts_data();
    void orderPorts();
    void namedDeviceKeepsItsDescription();
    void currentPortsReadTheEnvironmentAfresh();
    void symlinkNamesAListedDevice();
    void deviceBehind_data();
    void deviceBehind();
};

void TestPortMap::orderPorts_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("com"); // COM1, COM2, ...

    QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{};
    // Natural order compares the digits as a number: ttyUSB2 comes before ttyUSB10 and ttyS2
    // before ttyS10, where a plain text sort would reverse both pairs.
    QTest::newRow("USB adapters first, each group in natural order")
        << QStringList{} << QStringList{"/dev/ttyS1",   "/dev/ttyUSB10", "/dev/ttyS0", "/dev/ttyUSB2",
                                        "/dev/ttyACM1", "/dev/ttyS10",   "/dev/ttyS2", "/dev/ttyACM0"}
        << QStringList{"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyUSB2", "/dev/ttyUSB10",
                       "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS10"};
    // The variable's entries aren't sorted (pts/7 stays ahead of pts/3); the machine's own ports
    // behind them still are, with ttyUSB0 ahead of ttyS0.
    QTest::newRow("the variable first, in its order")
        << QStringList{"/dev/pts/7", "/tmp/sensor", "/dev/pts/3"} << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}
        << QStringList{"/dev/pts/7", "/tmp/sensor", "/dev/pts/3", "/dev/ttyUSB0", "/dev/ttyS0"};
    QTest::newRow("devices the variable names are left out of the rest")
        << QStringList{"/dev/ttyUSB1", "/dev/ttyS0"}
        << QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}
        << QStringList{"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyUSB0"};
    // An empty entry keeps its number and names no device: COM3 stays PATH_B.
    QTest::newRow("PATH_A::PATH_B") << QStringList{"/dev/pts/1", "", "/dev/pts/2"}
                                    << QStringList{"/dev/ttyUSB0"}
                                    << QStringList{"/dev/pts/1", "", "/dev/pts/2", "/dev/ttyUSB0"};
    // Both empty entries take a number, so the path between them is COM2 and the first machine
    // port becomes COM4.
    QTest::newRow("empty entries first and last")
        << QStringList{"", "/dev/pts/2", ""} << QStringList{"/dev/ttyUSB0"}
        << QStringList{"", "/dev/pts/2", "", "/dev/ttyUSB0"};
    QTest::newRow("a device listed twice counts once")
        << QStringList{} << QStringList{"/dev/ttyUSB0", "/dev/ttyS4", "/dev/ttyUSB0"}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS4"};
    // 010 counts as ten and lands after 9, with its spelling kept in the path; the name without a
    // number goes ahead of ttyUSB1.
    QTest::newRow("numbers compare by value, leading zeros too")
        << QStringList{} << QStringList{"/dev/ttyUSB010", "/dev/ttyUSB9", "/dev/ttyUSB1", "/dev/ttyUSB"}
        << QStringList{"/dev/ttyUSB", "/dev/ttyUSB1", "/dev/ttyUSB9", "/dev/ttyUSB010"};
    QTest::newRow("other devices after the adapters")
        << QStringList{} << QStringList{"/dev/rfcomm0", "/dev/ttyAMA0", "/dev/ttyACM3", "/dev/ttyS0"}
        << QStringList{"/dev/ttyACM3", "/dev/rfcomm0", "/dev/ttyAMA0", "/dev/ttyS0"};
}

void TestPortMap::orderPorts() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, available);
    QFETCH(QStringList, com);
    const QList<PortDevice> ordered = serial::OrderPorts(environment, Listed(available));
    QCOMPARE(Paths(ordered), com);
    for (const PortDevice& device : ordered) {
        // Paths from the variable are passed to OrderPorts without a description, so only devices
        // that come from the available list alone are checked here.
        if (!environment.contains(device.path)) {
            QCOMPARE(device.description, QStringLiteral("about ") + device.path);
        }
    }
}

// A path in the variable that is also a listed device must come back with the listed description;
// one that isn't listed, here /dev/pts/4, gets an empty description.
void TestPortMap::namedDeviceKeepsItsDescription() {
    PortDevice adapter("/dev/ttyUSB0", "USB-Serial Controller");
    adapter.vendorId = 0x0403;
    adapter.productId = 0x6001;
    const QList<PortDevice> ordered = serial::OrderPorts({"/dev/ttyUSB0", "/dev/pts/4"}, {adapter});
    QCOMPARE(ordered, (QList<PortDevice>{adapter, {"/dev/pts/4", QString()}}));
}

void TestPortMap::currentPortsReadTheEnvironmentAfresh() {
    qputenv("VT28C71_PORTS", "/tmp/first:/tmp/second");
    // Only the first two entries are compared, because the ports that follow depend on the machine
    // running the test.
    QCOMPARE(Paths(serial::CurrentPorts()).mid(0, 2), (QStringList{"/tmp/first", "/tmp/second"}));
    QCOMPARE(serial::DevicePathForPort(2), QStringLiteral("/tmp/second"));
    // Past the variable's entries, the machine's ports in their order.
    const QList<PortDevice> current = serial::CurrentPorts();
    // COM3 is index 2. On a machine without ports the list ends after the two entries, so the
    // expected value is then no path at all, and reading at(2) would be out of range.
    const auto third = current.size() > 2 ? std::optional<QString>(current.at(2).path) : std::nullopt;
    QCOMPARE(serial::DevicePathForPort(3), third);

    // Empty entries name no device and keep their numbers.
    qputenv("VT28C71_PORTS", "::/tmp/other");
    // "::/tmp/other" splits into "", "" and "/tmp/other": the first two hold their places in
    // CurrentPorts, yet looking up their numbers gives no path.
    QVERIFY(!serial::DevicePathForPort(1));
    QVERIFY(!serial::DevicePathForPort(2));
    QCOMPARE(serial::DevicePathForPort(3), QStringLiteral("/tmp/other"));
    QCOMPARE(Paths(serial::CurrentPorts()).mid(0, 3), (QStringList{"", "", "/tmp/other"}));
    // Numbers start at 1, so zero and negative ones must give no path instead of reaching in front
    // of the list.
    QVERIFY(!serial::DevicePathForPort(0));
    QVERIFY(!serial::DevicePathForPort(-1));

    // Set to nothing, the variable names no ports: the machine's come first.
    qputenv("VT28C71_PORTS", "");
    // Splitting an empty string would yield one empty entry and shift the machine's ports to COM2
    // onwards; equal sizes show that no such entry is added.
    QCOMPARE(serial::CurrentPorts().size(), QSerialPortInfo::availablePorts().size());

    // Without the variable, the machine's ports alone.
    qunsetenv("VT28C71_PORTS");
    const QList<PortDevice> machine = serial::CurrentPorts();
    QCOMPARE(machine.size(), QSerialPortInfo::availablePorts().size());
    // The first number past the end has no device.
    QVERIFY(!serial::DevicePathForPort(static_cast<int>(machine.size()) + 1));
}

void TestPortMap::symlinkNamesAListedDevice() {
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty()) {
        QSKIP("this machine lists no serial ports");
    }
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString link = scratch.filePath(QStringLiteral("sensor"));
    QVERIFY(QFile::link(ports.first().systemLocation(), link));
    // The environment holds bytes, so the path is converted with the encoding Qt uses for file
    // names.
    qputenv("VT28C71_PORTS", QFile::encodeName(link));

    const QList<PortDevice> current = serial::CurrentPorts();
    // The entry keeps the link as its path but carries the description of the device the link
    // leads to.
    QCOMPARE(current.first(), (PortDevice{link, ports.first().description()}));
    QVERIFY(!Paths(current).contains(ports.first().systemLocation()));
    // The link stands in for the port it leads to: with three ports listed there are still three,
    // not four.
    QCOMPARE(current.size(), ports.size());
}

// A device that went away is found again by the path it was opened by when it has no stable name
// (a link stays the link); that path is back once it leads to a character device.
void TestPortMap::deviceBehind_data() {
    QTest::addColumn<QString>("target"); // what the path is made as: "device", "file", "none"
    QTest::addColumn<bool>("viaLink");
    QTest::addColumn<bool>("back");
    QTest::newRow("a device") << "device" << false << true;
    QTest::newRow("a link to a device") << "device" << true << true;
    QTest::newRow("a link to nothing") << "none" << true << false;
    QTest::newRow("a link to a file") << "file" << true << false;
    QTest::newRow("a file") << "file" << false << false;
    QTest::newRow("nothing") << "none" << false << false;
}

void TestPortMap::deviceBehind() {
    QFETCH(QString, target);
    QFETCH(bool, viaLink);
    QFETCH(bool, back);
    QTemporaryDir scratch;
    // /dev/null serves as the character device because it exists without serial hardware. For
    // "none" the scratch path isn't created, so a link to it dangles.
    QString path = target == "device" ? QStringLiteral("/dev/null") : scratch.filePath(QStringLiteral("target"));
    if (target == "file") {
        // Opening for writing creates the empty file, which is closed again at the end of this
        // block.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (viaLink) {
        const QString link = scratch.filePath(QStringLiteral("sensor"));
        QVERIFY(QFile::link(path, link));
        path = link;
    }
    // The path to return to is the given one in each row, whether or not something exists there; a
    // link isn't replaced by its target.
    QCOMPARE(serial::ReturnPath(path), path);
    // For a link, the expected result is the device it resolves to, not the link itself; an empty
    // string stands for a path that isn't back.
    QCOMPARE(serial::DeviceBehind(path), back ? QStringLiteral("/dev/null") : QString());
}

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
