#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

#include "master/addresslist.h"
#include "cli/compareoptions.h"
#include "master/session.h"

namespace cli {

using master::LineOptions;

enum class Command { Read, Log, Address, SetAddress, Scan, Assign, Plan, Compare, Test };
// How a command that prints data prints it.
enum class OutputFormat { Text, Csv, Json };

// One port of a run and the modules polled on it.
struct Bus {
    QString port;
    master::AddressList addresses;
};

struct Invocation {
    Command command = Command::Read;
    LineOptions line; // the first port and the first address; the others are in buses
    // Every -p as given (each maybe with its list), and -a's list on read and log.
    QList<master::PortWithAddresses> ports;
    std::optional<master::AddressList> addresses;
    // The ports in the order given, each with its modules: its own list, else -a's, else the address.
    QList<Bus> buses;
    std::chrono::milliseconds gap{0}; // more silence between frames to different modules
    bool verbose = false; // each frame in hex with its time on standard error
    bool quiet = false;   // only data and errors
    // read, address, scan
    OutputFormat format = OutputFormat::Text;
    // log
    std::chrono::milliseconds interval{1000};
    std::optional<qint64> count;
    std::optional<std::chrono::milliseconds> duration;
    QString output;     // empty: standard output
    bool force = false; // an existing output file is replaced
    bool reconnect = false; // a device that went away is waited for and reopened
    // set-address
    std::uint8_t newAddress = 0;
    // scan
    std::uint8_t from = 1;
    std::uint8_t to = 250;
    QList<int> bauds;
    bool first = false;
    // assign (count: the modules to address, none: until stopped)
    std::optional<int> start;
    QString stationDir; // empty: the documents folder's "VT28C71 station"
    QString station;    // empty: the machine's host name
    QString operatorName;
    // plan and test
    QString planFile; // empty: the built-in plan
    // test: the serial numbers in the order of the modules, and where the reference comes from
    QStringList serials;
    std::uint8_t referenceAddress = 0; // 0: no module on the bus
    QString referenceFile;
    bool referenceMedian = false;
    // compare: it reads files and opens no port
    CompareOptions compare;
};

// The command line is done with before any command runs: help, the version, or a usage error.
struct Finished {
    int exitCode = 0;
    QString standardOutput; // help and version texts
    QString standardError;  // the usage error, one line
};

// Highest address a module takes, and the lowest.
inline constexpr int LowestAddress = 1;
inline constexpr int HighestAddress = 250;

// arguments as QCoreApplication::arguments() gives them (the program's name first).
std::variant<Invocation, Finished> ParseCommandLine(const QStringList& arguments, const QString& version);

} // namespace cli
