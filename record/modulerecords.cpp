/*
 * Keeps statistics and checks apart for each port and address. Exchanges reach a module through
 * add(), or through the static functions when the caller already holds the module. Line openings
 * are remembered by port, so modules named before and after an opening both learn of it.
 */
#include "record/modulerecords.h"

#include "protocol/modbus.h"

namespace record {

ModuleRecords::Module& ModuleRecords::module(const ModuleKey& key) {
    auto found = m_modules.find(key);
    if (found == m_modules.end()) {
        found = m_modules.emplace(key, Module{}).first;
        // The line opened before this module was first named, so the new checks are told now.
        if (const auto opened = m_opened.find(key.port); opened != m_opened.end()) {
            found->second.checks.lineOpened(opened->second);
        }
    }
    return found->second;
}

void ModuleRecords::lineOpened(const QString& port, Clock::time_point at) {
    m_opened[port] = at;
    for (auto& [key, module] : m_modules) {
        if (key.port == port) {
            module.checks.lineOpened(at);
        }
    }
}

void ModuleRecords::add(const QString& port, Exchange& exchange) {
    const std::optional<std::uint8_t> address = exchange.address();
    if (!address) {
        return;
    }
    Add(module(ModuleKey{port, *address}), exchange);
}

void ModuleRecords::Add(Module& module, Exchange& exchange) {
    // The checks come first, since they may set flags on the exchange that is then counted.
    module.checks.apply(exchange);
    module.statistics.add(exchange);
}

void ModuleRecords::AddRecorded(Module& module, const Exchange& exchange) {
    module.checks.recorded(exchange);
    module.statistics.add(exchange);
}

std::optional<std::uint8_t> ModuleRecords::ModuleAddress(const Exchange& exchange) {
    const std::optional<std::uint8_t> address = exchange.address();
    if (!address || *address == 0 || *address == protocol::ReadAddressStation)
        return std::nullopt;
    return address;
}

} // namespace record
