/*
 * Turns typed address lists such as "1,2,5-8" into module addresses and back, and splits such a
 * list off a port name. SplitPortAddresses hands the text after the port to ParseAddressList,
 * which reads numbers with Number and tests range ends with OutOfRange. A problem comes back as
 * text in the variant, not as an exception. AddressListText goes the other way and keeps the order
 * it is given.
 */
#include "master/addresslist.h"

#include <QRegularExpression>
#include <QStringList>

namespace master {

namespace {

// A whole number in 0..999, or nullopt: an address list holds nothing else.
std::optional<int> Number(QStringView text) {
    // Three digits at most keep value far from overflow. "007" reads as 7; a sign or an inner
    // blank fails the digit test below.
    if (text.isEmpty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<QString> OutOfRange(int address) {
    if (address == AddressRequestStation) {
        return QStringLiteral("addresses from 1 to 249 (250 is the address request, never a module's "
                              "address on a bus)");
    }
    if (address < LowestBusAddress || address > HighestBusAddress) {
        return QStringLiteral("addresses from 1 to 249 (%1 is no module's address)").arg(address);
    }
    return std::nullopt;
}

} // namespace

std::variant<AddressList, QString> ParseAddressList(const QString& text) {
    const QString usage = QStringLiteral("a list of addresses and ranges, e.g. 1,2,5-8");
    if (text.trimmed().isEmpty()) {
        return usage;
    }
    AddressList addresses;
    for (const QString& item : text.split(u',')) {
        const QString part = item.trimmed();
        const qsizetype dash = part.indexOf(u'-');
        // A lone number is a range with equal ends. "-5", "1-2-3" and the empty item in "1,,2"
        // leave Number an empty text or a stray dash, so they end in the usage text.
        const std::optional<int> low = Number(dash < 0 ? QStringView(part) : QStringView(part).first(dash));
        const std::optional<int> high = dash < 0 ? low : Number(QStringView(part).sliced(dash + 1));
        if (!low || !high) {
            return usage;
        }
        if (*low > *high) {
            return QStringLiteral("ranges from low to high (%1-%2, not %3)").arg(*high).arg(*low).arg(part);
        }
        // With both ends in 1..249 everything between them is too, so the casts to a byte below
        // lose nothing.
        for (const int end : {*low, *high}) {
            if (const std::optional<QString> problem = OutOfRange(end)) {
                return *problem;
            }
        }
        for (int address = *low; address <= *high; ++address) {
            // "5-8,6" gives 5, 6, 7, 8: a repeated address keeps its first place.
            if (!addresses.contains(static_cast<std::uint8_t>(address))) {
                addresses.append(static_cast<std::uint8_t>(address));
            }
        }
    }
    return addresses;
}

QString AddressListText(const AddressList& addresses) {
    QStringList parts;
    for (qsizetype i = 0; i < addresses.size();) {
        qsizetype end = i;
        while (end + 1 < addresses.size() && addresses[end + 1] == addresses[end] + 1) {
            ++end;
        }
        // Three or more in a row make a range. For 1, 2, 5, 6, 7, 8 the first run has end - i = 1
        // and stays "1,2", the second has 3 and becomes "5-8".
        if (end - i >= 2) {
            parts.append(QStringLiteral("%1-%2").arg(addresses[i]).arg(addresses[end]));
        } else {
            for (qsizetype k = i; k <= end; ++k) {
                parts.append(QString::number(addresses[k]));
            }
        }
        i = end + 1;
    }
    return parts.join(u',');
}

std::variant<PortWithAddresses, QString> SplitPortAddresses(const QString& given) {
    // Only digits, commas and dashes after the last colon make a list: "COM1", "/dev/ttyUSB0" and
    // "pci-0000:00:14.0-usb-0:2:1.0-port0" keep their colons.
    static const QRegularExpression list(QStringLiteral("^[0-9 ,-]+$"));
    const qsizetype colon = given.lastIndexOf(u':');
    // Text that looks like a list but is a wrong one, as in "COM1:300", passes here and is
    // reported by ParseAddressList instead of becoming part of the name.
    if (colon < 0 || !list.match(QStringView(given).sliced(colon + 1)).hasMatch()) {
        return PortWithAddresses{given, std::nullopt};
    }
    const QString port = given.first(colon);
    if (port.isEmpty()) {
        return QStringLiteral("a device before the list, e.g. /dev/ttyUSB0:1-4");
    }
    auto parsed = ParseAddressList(given.sliced(colon + 1));
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        return *problem;
    }
    return PortWithAddresses{port, std::get<AddressList>(parsed)};
}

} // namespace master
