#include "sim/simoptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "protocol/modbus.h"

namespace sim {

const char* const UsageLine =
    "usage: vt28c71-sim [--link PATH] [--address N] [--pm25 X] [--pm10 Y] [--seed N] [--baud B]"
    " [--drop P] [--corrupt P] [--delay MS] [--noise P] [--split] [--pace] [--flood BYTES] [--hangup N]";

namespace {

template <typename T> std::optional<T> Parse(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

template <typename T> std::optional<T> InRange(const std::string& text, T low, T high) {
    const std::optional<T> value = Parse<T>(text);
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

// A reading that fits its register once multiplied by ten.
constexpr double MaxReading = 6553.5;
constexpr long long MaxFloodBytes = 64LL * 1024 * 1024;
constexpr int MaxDelayMs = 600'000;
constexpr int MaxBaud = 4'000'000;

using ValueSetter = std::function<bool(SimOptions&, const std::string&)>;

struct ValueOption {
    const char* meaning;
    ValueSetter set;
};

template <typename T, typename Store> ValueSetter Ranged(T low, T high, Store store) {
    return [low, high, store](SimOptions& options, const std::string& text) {
        const std::optional<T> value = InRange<T>(text, low, high);
        if (value) {
            store(options, *value);
        }
        return value.has_value();
    };
}

const std::map<std::string, ValueOption>& ValueOptions() {
    static const std::map<std::string, ValueOption> table{
        {"--link",
         {"a path",
          [](SimOptions& o, const std::string& text) {
              o.link = text;
              return !text.empty();
          }}},
        {"--address",
         {"an address from 1 to 250",
          Ranged<int>(protocol::MinModuleAddress, protocol::MaxModuleAddress,
                      [](SimOptions& o, int v) { o.sensor.address = static_cast<std::uint8_t>(v); })}},
        {"--pm25",
         {"a reading from 0 to 6553.5",
          Ranged<double>(0, MaxReading, [](SimOptions& o, double v) { o.sensor.pm25 = v; })}},
        {"--pm10",
         {"a reading from 0 to 6553.5",
          Ranged<double>(0, MaxReading, [](SimOptions& o, double v) { o.sensor.pm10 = v; })}},
        {"--seed",
         {"an unsigned integer",
          Ranged<std::uint64_t>(0, UINT64_MAX, [](SimOptions& o, std::uint64_t v) { o.seed = v; })}},
        {"--baud",
         {"a baud rate from 50 to 4000000",
          Ranged<int>(50, MaxBaud, [](SimOptions& o, int v) { o.faults.baud = v; })}},
        {"--drop",
         {"a probability from 0 to 1",
          Ranged<double>(0, 1, [](SimOptions& o, double v) { o.faults.drop = v; })}},
        {"--corrupt",
         {"a probability from 0 to 1",
          Ranged<double>(0, 1, [](SimOptions& o, double v) { o.faults.corrupt = v; })}},
        {"--noise",
         {"a probability from 0 to 1",
          Ranged<double>(0, 1, [](SimOptions& o, double v) { o.faults.noise = v; })}},
        {"--delay",
         {"milliseconds from 0 to 600000",
          Ranged<int>(0, MaxDelayMs,
                      [](SimOptions& o, int v) { o.faults.delay = std::chrono::milliseconds(v); })}},
        {"--flood",
         {"a byte count from 0 to 67108864",
          Ranged<long long>(0, MaxFloodBytes, [](SimOptions& o, long long v) { o.faults.floodBytes = v; })}},
        {"--hangup",
         {"a reply count of at least 1",
          Ranged<int>(1, INT32_MAX, [](SimOptions& o, int v) { o.hangupAfter = v; })}},
    };
    return table;
}

} // namespace

std::variant<SimOptions, std::string> ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        if (!inlineValue && (name == "--help" || name == "-h")) {
            options.help = true;
            continue;
        }
        if (!inlineValue && (name == "--split" || name == "--pace")) {
            (name == "--split" ? options.faults.split : options.faults.pace) = true;
            continue;
        }
        const auto option = ValueOptions().find(name);
        if (option == ValueOptions().end()) {
            return "unknown option '" + args[i] + "'";
        }
        if (!inlineValue && i + 1 == args.size()) {
            return name + " needs " + option->second.meaning;
        }
        const std::string value = inlineValue ? *inlineValue : args[++i];
        if (!option->second.set(options, value)) {
            return name + " needs " + option->second.meaning + ", not '" + value + "'";
        }
    }
    return options;
}

} // namespace sim
