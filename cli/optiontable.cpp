/*
 * Holds the command line's grammar as two tables, one of options and one of commands, with the
 * parsers and final checks behind them. An option row names the commands that take it and the
 * parser that checks its value and stores it in the Invocation; parsers and checks return nullopt
 * on success and otherwise a text for the user. The command must be set in the Invocation before
 * its options are parsed, because some parsers depend on it. FinishCommand comes last, once all
 * options are in, and checks what no single option can decide.
 */
#include "cli/optiontable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/compareoptions.h"

#include "master/assigner.h"
#include "master/addresslist.h"
#include "protocol/linetiming.h"
#include "protocol/modbus.h"
#include "protocol/requestframe.h"

namespace cli {

namespace {

const QString Program = QStringLiteral("vt28c71");

// A whole decimal integer from low to high, or nullopt.
std::optional<qint64> Integer(const QString& text, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // The comparison with the trimmed text refuses a number with spaces around it, such as " 7".
    // Text too large for a qint64 fails through ok, so an overflow cannot wrap into the range.
    if (!ok || text.trimmed() != text || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// The accepted rates as one text for the error messages, taken from the same list that Baud checks
// against.
QString BaudList() {
    QStringList names;
    for (const int baud : protocol::LineBauds) {
        names.append(QString::number(baud));
    }
    return names.join(QStringLiteral(", "));
}

std::optional<int> Baud(const QString& text) {
    // The upper limit keeps the value well inside an int, which the cast at the end relies on; the
    // list of line rates then decides.
    const std::optional<qint64> value = Integer(text, 1, 100'000'000);
    if (!value || std::find(protocol::LineBauds.begin(), protocol::LineBauds.end(), *value) ==
                      protocol::LineBauds.end()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// The range check comes before the cast, so no larger number can be cut down to a valid looking
// address: 257 is refused and does not become 1.
std::optional<std::uint8_t> ModuleAddress(const QString& text) {
    const std::optional<qint64> value = Integer(text, LowestAddress, HighestAddress);
    return value ? std::optional(static_cast<std::uint8_t>(*value)) : std::nullopt;
}

// Shared by the options that store one address. The target is written only when the value is good,
// so a refused value leaves the default or an earlier one in place.
std::optional<QString> StoreAddress(const QString& value, std::uint8_t& target) {
    const std::optional<std::uint8_t> address = ModuleAddress(value);
    if (!address) {
        return QStringLiteral("an address from 1 to 250");
    }
    target = *address;
    return std::nullopt;
}
// The longest run log takes, in seconds: past any test, short of the clock's range.
constexpr double LongestDuration = 1e9;

// The commands that take several ports and address lists. ParsePort and ParseAddress both ask
// this, so a command added here gets both forms at once.
bool PollsBus(Command command) {
    return command == Command::Read || command == Command::Log || command == Command::Test;
}

std::optional<QString> ParsePort(const QString& value, Invocation& into) {
    if (value.isEmpty()) {
        return QStringLiteral("a device path or COMn");
    }
    // For the other commands the whole text is the port, with no address part split off, and a
    // repeated -p replaces the one before.
    if (!PollsBus(into.command)) {
        into.ports = {master::PortWithAddresses{value, std::nullopt}};
        into.line.port = value;
        return std::nullopt;
    }
    auto split = master::SplitPortAddresses(value);
    if (const QString* problem = std::get_if<QString>(&split)) {
        return *problem;
    }
    const auto& port = std::get<master::PortWithAddresses>(split);
    // Ports are compared by the name left after the addresses are split off, so ttyUSB0:1-2 and
    // ttyUSB0:3 count as the same port given twice.
    for (const master::PortWithAddresses& earlier : std::as_const(into.ports)) {
        if (earlier.port == port.port) {
            return QStringLiteral("each port once (%1 is given twice)").arg(port.port);
        }
    }
    into.ports.append(port);
    // line.port follows the first port given, for the code that works with a single line.
    into.line.port = into.ports.first().port;
    return std::nullopt;
}

std::optional<QString> ParseBaud(const QString& value, Invocation& into) {
    const std::optional<int> baud = Baud(value);
    if (!baud) {
        return QStringLiteral("one of ") + BaudList();
    }
    into.line.baud = *baud;
    // Records that the rate was typed and is not the default, even when both are equal. FinishScan
    // needs the difference to choose between one rate and the module's list.
    into.line.baudGiven = true;
    return std::nullopt;
}

std::optional<QString> ParseAddress(const QString& value, Invocation& into) {
    // read and log take a list; one address alone is still any from 1 to 250, as for the others.
    if (!PollsBus(into.command) || ModuleAddress(value)) {
        // Drops a list from an earlier -a. Otherwise "-a 1-3 -a 5" would still poll 1 to 3, since
        // FinishBuses prefers the list to line.address.
        into.addresses.reset();
        return StoreAddress(value, into.line.address);
    }
    auto parsed = master::ParseAddressList(value);
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        return *problem;
    }
    into.addresses = std::get<master::AddressList>(parsed);
    // line.address is kept in step with the list's first module.
    into.line.address = into.addresses->first();
    return std::nullopt;
}

std::optional<QString> ParseGap(const QString& value, Invocation& into) {
    const std::optional<qint64> ms = Integer(value, 0, 10'000);
    if (!ms) {
        return QStringLiteral("milliseconds from 0 to 10000");
    }
    into.gap = std::chrono::milliseconds(*ms);
    return std::nullopt;
}

std::optional<QString> ParseTimeout(const QString& value, Invocation& into) {
    // Zero is refused here, unlike for the gap and the interval, where it has a meaning of its
    // own.
    const std::optional<qint64> ms = Integer(value, 1, 600'000);
    if (!ms) {
        return QStringLiteral("milliseconds from 1 to 600000");
    }
    into.line.timeout = std::chrono::milliseconds(*ms);
    return std::nullopt;
}

std::optional<QString> ParseRetries(const QString& value, Invocation& into) {
    // The number of repeats, not of sendings: 0 sends the request once.
    const std::optional<qint64> retries = Integer(value, 0, 100);
    if (!retries) {
        return QStringLiteral("a count from 0 to 100");
    }
    into.line.retries = static_cast<int>(*retries);
    return std::nullopt;
}

std::optional<QString> ParseFormat(const QString& value, Invocation& into) {
    if (value == QLatin1String("text")) {
        into.format = OutputFormat::Text;
    } else if (value == QLatin1String("csv")) {
        into.format = OutputFormat::Csv;
    } else if (value == QLatin1String("json")) {
        into.format = OutputFormat::Json;
    } else {
        return QStringLiteral("text, csv or json");
    }
    return std::nullopt;
}

std::optional<QString> ParseInterval(const QString& value, Invocation& into) {
    // The upper limit is one day, 24 * 3600 * 1000 ms.
    const std::optional<qint64> ms = Integer(value, 0, 86'400'000);
    if (!ms) {
        return QStringLiteral("milliseconds from 0 to 86400000");
    }
    into.interval = std::chrono::milliseconds(*ms);
    return std::nullopt;
}

std::optional<QString> ParseCount(const QString& value, Invocation& into) {
    // Only the lower limit can refuse a number here; a larger one than qint64 holds has already
    // failed to convert in Integer.
    const std::optional<qint64> count = Integer(value, 1, std::numeric_limits<qint64>::max());
    if (!count) {
        return QStringLiteral("a count of at least 1");
    }
    into.count = *count;
    return std::nullopt;
}

std::optional<QString> ParseStart(const QString& value, Invocation& into) {
    // The limits come from the assigner, and the message prints the same two constants, so the
    // check and its text cannot drift apart.
    const std::optional<qint64> start =
        Integer(value, master::LowestGivenAddress, master::HighestGivenAddress);
    if (!start) {
        return QStringLiteral("an address from %1 to %2 (250 is the address request's)")
            .arg(master::LowestGivenAddress)
            .arg(master::HighestGivenAddress);
    }
    into.start = static_cast<int>(*start);
    return std::nullopt;
}

// A name typed by a person, kept in the station log: one line, some text.
std::optional<QString> StoreName(const QString& value, QString& target) {
    if (value.trimmed().isEmpty() || value.contains(u'\n') || value.contains(u'\r')) {
        return QStringLiteral("a name on one line");
    }
    // Stored as typed: the trimming above only finds out whether there is any text, and spaces
    // around a name stay.
    target = value;
    return std::nullopt;
}

std::optional<QString> ParseSerials(const QString& value, Invocation& into) {
    const QStringList serials = value.split(u',');
    // All parts are checked before the stored list is touched, so "A1,,A2" is refused as a whole.
    // An empty value splits into one empty part and is refused too.
    for (const QString& serial : serials) {
        if (serial.trimmed().isEmpty() || serial.contains(u'\n') || serial.contains(u'\r')) {
            return QStringLiteral("serial numbers separated by commas, none empty");
        }
    }
    into.serials.clear();
    for (const QString& serial : serials) {
        // Spaces after the commas are allowed: "A1, A2" gives A1 and A2.
        into.serials.append(serial.trimmed());
    }
    return std::nullopt;
}

std::optional<QString> ParseTestReferenceFile(const QString& value, Invocation& into) {
    if (value.isEmpty()) {
        return QStringLiteral("a file name");
    }
    into.referenceFile = value;
    return std::nullopt;
}

std::optional<QString> ParseTestReferenceAddress(const QString& value, Invocation& into) {
    const std::optional<std::uint8_t> address = ModuleAddress(value);
    // 250 is the station of the address request, so no module can be polled there as a reference.
    // As 0 is not accepted either, FinishTest can read a referenceAddress of 0 as not given.
    if (!address || *address == protocol::ReadAddressStation) {
        return QStringLiteral("an address from 1 to 249");
    }
    into.referenceAddress = *address;
    return std::nullopt;
}

// test has a parser of its own because it has no csv form, which ParseFormat would accept.
std::optional<QString> ParseTestFormat(const QString& value, Invocation& into) {
    if (value == QLatin1String("text") || value == QLatin1String("json")) {
        into.format = value == QLatin1String("json") ? OutputFormat::Json : OutputFormat::Text;
        return std::nullopt;
    }
    return QStringLiteral("text or json");
}

std::optional<QString> ParseStationDir(const QString& value, Invocation& into) {
    if (value.isEmpty()) {
        return QStringLiteral("a folder");
    }
    into.stationDir = value;
    return std::nullopt;
}

std::optional<QString> ParseDuration(const QString& value, Invocation& into) {
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // The finite test is needed for "nan", which would slip through both comparisons because each
    // of them is false for it. The upper limit keeps the milliseconds, at most 1e12, inside a
    // qint64.
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > LongestDuration) {
        return QStringLiteral("a number of seconds above 0 and up to %1").arg(LongestDuration, 0, 'f', 0);
    }
    // Whole milliseconds, rounded up: a duration is never shorter than asked.
    into.duration = std::chrono::milliseconds(static_cast<qint64>(std::ceil(seconds * 1000)));
    return std::nullopt;
}

std::optional<QString> ParseOutput(const QString& value, Invocation& into) {
    if (value.isEmpty()) {
        return QStringLiteral("a file name, or - for standard output");
    }
    // "-" is stored like a file name; its meaning as standard output is left to the code that
    // opens the record.
    into.output = value;
    return std::nullopt;
}

// Only the single address is checked here. --from and --to may come in either order, so FinishScan
// compares them once both are known.
std::optional<QString> ParseFrom(const QString& value, Invocation& into) {
    return StoreAddress(value, into.from);
}

std::optional<QString> ParseTo(const QString& value, Invocation& into) {
    return StoreAddress(value, into.to);
}

std::optional<QString> ParseBauds(const QString& value, Invocation& into) {
    // Collected in a local list, so that one bad rate leaves into.bauds as it was.
    QList<int> bauds;
    for (const QString& text : value.split(u',')) {
        const std::optional<int> rate = Baud(text.trimmed());
        if (!rate) {
            return QStringLiteral("a list of %1 separated by commas").arg(BaudList());
        }
        // The order typed is the order tried; a rate named again is dropped and keeps its first
        // place.
        if (!bauds.contains(*rate)) {
            bauds.append(*rate);
        }
    }
    into.bauds = bauds;
    return std::nullopt;
}

std::optional<QString> ParseParity(const QString& value, Invocation& into) {
    if (value == QLatin1String("none")) {
        // The line settings know the parity by its letter, and ShortestLog compares it with 'N' to
        // see whether a character carries a parity bit.
        into.line.parity = 'N';
    } else if (value == QLatin1String("even")) {
        into.line.parity = 'E';
    } else if (value == QLatin1String("odd")) {
        into.line.parity = 'O';
    } else {
        return QStringLiteral("none, even or odd");
    }
    return std::nullopt;
}

std::optional<QString> ParseStopBits(const QString& value, Invocation& into) {
    // Compared as text, so forms such as "01" or "+1" are refused and the conversion below cannot
    // fail.
    if (value != QLatin1String("1") && value != QLatin1String("2")) {
        return QStringLiteral("1 or 2");
    }
    into.line.stopBits = value.toInt();
    return std::nullopt;
}

std::optional<QString> ParseEcho(const QString& value, Invocation& into) {
    if (value == QLatin1String("auto")) {
        into.line.echo = serial::EchoMode::Auto;
    } else if (value == QLatin1String("on")) {
        into.line.echo = serial::EchoMode::On;
    } else if (value == QLatin1String("off")) {
        into.line.echo = serial::EchoMode::Off;
    } else {
        return QStringLiteral("auto, on or off");
    }
    return std::nullopt;
}

// Takes the number to fill rather than the whole Invocation, so that one parser serves both
// delays; the lambdas in the table choose which.
std::optional<QString> ParseRtsDelay(const QString& value, int& into) {
    const std::optional<qint64> ms = Integer(value, 0, 1000);
    if (!ms) {
        return QStringLiteral("milliseconds from 0 to 1000");
    }
    into = static_cast<int>(*ms);
    return std::nullopt;
}

std::optional<QString> ParseRtsActive(const QString& value, Invocation& into) {
    if (value != QLatin1String("high") && value != QLatin1String("low")) {
        return QStringLiteral("high or low");
    }
    // Past the check the value is one of two words, so anything that is not "high" means low.
    into.line.rs485.rtsActiveHigh = value == QLatin1String("high");
    return std::nullopt;
}
// A parser of compare's options as a row of the table takes it.
template <CompareOptionParser Parse>
std::optional<QString> OnCompare(const QString& value, Invocation& into) {
    // The parser is a template argument, so each row gets a plain function with nothing captured.
    // Such parsers see only into.compare, the part that FinishCompare checks at the end.
    return Parse(value, into.compare);
}

constexpr CommandSet Compares = Bit(Command::Compare);

// The commands that share ParseFormat with its three forms. test and compare have format rows of
// their own because their choices differ.
constexpr CommandSet PrintsData = Bit(Command::Read) | Bit(Command::Address) | Bit(Command::Scan);

// A long name may stand in several rows, as format and output do, when commands read it
// differently. Rows with the same name must not share a command, since OptionFor takes the first
// one that fits. A row without a value name is a flag, and help and version have no parser at all,
// so the pointer must be tested before it is called. Text in the form {module bauds} is filled in
// by ExpandHelp.
const OptionSpec OptionTable[] = {
    {"port", 'p', "PORT",
     "A device path (ttyUSB0 for /dev/ttyUSB0), or COMn by the tool's port mapping (default COM1). read "
     "and log take several -p, polled at the same time, each maybe with its own addresses (PORT:1-4).",
     LineCommands, ParsePort},
    {"baud", 'b', "BAUD", "The line's baud rate (default 9600).", LineCommands, ParseBaud},
    {"address", 'a', "A",
     "The module's address, 1 to 250 (default 1); for set-address its current one. read and log take a "
     "list of the modules on a bus (1,2,5-8; 250 is never one of them).",
     LineCommands, ParseAddress},
    {"parity", 0, "none|even|odd", "The line's parity (default none); the data bits are always 8.",
     LineCommands, ParseParity},
    {"stop-bits", 0, "1|2", "The line's stop bits (default 1).", LineCommands, ParseStopBits},
    {"echo", 0, "auto|on|off",
     "The adapter's echo of each request: found on the first read (auto, the default), always there "
     "(on), or none (off).",
     LineCommands, ParseEcho},
    {"rs485", 0, nullptr,
     "Ask the driver for its RS-485 mode (RTS switches the direction); for on-board UARTs with an RS-485 "
     "transceiver.",
     LineCommands,
     [](const QString&, Invocation& into) -> std::optional<QString> {
         // Only this flag turns the mode on. The rts options store their values with or without
         // it, in any order, and FinishCommand refuses them if it never came.
         into.line.rs485.enabled = true;
         return std::nullopt;
     }},
    {"rts-before", 0, "MS", "With --rs485: RTS set this long before sending (default 0).", LineCommands,
     [](const QString& value, Invocation& into) { return ParseRtsDelay(value, into.line.rs485.delayBeforeMs); }},
    {"rts-after", 0, "MS", "With --rs485: RTS kept this long after sending (default 0).", LineCommands,
     [](const QString& value, Invocation& into) { return ParseRtsDelay(value, into.line.rs485.delayAfterMs); }},
    {"rts-active", 0, "high|low", "With --rs485: RTS high (default) or low while sending.", LineCommands,
     ParseRtsActive},
    {"timeout", 0, "MS",
     "How long to wait for a reply once the request is out (default: from the baud rate).", LineCommands,
     ParseTimeout},
    {"retries", 0, "N", "Send a request again up to N times when no good reply came (default 0).",
     LineCommands, ParseRetries},
    {"verbose", 'v', nullptr, "Show each frame sent and received, in hex with its time, on standard error.",
     LineCommands,
     [](const QString&, Invocation& into) -> std::optional<QString> {
         into.verbose = true;
         return std::nullopt;
     }},
    {"quiet", 'q', nullptr, "Print only data and errors (no status line, progress or summary).", EveryCommand,
     [](const QString&, Invocation& into) -> std::optional<QString> {
         into.quiet = true;
         return std::nullopt;
     }},
    {"help", 'h', nullptr, "Show this help.", EveryCommand, nullptr},
    {"version", 'V', nullptr, "Show the program's version.", EveryCommand, nullptr},
    {"format", 0, "text|csv|json", "text (default), or csv or json with the field names of the record.",
     PrintsData, ParseFormat},
    {"interval", 0, "MS",
     "Milliseconds from the start of one poll to the next (default 1000; 0: as fast as the line allows).",
     Bit(Command::Log), ParseInterval},
    {"gap", 0, "MS", "More silence between frames to different modules on one bus (default 0).",
     Bit(Command::Read) | Bit(Command::Log) | Bit(Command::Test), ParseGap},
    {"count", 0, "N", "Stop after N polls (of every module; log), or after N modules addressed (assign).",
     Bit(Command::Log) | Bit(Command::Assign), ParseCount},
    {"duration", 0, "SECONDS", "Stop after SECONDS.", Bit(Command::Log), ParseDuration},
    {"output", 'o', "FILE",
     "Write the record to FILE, a new file unless --force (default and -: standard output); for several "
     "ports a folder, or a name with {port} in it.",
     Bit(Command::Log), ParseOutput},
    {"force", 0, nullptr, "Replace an existing --output file.", Bit(Command::Log),
     [](const QString&, Invocation& into) -> std::optional<QString> {
         into.force = true;
         return std::nullopt;
     }},
    {"reconnect", 0, nullptr,
     "When the device goes away (an adapter pulled out), wait for it to come back by its stable name and "
     "go on.",
     Bit(Command::Log),
     [](const QString&, Invocation& into) -> std::optional<QString> {
         into.reconnect = true;
         return std::nullopt;
     }},
    {"from", 0, "A", "First address to try (default 1).", Bit(Command::Scan), ParseFrom},
    {"to", 0, "B", "Last address to try (default 250).", Bit(Command::Scan), ParseTo},
    {"bauds", 0, "LIST", "Baud rates to try, in this order (default {module bauds}; with -b only that one).",
     Bit(Command::Scan), ParseBauds},
    {"first", 0, nullptr, "Stop at the first module found.", Bit(Command::Scan),
     [](const QString&, Invocation& into) -> std::optional<QString> {
         into.first = true;
         return std::nullopt;
     }},
    {"start", 0, "N", "The first address to give (those the station log names as given are skipped).",
     Bit(Command::Assign), ParseStart},
    {"station-dir", 0, "DIR",
     "The station's folder, with its log station-log.csv (default: Documents/VT28C71 station).",
     Bit(Command::Assign) | Bit(Command::Test), ParseStationDir},
    {"station", 0, "NAME", "The station's name in the log (default: the machine's host name).",
     Bit(Command::Assign) | Bit(Command::Test),
     [](const QString& value, Invocation& into) { return StoreName(value, into.station); }},
    {"plan", 0, "FILE", "A test plan file (JSON) to check and show (plan) or test by (test) instead of the built-in plan.",
     Bit(Command::Plan) | Bit(Command::Test),
     [](const QString& value, Invocation& into) -> std::optional<QString> {
         // The name is only stored here; whether the file can be read and holds a valid plan is
         // not known until later.
         if (value.isEmpty()) {
             return QStringLiteral("a file name");
         }
         into.planFile = value;
         return std::nullopt;
     }},
    {"operator", 0, "NAME", "The operator's name in the log.", Bit(Command::Assign) | Bit(Command::Test),
     [](const QString& value, Invocation& into) { return StoreName(value, into.operatorName); }},
    {"reference", 0, "FILE", "The reference instrument's CSV file.", Compares, OnCompare<ParseCompareReference>},
    {"serial", 0, "SN[,SN...]", "The serial numbers of the modules, in the order of the addresses (and ports).",
     Bit(Command::Test), ParseSerials},
    {"reference", 0, "FILE",
     "Compare each unit's means with a reference instrument's CSV file (time,pm2_5,pm10 or the other forms compare reads) over its test time.",
     Bit(Command::Test), ParseTestReferenceFile},
    {"reference-address", 0, "A", "Compare each unit's means with those of the module at A on the first port, polled beside them.",
     Bit(Command::Test), ParseTestReferenceAddress},
    {"reference-median", 0, nullptr, "Compare each unit's means with the median of the batch's (at least 3 modules).",
     Bit(Command::Test),
     [](const QString&, Invocation& into) -> std::optional<QString> {
         // One of three ways to give test a reference; FinishTest sees to it that at most one is
         // used.
         into.referenceMedian = true;
         return std::nullopt;
     }},
    {"format", 0, "text|json", "text (default) or json: the verdict of each unit.", Bit(Command::Test), ParseTestFormat},
    {"time-column", 0, "C", "The reference's time column: its name or its number from 1.", Compares,
     OnCompare<ParseCompareTimeColumn>},
    {"value-column", 0, "C", "The reference's value column: its name or its number from 1.", Compares,
     OnCompare<ParseCompareValueColumn>},
    {"unit", 0, "ug|mg", "The reference's unit: ug (ug/m3) or mg (mg/m3).", Compares, OnCompare<ParseCompareUnit>},
    {"separator", 0, "S", "The reference's field separator: , ; | or tab.", Compares,
     OnCompare<ParseCompareSeparator>},
    {"decimal", 0, "D", "The reference's decimal mark: . or ,", Compares, OnCompare<ParseCompareDecimal>},
    {"time-format", 0, "F", "The reference's times: iso, day-first, month-first, unix, unix-ms or a pattern "
     "(dd.MM.yyyy HH:mm:ss).", Compares, OnCompare<ParseCompareTimeFormat>},
    {"time-zone", 0, "Z", "For reference times without an offset: +08:00, UTC or Europe/Berlin.", Compares,
     OnCompare<ParseCompareTimeZone>},
    {"reference-address", 0, "A", "The unit at this address is the reference.", Compares,
     OnCompare<ParseCompareReferenceAddress>},
    {"reference-port", 0, "P", "The reference unit's port, where several are.", Compares,
     OnCompare<ParseCompareReferencePort>},
    {"average", 0, "24h|1h|1min", "The means whose verdicts decide: 24h (default), 1h or 1min.", Compares,
     OnCompare<ParseCompareAverage>},
    {"quantity", 0, "pm2_5|pm10", "What is compared: pm2_5 (default, unless --value-column's name says pm10) or pm10.",
     Compares, OnCompare<ParseCompareQuantity>},
    {"targets", 0, "FILE", "A JSON file of targets (default: the US EPA's for PM2.5).", Compares,
     OnCompare<ParseCompareTargets>},
    {"format", 0, "text|json|html", "text (default), json or html.", Compares, OnCompare<ParseCompareFormat>},
    {"output", 'o', "FILE",
     "Write the report to FILE, a new file unless --force (default and -: standard output).", Compares,
     OnCompare<ParseCompareOutput>},
    {"force", 0, nullptr, "Replace an existing --output file.", Compares, OnCompare<ParseCompareForce>},
};

// One row per command: name, value, synopsis, summary, the number of positional arguments it takes
// at most, and a longer help text or null. The row for read must stay first, as CommandOf falls
// back on it. The line breaks and leading spaces inside a synopsis are part of the printed layout.
const CommandSpec CommandTable[] = {
    {"read", Command::Read, "[options] [--format text|csv|json]", "read PM2.5 and PM10 once", 0, nullptr},
    {"log", Command::Log, "[options] [--interval MS] [--count N | --duration SECONDS] [-o FILE [--force]]",
     "poll the readings and write each exchange to a record file", 0, nullptr},
    {"address", Command::Address, "[options] [--format text|csv|json]",
     "read the module's address (the request at 0xFA)", 0, nullptr},
    {"set-address", Command::SetAddress, "NEW [options]",
     "change the address (-a is the current one), then read back at NEW", 1, nullptr},
    {"scan", Command::Scan,
     "[options] [--from A] [--to B] [--bauds {module bauds}] [--first] [--format text|csv|json]",
     "look for modules at each address and baud rate", 0, nullptr},
    {"assign", Command::Assign,
     "--start N [--count K] [options] [--station-dir DIR] [--station NAME] [--operator NAME]",
     "give fresh modules, connected one at a time, the next free addresses", 0, nullptr},
    {"plan", Command::Plan, "[--plan FILE]", "show the test plan (built in, or FILE checked) and its sha256",
     0, nullptr},
    {"test", Command::Test,
     "--serial SN[,SN...] [--plan FILE] [options] [--station-dir DIR] [--station NAME]\n"
     "                       [--operator NAME] [--reference-address A | --reference FILE |\n"
     "                       --reference-median] [--format text|json]",
     "test a batch of modules by the test plan: PASS or FAIL for each, with its report", 0,
     "Polls every module of every port (-p, several at once; -a a list) through the plan's warm-up and\n"
     "test time, one record file per port in the station's folder, and judges each module by the plan's\n"
     "criteria: reply rate, CRC errors, the checks pm25>pm10, range and frozen, and with a reference its\n"
     "means within 10 ug/m3 + 10 % of the reference's. Each unit gets a report (HTML and JSON, named by\n"
     "its serial number and time) and a test line in the station log station-log.csv.\n"
     "Exit status: 0 every unit PASS, 5 a unit FAIL, 6 a test ABORTED (the line lost, a full disk;\n"
     "6 before 5), 1 wrong usage or a file that cannot be read, 130/143 after SIGINT/SIGTERM.\n"},
    {"compare", Command::Compare,
     "RECORD... (--reference FILE [reference options] | --reference-address A\n"
     "                       [--reference-port P]) [--average 24h|1h|1min] [--quantity pm2_5|pm10]\n"
     "                       [--targets FILE] [--format text|json|html] [-o FILE [--force]]",
     "judge units of record files against a reference instrument or one of them", AnyNumber,
     "Compares the units of record files (a unit is a port and an address) with a reference instrument\n"
     "or one of the units: 1-hour and 24-hour means (and those of --average) that count when 75 % of\n"
     "their readings are there; slope, intercept, R², RMSE, NRMSE and bias per unit, SD and CV between\n"
     "units, each against its target (the US EPA's PM2.5 targets unless --targets gives others).\n"
     "Exit status: 0 every unit meets every target at --average (default 24h), 5 a target missed or a\n"
     "metric that could not be computed, 1 wrong usage or a file that cannot be read or written.\n"},
};

// The shortest log: one exchange, the poll and its reply, on the wire at the line's rate.
std::chrono::milliseconds ShortestLog(const master::LineOptions& line) {
    // The character length depends on the line: a parity bit or a second stop bit makes each
    // character, and so the exchange, longer.
    const serial::LineSettings settings = line.settings(line.baud);
    const auto wire =
        protocol::WireTime(protocol::RequestLength + protocol::MeasurementReplyLength(2), line.baud,
                           protocol::CharacterBits(settings.dataBits, settings.parity != 'N', settings.stopBits));
    // Rounded up, so the limit is never below the real time on the wire: 21.9 ms would give 22 ms,
    // shown to the user as 0.022 seconds.
    return std::chrono::ceil<std::chrono::milliseconds>(wire);
}

std::optional<QString> FinishLog(Invocation& invocation) {
    // Checked here and not in the parsers, because neither option knows whether the other will
    // still follow.
    if (invocation.count && invocation.duration) {
        return QStringLiteral("give --count or --duration, not both");
    }
    // Needs the final baud rate, parity and stop bits, which is another reason to wait until all
    // options are in. A duration equal to the limit passes.
    const std::chrono::milliseconds shortest = ShortestLog(invocation.line);
    if (invocation.duration && *invocation.duration < shortest) {
        return QStringLiteral("--duration is shorter than one exchange; give at least %1 seconds at %2 baud")
            .arg(shortest.count() / 1000.0)
            .arg(invocation.line.baud);
    }
    return std::nullopt;
}

std::optional<QString> FinishSetAddress(const QStringList& positional, Invocation& invocation) {
    // Too many arguments have been refused by FinishCommand already, so only a missing one is left
    // to catch, and first() is then the only one.
    if (positional.isEmpty()) {
        return QStringLiteral("set-address needs the new address, 1 to 250 (e.g. '%1 set-address 7 -a 1')")
            .arg(Program);
    }
    const std::optional<std::uint8_t> address = ModuleAddress(positional.first());
    if (!address) {
        return QStringLiteral("the new address must be a number from 1 to 250, not '%1'")
            .arg(positional.first());
    }
    invocation.newAddress = *address;
    return std::nullopt;
}

std::optional<QString> FinishScan(Invocation& invocation) {
    // Equal limits are allowed and scan a single address.
    if (invocation.from > invocation.to) {
        return QStringLiteral("--from %1 is above --to %2").arg(invocation.from).arg(invocation.to);
    }
    // --bauds comes first, then a rate typed with -b, then the module's own list. Without
    // baudGiven the default rate would look like a choice and cut the scan down to one rate.
    if (invocation.bauds.isEmpty()) {
        if (invocation.line.baudGiven) {
            invocation.bauds = {invocation.line.baud};
        } else {
            invocation.bauds = QList<int>(protocol::ModuleBauds.begin(), protocol::ModuleBauds.end());
        }
    }
    return std::nullopt;
}

std::optional<QString> FinishAssign(const Invocation& invocation) {
    // There is no default to fall back on: the user has to say where the numbering begins.
    if (!invocation.start) {
        return QStringLiteral(
                   "assign needs --start N, the first address to give (e.g. '%1 assign --start 10')")
            .arg(Program);
    }
    return std::nullopt;
}

std::optional<QString> FinishTest(Invocation& invocation) {
    // Counted over all buses, which FinishBuses must have built before. Two ports with 1-3 each
    // make six modules and need six serial numbers.
    qsizetype modules = 0;
    for (const Bus& bus : std::as_const(invocation.buses)) {
        modules += bus.addresses.size();
    }
    if (invocation.serials.isEmpty()) {
        return QStringLiteral("test needs --serial SN[,SN...], one serial number for each module (e.g. '%1 test "
                              "-a 1-3 --serial A1,A2,A3')")
            .arg(Program);
    }
    // Serial numbers are matched to modules by position alone, so a count that differs would leave
    // a unit without a name or a name without a unit.
    if (invocation.serials.size() != modules) {
        return QStringLiteral("%1 serial numbers for %2 modules; give one for each module, in the order of the "
                              "addresses")
            .arg(invocation.serials.size())
            .arg(modules);
    }
    // Each way of giving a reference adds one. A sum of 0 is fine and means a test without a
    // reference.
    const int references = (invocation.referenceAddress != 0 ? 1 : 0) + (invocation.referenceFile.isEmpty() ? 0 : 1) +
                           (invocation.referenceMedian ? 1 : 0);
    if (references > 1) {
        return QStringLiteral("give one of --reference-address, --reference and --reference-median");
    }
    // The reference module sits on the first port, so only that bus is searched. With 1-3 on the
    // first port and 4-6 on the second, reference address 4 is accepted and 2 is refused.
    if (invocation.referenceAddress != 0 && invocation.buses.first().addresses.contains(invocation.referenceAddress)) {
        return QStringLiteral("--reference-address %1 is one of the modules under test").arg(invocation.referenceAddress);
    }
    return std::nullopt;
}

} // namespace

// Puts the module's rates into a help text at run time. They come from the list FinishScan falls
// back on, so the help and the scan agree on the default.
QString ExpandHelp(const char* text) {
    QStringList rates;
    for (const int baud : protocol::ModuleBauds) {
        rates.append(QString::number(baud));
    }
    return QString::fromLatin1(text).replace(QLatin1String("{module bauds}"), rates.join(u','));
}

// A view of the static table, not a copy; pointers to its rows stay valid for as long as the
// program runs.
std::span<const OptionSpec> Options() {
    return OptionTable;
}

std::span<const CommandSpec> Commands() {
    return CommandTable;
}

// Finds the first row of that name whatever command it is for, which is enough to tell an unknown
// option from a known one. The row that fits the command must then be taken from OptionFor.
const OptionSpec* FindLongOption(QStringView name) {
    for (const OptionSpec& option : OptionTable) {
        if (name == QLatin1String(option.longName)) {
            return &option;
        }
    }
    return nullptr;
}

const OptionSpec* FindShortOption(QChar name) {
    for (const OptionSpec& option : OptionTable) {
        // Rows without a short name hold 0 there; the first test keeps a null character from
        // matching them.
        if (option.shortName != 0 && name == QLatin1Char(option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

// Exchanges a row found by name for the one the command uses, or null if the command does not take
// that option. For "test --format json" the search by name finds the row of read, address and
// scan; this goes on to the row with ParseTestFormat.
const OptionSpec* OptionFor(const OptionSpec& option, Command command) {
    for (const OptionSpec& row : OptionTable) {
        if (qstrcmp(row.longName, option.longName) == 0 && (row.commands & Bit(command))) {
            return &row;
        }
    }
    return nullptr;
}

// Null means that no command has this name; the comparison is exact, upper and lower case
// included.
const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& command : CommandTable) {
        if (name == QLatin1String(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

const CommandSpec& CommandOf(Command command) {
    for (const CommandSpec& spec : CommandTable) {
        if (spec.command == command) {
            return spec;
        }
    }
    // Reached only for a command without a row; returning the first one keeps the reference valid.
    return CommandTable[0];
}

namespace {

// The ports with their modules; read and log alone take several.
std::optional<QString> FinishBuses(Invocation& invocation) {
    // Without -p the default port stands in, so there is at least one bus and the calls to first()
    // below have something to return.
    if (invocation.ports.isEmpty()) {
        invocation.ports.append(master::PortWithAddresses{invocation.line.port, std::nullopt});
    }
    // What -a gave, a list or a single address, or else the default address.
    const master::AddressList given =
        invocation.addresses.value_or(master::AddressList{invocation.line.address});
    invocation.buses.clear();
    for (const master::PortWithAddresses& port : std::as_const(invocation.ports)) {
        // A port's own addresses win over -a. "-p A:1-2 -p B -a 5,6" polls 1 and 2 on A, and 5 and
        // 6 on B.
        invocation.buses.append(Bus{port.port, port.addresses.value_or(given)});
    }
    // Set again here because the first port may have brought its own addresses: "-p A:3 -a 7" ends
    // with 3, not 7.
    invocation.line.address = invocation.buses.first().addresses.first();
    return std::nullopt;
}

} // namespace

std::optional<QString> FinishCommand(const QStringList& positional, Invocation& invocation) {
    // The buses come before the command's own check, as FinishTest counts their modules and looks
    // into the first one.
    if (const std::optional<QString> problem = FinishBuses(invocation)) {
        return problem;
    }
    const CommandSpec& spec = CommandOf(invocation.command);
    if (positional.size() > spec.positional) {
        // Names the first argument beyond those allowed: read takes none, so "read x" complains
        // about x at index 0.
        return QStringLiteral("unexpected argument '%1'").arg(positional.at(spec.positional));
    }
    // Compares all the RS-485 settings with their defaults, so a value that was typed but equals
    // the default, such as --rts-before 0, passes without --rs485.
    if (!invocation.line.rs485.enabled && invocation.line.rs485 != serial::Rs485Options{}) {
        return QStringLiteral("--rts-before, --rts-after and --rts-active go with --rs485");
    }
    switch (invocation.command) {
    case Command::Log:
        return FinishLog(invocation);
    case Command::SetAddress:
        return FinishSetAddress(positional, invocation);
    case Command::Scan:
        return FinishScan(invocation);
    case Command::Assign:
        return FinishAssign(invocation);
    case Command::Compare:
        // compare keeps its options in a part of its own, so its check is handed only that part
        // and the record files.
        return FinishCompare(positional, invocation.compare);
    case Command::Test:
        return FinishTest(invocation);
    // These have nothing more to check. They are listed by name, without a default, so that a
    // compiler can warn when a new command is not handled here.
    case Command::Plan:
    case Command::Read:
    case Command::Address:
        break;
    }
    return std::nullopt;
}

} // namespace cli
