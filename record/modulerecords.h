#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QString>

#include "record/checks.h"
#include "record/statistics.h"

namespace record {

// A module is its port and its address.
struct ModuleKey {
    QString port;
    std::uint8_t address = 0;
    bool operator<(const ModuleKey& other) const {
        return port != other.port ? port < other.port : address < other.address;
    }
};

// The statistics and checks of each module on the lines of a run, so that several modules on one
// bus never make one mixed series. Exchanges are handed in as they close, in order.
class ModuleRecords {
public:
    struct Module {
        Statistics statistics;
        Checks checks;
    };

    // The module, made (its checks' warm-up from the line's opening) the first time it is named.
    Module& module(const ModuleKey& key);
    // The line of port (re)opened at at: warm-up starts for each of its modules.
    void lineOpened(const QString& port, Clock::time_point at);
    // Judges the exchange by its module's checks (setting its flags) and counts it; noise without a
    // request belongs to no module and is left alone.
    void add(const QString& port, Exchange& exchange);
    // Counts an exchange of module, read back from a record: its checks as its flags recorded them.
    static void AddRecorded(Module& module, const Exchange& exchange);
    // The exchange's module, or none: noise, the line's own rows, the address request and broadcasts.
    static std::optional<std::uint8_t> ModuleAddress(const Exchange& exchange);
    // The same for an exchange already known to be module's.
    static void Add(Module& module, Exchange& exchange);

    const std::map<ModuleKey, Module>& modules() const { return m_modules; }

private:
    std::map<ModuleKey, Module> m_modules;
    std::map<QString, Clock::time_point> m_opened;
};

} // namespace record
