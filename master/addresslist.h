#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QList>
#include <QString>

namespace master {

// The modules of a bus by their addresses, in the order they are polled.
using AddressList = QList<std::uint8_t>;

// Address 250 is the module's address request, never a module's address on a bus.
inline constexpr std::uint8_t AddressRequestStation = 250;
inline constexpr int LowestBusAddress = 1;
inline constexpr int HighestBusAddress = 249;

// "1,2,5-8" as the addresses 1, 2, 5, 6, 7, 8 (each once, in the order given); on a list that does
// not fit, what it needs ("addresses from 1 to 249 (...)"), for an error line's "needs ...".
std::variant<AddressList, QString> ParseAddressList(const QString& text);
// The addresses as a list with ranges: 1, 2, 5, 6, 7, 8 as "1,2,5-8".
QString AddressListText(const AddressList& addresses);

// A port given with its own list, "DEV:1-4": split at the last colon, since a by-path name holds
// colons of its own. The list is there only when what follows the colon is one.
struct PortWithAddresses {
    QString port;
    std::optional<AddressList> addresses;
};
std::variant<PortWithAddresses, QString> SplitPortAddresses(const QString& given);

} // namespace master
