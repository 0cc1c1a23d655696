/*
 * Tells two modules sharing an address from a line that is bad for all of them. Garbled() sorts
 * single results, and LikelyCollisions() compares the counts of the modules on one line with each
 * other.
 */
#include "master/collision.h"

#include <algorithm>

namespace master {

bool Garbled(record::Result result) {
    switch (result) {
    case record::Result::CrcError:
    case record::Result::Noise:
    case record::Result::Short:
    case record::Result::WrongAddress:
    case record::Result::WrongFunction:
        return true;
    case record::Result::Ok:
    case record::Result::Exception:
    case record::Result::NoReply:
    case record::Result::LateReply: // whole, only too late: the timing's fault, not an overlap
    case record::Result::LineLost:
    case record::Result::LineBack:
    case record::Result::WrongEcho: // the adapter's fault, not a second module's
        return false;
    }
    return false;
}

AddressList LikelyCollisions(const QList<AddressHealth>& modules, std::uint64_t atLeast) {
    // Multiplying keeps the fifth exact in integers: of 100 exchanges, 20 garbled are enough (20 *
    // 5 = 100), 19 are not.
    const auto mostlyGarbled = [atLeast](const AddressHealth& module) {
        return module.garbled >= atLeast && module.garbled * 5 >= module.exchanges;
    };
    // A module that never answered proves nothing about the line, so it does not count as clean.
    // Of 100 exchanges, 5 may be garbled (5 * 20 = 100), 6 may not.
    const auto clean = [](const AddressHealth& module) {
        return module.answered > 0 && module.garbled * 20 <= module.exchanges;
    };
    AddressList named;
    for (const AddressHealth& module : modules) {
        const bool anotherClean =
            std::any_of(modules.begin(), modules.end(), [&](const AddressHealth& other) {
                return other.address != module.address && clean(other);
            });
        if (mostlyGarbled(module) && anotherClean) {
            named.append(module.address);
        }
    }
    return named;
}

} // namespace master
