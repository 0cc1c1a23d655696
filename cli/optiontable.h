#pragma once

#include <optional>
#include <span>

#include <QString>

#include "cli/commandline.h"

// The commands and each one's options, as tables: the parser, the help texts and the completion
// scripts' test all read them.
namespace cli {

// Which commands an option belongs to, one bit per command.
using CommandSet = unsigned;
constexpr CommandSet Bit(Command command) {
    return 1u << static_cast<unsigned>(command);
}
// The commands that talk to a module on the line, and those with compare and plan, which read files.
inline constexpr CommandSet LineCommands = Bit(Command::Read) | Bit(Command::Log) | Bit(Command::Address) |
                                           Bit(Command::SetAddress) | Bit(Command::Scan) |
                                           Bit(Command::Assign) | Bit(Command::Test);
inline constexpr CommandSet EveryCommand = LineCommands | Bit(Command::Plan) | Bit(Command::Compare);

// Stores an option's value in the invocation; on a value that does not fit, what it needs
// ("an address from 1 to 250"). A flag's value is empty.
using OptionParser = std::optional<QString> (*)(const QString& value, Invocation& into);

struct OptionSpec {
    const char* longName;  // without "--"
    char shortName;        // 0: none
    const char* valueName; // nullptr: a flag without a value
    const char* help;      // "{module bauds}" stands for the module's rates (ExpandHelp)
    CommandSet commands;
    OptionParser parse; // nullptr: handled by the parser itself (help, version)
};

struct CommandSpec {
    const char* name;
    Command command;
    const char* usage; // after the name in the usage line
    const char* summary;
    int positional;      // how many arguments besides the options it takes (AnyNumber: no limit)
    const char* details; // a paragraph more for its help; nullptr: none
};

inline constexpr int AnyNumber = 1 << 30;

// A help text of the tables as the program prints it: "{module bauds}" as "2400,4800,9600,19200".
QString ExpandHelp(const char* text);

std::span<const OptionSpec> Options();
std::span<const CommandSpec> Commands();

const OptionSpec* FindLongOption(QStringView name);
const OptionSpec* FindShortOption(QChar name);
// The row of option's name that command takes (commands may give one name different values), or
// nullptr.
const OptionSpec* OptionFor(const OptionSpec& option, Command command);
const CommandSpec* FindCommand(const QString& name);
const CommandSpec& CommandOf(Command command);

// The checks across options and the positional arguments, once every option is stored: the problem
// when something does not fit.
std::optional<QString> FinishCommand(const QStringList& positional, Invocation& invocation);

} // namespace cli
