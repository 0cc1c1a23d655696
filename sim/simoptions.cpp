/*
 * Turns the command line into SimOptions and then into the bus configuration. ParseSimOptions()
 * handles the switches without a value itself and looks up the others in ValueOptions(), whose
 * setters validate the text and store it. Checked() runs after the last argument, so rules between
 * options do not depend on their order. A failure comes back as a message string in place of the
 * options. BusOf() then fills in the defaults that depend on several options at once.
 */
#include "sim/simoptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include "protocol/linetiming.h"
#include "protocol/modbus.h"
#include "sim/modulespec.h"

namespace sim {

const char* const UsageLine =
    "usage: vt28c71-sim [--link PATH] [--address N] [--pm25 X] [--pm10 Y] [--seed N] [--baud B]"
    " [--parity none|even|odd] [--stop-bits 1|2]"
    " [--drop P] [--corrupt P] [--delay MS] [--noise P] [--split] [--pace] [--flood BYTES] [--hangup N]"
    " [--modules LIST] [--module ADDRESS:SETTING[,SETTING...]] [--collide N] [--spread PERCENT]"
    " [--turnaround MS] [--truth FILE] [--truth-interval SECONDS] [--echo]"
    " [--unplug-after SECONDS [--replug-after SECONDS] [--replug-cycles N]]\n"
    "module settings: silent, bad-crc, frozen, twin, keeps-address, silent-after-change, stop-after=SECONDS, pm25=X, pm10=Y, gain=G,"
    " offset=UGM3, high=FACTOR, turnaround=MS";

namespace {

// The whole text has to be a number: "12x" fails because parsing stops before the end.
// from_chars() also takes no leading space or plus sign, and no minus sign for unsigned types.
template <typename T> std::optional<T> Parse(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars() accepts "nan" and "inf". A NaN would slip through InRange(), as both of its
        // comparisons are false for it.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

// Both bounds are inclusive, and text that does not parse gives the same empty result as a value
// out of range.
template <typename T> std::optional<T> InRange(const std::string& text, T low, T high) {
    const std::optional<T> value = Parse<T>(text);
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

// A reading that fits its register once multiplied by ten.
constexpr double MaxReading = 6553.5;
// The option table repeats these limits in its messages, so both have to change together: this
// product is the 67108864 shown for --flood.
constexpr long long MaxFloodBytes = 64LL * 1024 * 1024;
constexpr int MaxDelayMs = 600'000;
constexpr int MaxBaud = 4'000'000;
constexpr double MaxPlugSeconds = 86'400.0;
// Being above zero, it lets Checked() read an unplug time of 0 as "--unplug-after was not given".
constexpr double ShortestPlugSeconds = 0.01;
constexpr int MaxTruthInterval = 3600;

using ValueSetter = std::function<bool(SimOptions&, const std::string&)>;

// The meaning completes the error sentence "NAME needs ...". The setter returns false to reject
// the text, which makes ParseSimOptions() stop with that sentence.
struct ValueOption {
    const char* meaning;
    ValueSetter set;
};

// Builds a setter that calls store only for a value within the bounds, so a rejected text leaves
// the options as they were.
template <typename T, typename Store> ValueSetter Ranged(T low, T high, Store store) {
    return [low, high, store](SimOptions& options, const std::string& text) {
        const std::optional<T> value = InRange<T>(text, low, high);
        if (value) {
            store(options, *value);
        }
        return value.has_value();
    };
}

// Passes store the position of the matching word, not the word: "even" is 1 among the parities,
// and "2" is 1 among the stop bits. The order of the words therefore matters to the lambdas in the
// table.
ValueSetter Word(std::initializer_list<const char*> words, std::function<void(SimOptions&, int)> store) {
    // The setter outlives the array behind the initializer list, so the words are copied.
    const std::vector<std::string> choices(words.begin(), words.end());
    return [choices, store](SimOptions& options, const std::string& text) {
        const auto found = std::find(choices.begin(), choices.end(), text);
        if (found != choices.end()) {
            store(options, static_cast<int>(found - choices.begin()));
        }
        return found != choices.end();
    };
}

// Each of the three plug options goes through here, so whichever comes first creates the Replug
// and the others add to it.
Replug& ReplugOf(SimOptions& options) {
    if (!options.replug) {
        options.replug = Replug{};
    }
    return *options.replug;
}

const std::map<std::string, ValueOption>& ValueOptions() {
    // Built once, on the first call, and then shared; the setters keep no state and write only to
    // the options passed to them.
    static const std::map<std::string, ValueOption> table{
        {"--link",
         {"a path",
          [](SimOptions& o, const std::string& text) {
              // An empty path is stored as well, but the false result ends parsing, so these
              // options never reach the caller.
              o.link = text;
              return !text.empty();
          }}},
        {"--address",
         {"an address from 1 to 250", Ranged<int>(protocol::MinModuleAddress, protocol::MaxModuleAddress,
                                                  [](SimOptions& o, int v) {
                                                      o.sensor.address = static_cast<std::uint8_t>(v);
                                                      // Recorded separately because an explicit address
                                                      // may equal the default, and Checked() has to tell
                                                      // the two apart.
                                                      o.addressGiven = true;
                                                  })}},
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
        {"--parity",
         {"none, even or odd",
          Word({"none", "even", "odd"}, [](SimOptions& o, int v) { o.parity = v != 0; })}},
        {"--stop-bits", {"1 or 2", Word({"1", "2"}, [](SimOptions& o, int v) { o.twoStopBits = v == 1; })}},
        {"--modules",
         {"a list of addresses from 1 to 250 such as 1,2,5-8",
          [](SimOptions& o, const std::string& text) { return AddModules(text, o.modules); }}},
        {"--module",
         {ModuleSpecSyntax,
          [](SimOptions& o, const std::string& text) { return ApplyModuleSpec(text, o.modules); }}},
        {"--collide",
         {"an address from 1 to 250",
          [](SimOptions& o, const std::string& text) { return ApplyModuleSpec(text + ":twin", o.modules); }}},
        {"--spread",
         {"a percentage from 0 to 50", Ranged<double>(0, 50, [](SimOptions& o, double v) { o.spread = v; })}},
        {"--turnaround",
         {"milliseconds from 0 to 600000", Ranged<double>(0, MaxDelayMs,
                                                          [](SimOptions& o, double v) {
                                                              // Fractions of a millisecond survive: 1.5 is stored
                                                              // as 1500 microseconds.
                                                              o.turnaround = std::chrono::microseconds(
                                                                  std::llround(v * 1000.0));
                                                          })}},
        {"--truth",
         {"a file name",
          [](SimOptions& o, const std::string& text) {
              o.truth = text;
              return !text.empty();
          }}},
        {"--truth-interval",
         {"seconds from 1 to 3600",
          Ranged<int>(1, MaxTruthInterval, [](SimOptions& o, int v) { o.truthIntervalSeconds = v; })}},
        {"--unplug-after",
         {"seconds from 0.01 to 86400",
          Ranged<double>(ShortestPlugSeconds, MaxPlugSeconds,
                         [](SimOptions& o, double v) { ReplugOf(o).after = v; })}},
        {"--replug-after",
         {"seconds from 0.01 to 86400",
          Ranged<double>(ShortestPlugSeconds, MaxPlugSeconds,
                         [](SimOptions& o, double v) { ReplugOf(o).back = v; })}},
        {"--replug-cycles",
         {"a count, 0 for no end",
          Ranged<int>(0, INT32_MAX, [](SimOptions& o, int v) { ReplugOf(o).cycles = v; })}},
    };
    return table;
}

// Options that make sense only together.
std::variant<SimOptions, std::string> Checked(SimOptions options) {
    // --collide fills the module list too, as it applies a module spec ending in ":twin".
    if (options.addressGiven && !options.modules.empty()) {
        return std::string("--address names the one module; with --modules, --module or --collide, give each "
                           "module's address there");
    }
    // --replug-after or --replug-cycles alone creates a Replug whose unplug time is still 0.
    if (options.replug && options.replug->after == 0) {
        return std::string("--replug-after and --replug-cycles need --unplug-after SECONDS");
    }
    if (options.replug && !options.link) {
        return std::string("--unplug-after needs --link PATH: the link is what comes back at a new device");
    }
    // Parity and stop bits may come in any order, so the character size is worked out only once
    // both are final.
    options.faults.bitsPerCharacter =
        protocol::CharacterBits(8, options.parity, options.twoStopBits ? 2 : 1);
    return options;
}

} // namespace

std::variant<SimOptions, std::string> ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits, so the value may contain more: "--module=3:pm25=12"
        // gives the name "--module" and the value "3:pm25=12".
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        // Parsing goes on after a help request, so a bad option later on still yields an error.
        // With an inline value, as in "--help=1", the name goes to the table lookup and is
        // reported as unknown.
        if (!inlineValue && (name == "--help" || name == "-h")) {
            options.help = true;
            continue;
        }
        // The nested conditional selects which flag to set; a name added to this test needs its
        // own branch there, or it would set echo.
        if (!inlineValue && (name == "--split" || name == "--pace" || name == "--echo")) {
            (name == "--split"  ? options.faults.split
             : name == "--pace" ? options.faults.pace
                                : options.echo) = true;
            continue;
        }
        const auto option = ValueOptions().find(name);
        if (option == ValueOptions().end()) {
            return "unknown option '" + args[i] + "'";
        }
        if (!inlineValue && i + 1 == args.size()) {
            return name + " needs " + option->second.meaning;
        }
        // The next argument is taken whatever it looks like: "--link --echo" uses "--echo" as the
        // path. The increment keeps it from being read as an option afterwards.
        const std::string value = inlineValue ? *inlineValue : args[++i];
        if (!option->second.set(options, value)) {
            return name + " needs " + option->second.meaning + ", not '" + value + "'";
        }
    }
    return Checked(std::move(options));
}

// The caller supplies the seed; options.seed is not consulted here.
BusConfig BusOf(const SimOptions& options, std::uint64_t seed) {
    BusConfig bus;
    bus.seed = seed;
    bus.spreadPercent = options.spread.value_or(0.0);
    // What counts is that the option was given, not its value: "--spread 0" also turns shared air
    // on.
    bus.sharedAir = !options.modules.empty() || options.spread || options.truth;
    // The turnaround a real slave leaves before it answers, while the line keeps the wire's pace.
    bus.turnaround = options.turnaround.value_or(options.faults.pace ? FrameSilence(options.faults)
                                                                     : std::chrono::microseconds(0));
    if (options.modules.empty()) {
        // Without a module list the bus gets a single module at the --address value or its
        // default.
        ModuleSettings one;
        one.address = options.sensor.address;
        bus.modules = {one};
    } else {
        bus.modules = options.modules;
    }
    for (ModuleSettings& module : bus.modules) {
        // The general readings fill only the gaps: with --pm25 20 and --module 3:pm25=12, module 3
        // keeps 12 and modules without a reading of their own get 20.
        module.pm25 = module.pm25 ? module.pm25 : options.sensor.pm25;
        module.pm10 = module.pm10 ? module.pm10 : options.sensor.pm10;
    }
    return bus;
}

} // namespace sim
