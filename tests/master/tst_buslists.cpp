// The lists of a bus: addresses and ranges, a port's own list after its last colon, and the judge
// that tells a shared address from a bad line.

#include <QtTest>

#include "master/addresslist.h"
#include "master/collision.h"

using master::AddressList;

// Puts tables of text and counts through the address-list parser, the port splitter and the
// collision judge, and compares each result with the row's expected column. A data method fills
// the rows, and the slot it is named after runs once per row. An empty AddressList is a marker in
// the first two tables: a refused text in one, a port without its own list in the other. The
// metatype declaration lets a list travel through a test column.
Q_DECLARE_METATYPE(master::AddressList)

class BusLists : public QObject {
    Q_OBJECT
private slots:
    void addressLists_data();
    void addressLists();
    void portsWithLists_data();
    void portsWithLists();
    void sharedAddress_data();
    void sharedAddress();
};

void BusLists::addressLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<AddressList>("addresses"); // empty: refused
    QTest::addColumn<QString>("written");       // as AddressListText writes it back, or the problem
    QTest::newRow("ranges") << "1,2,5-8" << AddressList{1, 2, 5, 6, 7, 8} << "1,2,5-8";
    // The second 3 is dropped and nothing is sorted. A run of two is written as 1,2, while a run
    // of three such as 247 to 249 becomes a range.
    QTest::newRow("in the order given, each once") << "7,3,3,1-2" << AddressList{7, 3, 1, 2} << "7,3,1,2";
    QTest::newRow("blanks") << " 1 , 3-4 " << AddressList{1, 3, 4} << "1,3,4";
    QTest::newRow("the highest") << "247-249" << AddressList{247, 248, 249} << "247-249";
    QTest::newRow("250") << "1,250" << AddressList{} << "250 is the address request";
    // A range is refused whole when it reaches 250; the usable part, 240 to 249, is not returned.
    QTest::newRow("250 in a range") << "240-250" << AddressList{} << "250 is the address request";
    QTest::newRow("0") << "0,1" << AddressList{} << "0 is no module's address";
    QTest::newRow("backwards") << "8-5" << AddressList{} << "ranges from low to high (5-8, not 8-5)";
    QTest::newRow("empty item") << "1,,2" << AddressList{} << "a list of addresses and ranges";
    QTest::newRow("open range") << "5-" << AddressList{} << "a list of addresses and ranges";
    QTest::newRow("a sign") << "-5" << AddressList{} << "a list of addresses and ranges";
    QTest::newRow("hex") << "0x10" << AddressList{} << "a list of addresses and ranges";
    QTest::newRow("nothing") << "" << AddressList{} << "a list of addresses and ranges";
}

void BusLists::addressLists() {
    QFETCH(QString, text);
    QFETCH(AddressList, addresses);
    QFETCH(QString, written);
    const auto parsed = master::ParseAddressList(text);
    // For a refused text, written holds a fragment of the problem, so containment is enough. The
    // return keeps the row from std::get<AddressList>, which throws when the variant holds a
    // QString.
    if (addresses.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(parsed));
        QVERIFY2(std::get<QString>(parsed).contains(written), qPrintable(std::get<QString>(parsed)));
        return;
    }
    QVERIFY(std::holds_alternative<AddressList>(parsed));
    QCOMPARE(std::get<AddressList>(parsed), addresses);
    QCOMPARE(master::AddressListText(addresses), written);
}

void BusLists::portsWithLists_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("port");
    QTest::addColumn<AddressList>("addresses"); // empty: no list of its own
    QTest::newRow("a device") << "/dev/ttyUSB0"
                              << "/dev/ttyUSB0" << AddressList{};
    QTest::newRow("a device with its list") << "/dev/ttyUSB0:1-3"
                                            << "/dev/ttyUSB0" << AddressList{1, 2, 3};
    QTest::newRow("COMn with its list") << "COM3:5,7"
                                        << "COM3" << AddressList{5, 7};
    // What follows the last colon here is 1.0-port0, which is no address list, so the whole name
    // stays the port. In the next row the tail is 4, and only that is cut off.
    QTest::newRow("a by-path name") << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
                                    << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
                                    << AddressList{};
    QTest::newRow("a by-path name with its list")
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:4"
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0" << AddressList{4};
}

void BusLists::portsWithLists() {
    QFETCH(QString, given);
    QFETCH(QString, port);
    QFETCH(AddressList, addresses);
    const auto split = master::SplitPortAddresses(given);
    QVERIFY(std::holds_alternative<master::PortWithAddresses>(split));
    const auto& found = std::get<master::PortWithAddresses>(split);
    QCOMPARE(found.port, port);
    // A missing list and an empty one compare equal here, which lets the table use an empty list
    // for "none".
    QCOMPARE(found.addresses.value_or(AddressList{}), addresses);
}

void BusLists::sharedAddress_data() {
    using Health = master::AddressHealth;
    QTest::addColumn<QList<Health>>("modules");
    QTest::addColumn<AddressList>("named");
    QTest::newRow("all clean") << QList<Health>{{1, 20, 20, 0}, {2, 20, 20, 0}} << AddressList{};
    // Address 3 has 8 garbled of 20 and is named. The single garbled reply of address 2 neither
    // names it nor spoils it as a clean neighbour.
    QTest::newRow("one garbled, the others clean")
        << QList<Health>{{1, 20, 20, 0}, {2, 20, 20, 1}, {3, 20, 12, 8}} << AddressList{3};
    QTest::newRow("every module garbled: the line")
        << QList<Health>{{1, 20, 14, 6}, {2, 20, 12, 8}} << AddressList{};
    QTest::newRow("alone on the line") << QList<Health>{{3, 20, 0, 20}} << AddressList{};
    // A silent neighbour proves nothing about the line, so address 3 stays unnamed even with 20 of
    // 20 garbled.
    QTest::newRow("the others silent") << QList<Health>{{1, 20, 0, 0}, {3, 20, 0, 20}} << AddressList{};
    QTest::newRow("now and then") << QList<Health>{{1, 20, 20, 0}, {3, 20, 18, 2}} << AddressList{};
    // Both replies of address 3 are garbled, yet two are too few to name it.
    QTest::newRow("too few to tell") << QList<Health>{{1, 2, 2, 0}, {3, 2, 0, 2}} << AddressList{};
}

void BusLists::sharedAddress() {
    QFETCH(QList<master::AddressHealth>, modules);
    QFETCH(AddressList, named);
    QCOMPARE(master::LikelyCollisions(modules, 3), named);
}

QTEST_GUILESS_MAIN(BusLists)
#include "tst_buslists.moc"
