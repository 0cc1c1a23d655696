/*
 * Parses two text forms that describe modules: a list of addresses and ranges such as 2,4-6, and a
 * spec for one module such as 3:silent,gain=1.2. Both work on the caller's list, where a module
 * already at the address is reused and a new one goes to the end. Setting names are looked up in a
 * table whose entries check the value and store it in the module. Bad input returns false and
 * leaves the list as it was, since the whole text is parsed before the list is touched.
 */
#include "sim/modulespec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "protocol/modbus.h"

namespace sim {

const char* const ModuleSpecSyntax = "ADDRESS:SETTING[,SETTING...] with the settings silent, bad-crc, "
                                     "frozen, twin, keeps-address, silent-after-change, stop-after=SECONDS,"
                                     " pm25=X, pm10=Y, gain=G, offset=UGM3, high=FACTOR, turnaround=MS";

namespace {

constexpr double MaxReading = 6553.5;
// Also sets the lower limit, 1 / 100 = 0.01, so a gain or high factor can be neither zero nor
// negative.
constexpr double MaxFactor = 100.0;
constexpr double MaxOffset = 1000.0;
constexpr double MaxSeconds = 31'536'000.0; // a year
constexpr double MaxTurnaroundMs = 600'000.0;
// Further twin settings beyond this are accepted but add nothing.
constexpr int MaxTwins = 8;

// The whole text must be a number within the limits, both included: "12ms" fails because parsing
// stops before the end. from_chars also reads "nan", which would pass both range comparisons, so
// isfinite has to reject it.
std::optional<double> Number(const std::string& text, double low, double high) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> Address(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < protocol::MinModuleAddress ||
        value > protocol::MaxModuleAddress) {
        return std::nullopt;
    }
    return value;
}

// Empty parts are kept and there is at least one part, so callers may use front() and back()
// unchecked. "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

// The reference points into the vector, and adding another module may move the elements, so use it
// before the next call.
ModuleSettings& ModuleAt(int address, std::vector<ModuleSettings>& modules) {
    const auto found = std::find_if(modules.begin(), modules.end(),
                                    [address](const ModuleSettings& m) { return m.address == address; });
    if (found != modules.end()) {
        return *found;
    }
    ModuleSettings added;
    added.address = static_cast<std::uint8_t>(address);
    return modules.emplace_back(added);
}

using Setting = std::function<bool(ModuleSettings&, const std::optional<std::string>&)>;

// A flag takes no value at all: "silent=" is refused too, as its value is present though empty.
Setting Flag(std::function<void(ModuleSettings&)> set) {
    return [set](ModuleSettings& module, const std::optional<std::string>& value) {
        if (value) {
            return false;
        }
        set(module);
        return true;
    };
}

// A missing value is refused like one out of range, and set runs only for a number that passed.
// The lambda copies its captures because it outlives this call in the table.
Setting Value(double low, double high, std::function<void(ModuleSettings&, double)> set) {
    return [=](ModuleSettings& module, const std::optional<std::string>& value) {
        const std::optional<double> number = value ? Number(*value, low, high) : std::nullopt;
        if (number) {
            set(module, *number);
        }
        return number.has_value();
    };
}

const std::map<std::string, Setting>& Settings() {
    static const std::map<std::string, Setting> table{
        {"silent", Flag([](ModuleSettings& m) { m.silent = true; })},
        {"bad-crc", Flag([](ModuleSettings& m) { m.badCrc = true; })},
        {"frozen", Flag([](ModuleSettings& m) { m.frozen = true; })},
        {"twin", Flag([](ModuleSettings& m) { m.twins = std::min(m.twins + 1, MaxTwins); })},
        {"keeps-address", Flag([](ModuleSettings& m) { m.keepsAddress = true; })},
        {"silent-after-change", Flag([](ModuleSettings& m) { m.silentAfterChange = true; })},
        {"stop-after", Value(0, MaxSeconds, [](ModuleSettings& m, double v) { m.stopAfter = v; })},
        {"pm25", Value(0, MaxReading, [](ModuleSettings& m, double v) { m.pm25 = v; })},
        {"pm10", Value(0, MaxReading, [](ModuleSettings& m, double v) { m.pm10 = v; })},
        {"gain", Value(1.0 / MaxFactor, MaxFactor, [](ModuleSettings& m, double v) { m.gain = v; })},
        {"offset", Value(-MaxOffset, MaxOffset, [](ModuleSettings& m, double v) { m.offset = v; })},
        {"high", Value(1.0 / MaxFactor, MaxFactor, [](ModuleSettings& m, double v) { m.high = v; })},
        {"turnaround", Value(0, MaxTurnaroundMs,
                             [](ModuleSettings& m, double v) {
                                 // Fractions of a millisecond survive down to the microsecond:
                                 // 1.75 becomes 1750 us.
                                 m.turnaround = std::chrono::microseconds(std::llround(v * 1000.0));
                             })},
    };
    return table;
}

} // namespace

bool AddModules(const std::string& list, std::vector<ModuleSettings>& modules) {
    std::vector<int> addresses;
    for (const std::string& item : Split(list, ',')) {
        const std::vector<std::string> range = Split(item, '-');
        const std::optional<int> first = Address(range.front());
        // A single address is a range of one, so "4" gives 4 and "4-6" gives 4, 5 and 6. "4-"
        // fails on its empty second part, and "6-4" because it runs backwards.
        const std::optional<int> last = range.size() == 2 ? Address(range.back()) : first;
        if (range.size() > 2 || !first || !last || *last < *first) {
            return false;
        }
        for (int address = *first; address <= *last; ++address) {
            addresses.push_back(address);
        }
    }
    // Repeated addresses do no harm: "4,4-5" yields two modules, and a module already in the list
    // keeps its settings.
    for (const int address : addresses) {
        ModuleAt(address, modules);
    }
    return true;
}

bool ApplyModuleSpec(const std::string& spec, std::vector<ModuleSettings>& modules) {
    const std::size_t colon = spec.find(':');
    const std::optional<int> address = Address(spec.substr(0, colon));
    if (!address || colon == std::string::npos) {
        return false;
    }
    // The settings go into a copy, so one that fails halfway leaves the module unchanged. Starting
    // from the existing module lets several specs for one address add up.
    ModuleSettings changed;
    const auto existing = std::find_if(modules.begin(), modules.end(),
                                       [&](const ModuleSettings& m) { return m.address == *address; });
    if (existing != modules.end()) {
        changed = *existing;
    }
    changed.address = static_cast<std::uint8_t>(*address);
    // "3:" leaves one empty item, which matches no setting, so a spec needs at least one. Items
    // apply from left to right: a repeated gain takes the last value, while each twin adds one
    // more.
    for (const std::string& item : Split(spec.substr(colon + 1), ',')) {
        const std::size_t equals = item.find('=');
        const auto setting = Settings().find(item.substr(0, equals));
        const std::optional<std::string> value =
            equals == std::string::npos ? std::nullopt : std::optional(item.substr(equals + 1));
        if (setting == Settings().end() || !setting->second(changed, value)) {
            return false;
        }
    }
    ModuleAt(*address, modules) = changed;
    return true;
}

} // namespace sim
