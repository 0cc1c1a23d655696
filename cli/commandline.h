#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

// The options every command takes: where the module is and how long to wait for it.
struct LineOptions {
    QString port = QStringLiteral("COM1"); // a device path, or COMn by the port mapping
    int baud = 9600;
    bool baudGiven = false; // -b on the command line (scan then tries that rate only)
    std::uint8_t address = 1;
    std::optional<std::chrono::milliseconds> timeout; // none: derived from the baud rate
    int retries = 0;
};

enum class Command { Read, Log, Address, SetAddress, Scan };
enum class ReadFormat { Text, Csv, Json };

struct Invocation {
    Command command = Command::Read;
    LineOptions line;
    // read
    ReadFormat format = ReadFormat::Text;
    // log
    std::chrono::milliseconds interval{1000};
    std::optional<qint64> count;
    std::optional<std::chrono::milliseconds> duration;
    QString output; // empty: standard output
    // set-address
    std::uint8_t newAddress = 0;
    // scan
    std::uint8_t from = 1;
    std::uint8_t to = 250;
    QList<int> bauds;
    bool first = false;
};

// The command line is done with before any command runs: help, the version, or a usage error.
struct Finished {
    int exitCode = 0;
    QString standardOutput; // help and version texts
    QString standardError;  // the usage error, one line
};

// The baud rates a port is opened at.
const QList<int>& SupportedBauds();
// Highest address a module takes, and the lowest.
inline constexpr int LowestAddress = 1;
inline constexpr int HighestAddress = 250;

// arguments as QCoreApplication::arguments() gives them (the program's name first).
std::variant<Invocation, Finished> ParseCommandLine(const QStringList& arguments, const QString& version);

} // namespace cli
