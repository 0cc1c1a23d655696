/*
 * Turns the program's arguments into either an Invocation to run or a Finished with an exit code
 * and its texts; nothing is printed here. SplitWords first sorts the words into command, options
 * and other arguments without checking a value. ParseCommandLine then answers usage problems, the
 * version and help in that order, and only after them lets each option's parser store its value in
 * the Invocation. FinishCommand comes last, as it needs the stored options and the remaining words
 * together. The option and command tables that drive the parsing also supply the help texts.
 */
#include "cli/commandline.h"

#include <algorithm>

#include "cli/optiontable.h"

namespace cli {

namespace {

const QString Program = QStringLiteral("vt28c71");

// The usage error's 1 is written out again in UsageError, so the two have to change together.
const char* const ExitStatusText =
    "Exit status:\n"
    "  0    done\n"
    "  1    wrong usage, or a file that cannot be read or written\n"
    "  2    no reply, or a bad reply\n"
    "  3    the port cannot be opened, or was lost\n"
    "  4    the module answered with an exception\n"
    "  5    a target or test criterion missed, or a metric that could not be computed\n"
    "  6    a test aborted (line lost, disk full)\n"
    "  130  stopped by SIGINT (Ctrl+C), 143 by SIGTERM, after writing what was done\n";

// "  NAMES  HELP" with the help wrapped at 80 columns, beside the names or below them when they are
// long.
QString WrappedOption(const QString& names, const QString& help) {
    // "  -p, --port <PORT>" is 19 columns long, so 7 blanks bring its help to column 26.
    constexpr qsizetype Indent = 26;
    constexpr qsizetype Width = 80;
    QString text = QStringLiteral("  ") + names;
    qsizetype column = text.size();
    // Names that reach column 26 leave no room for a blank before the help. Column 0 makes the
    // first word below take the full indent.
    if (column >= Indent) {
        text += u'\n';
        column = 0;
    }
    for (const QString& word : help.split(u' ')) {
        // At column 74 a word of 5 letters still fits (74 + 1 + 5 = 80), one of 6 goes to the next
        // line. The first word after the indent is placed whatever its length, since a new line
        // would give it no more room.
        if (column > Indent && column + 1 + word.size() > Width) {
            text += u'\n';
            column = 0;
        }
        if (column < Indent) {
            text += QString(Indent - column, u' ');
            column = Indent;
        } else {
            text += u' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + u'\n';
}

// "  -p, --port <PORT>      A device path ..." for each option of the commands; shared: the
// program's own page, with the options that all of them take.
QString OptionLines(CommandSet commands, bool shared) {
    QString text;
    for (const OptionSpec& option : Options()) {
        // A command's page takes an option that shares any bit with the set; the shared page takes
        // it only when all bits of the set are there, so an option of just some commands is left
        // to their own pages.
        if (!(option.commands & commands) || (shared && (option.commands & commands) != commands)) {
            continue;
        }
        if (shared && commands != EveryCommand && (option.commands & EveryCommand) == EveryCommand) {
            continue; // listed with every command's
        }
        if (!shared && qstrcmp(option.longName, "version") == 0) {
            continue; // the program's, not a command's
        }
        // Four blanks are as wide as "-p, ", which keeps the long names in one column.
        QString names = option.shortName ? QStringLiteral("-%1, ").arg(QLatin1Char(option.shortName))
                                         : QStringLiteral("    ");
        names += QStringLiteral("--") + QLatin1String(option.longName);
        if (option.valueName) {
            names += QStringLiteral(" <%1>").arg(QLatin1String(option.valueName));
        }
        text += WrappedOption(names, ExpandHelp(option.help));
    }
    return text;
}

// The two option lists don't overlap: OptionLines leaves out of the second what the first has
// already shown for every command.
QString OverviewText(const QString& version) {
    QString text = QStringLiteral("%1 %2: the VT28C71-DS dust sensor module on a Modbus RTU line\n\n"
                                  "Usage: %1 [options] COMMAND [options]\n\nCommands:\n")
                       .arg(Program, version);
    for (const CommandSpec& command : Commands()) {
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(13), QLatin1String(command.summary));
    }
    text +=
        QStringLiteral("\nOptions of every command (before the command or after it):\n") +
        OptionLines(EveryCommand, true) +
        QStringLiteral("\nOptions of every command on the line (all but plan and compare):\n") +
        OptionLines(LineCommands, true) +
        QStringLiteral("\n'%1 help COMMAND' or '%1 COMMAND --help' describes a command.\n\n").arg(Program) +
        QLatin1String(ExitStatusText);
    return text;
}

// The details bring their own leading newline, which sets them apart from the summary; without
// details a single blank line is left before the options. All texts go into one arg call, which
// fills the places in one pass, so a percent sign with a digit inside a help text is not taken for
// a place.
QString HelpText(const CommandSpec& command) {
    const QString details = command.details ? u'\n' + QString::fromUtf8(command.details) : QString();
    return QStringLiteral("Usage: %1 %2 %3\n%4\n%5\nOptions:\n%6\nThe exit status: see '%1 --help'.\n")
        .arg(Program, QLatin1String(command.name), ExpandHelp(command.usage), QLatin1String(command.summary),
             details, OptionLines(Bit(command.command), false));
}

// The commands' names as a list in words: "read, log, ... or compare".
QString CommandNames() {
    QStringList names;
    for (const CommandSpec& command : Commands()) {
        names.append(QLatin1String(command.name));
    }
    // takeLast needs an entry, so the command table must not be empty.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// With a command the hint leads to its own page, as in "see 'vt28c71 log --help'", otherwise to
// the program's. The blank after the command's name is part of the third argument, so none is left
// over when there is no command.
Finished UsageError(const QString& problem, const CommandSpec* command) {
    return Finished{
        1,
        {},
        QStringLiteral("%1: %2; see '%1 %3--help'\n")
            .arg(Program, problem, command ? QLatin1String(command->name) + QLatin1Char(' ') : QString())};
}

// An option as it was written, and its value.
struct Given {
    // The entry found by name alone; ParseCommandLine asks OptionFor for the one that holds for
    // the command.
    const OptionSpec* option;
    QString written; // "--port", "-p"
    QString value;
};

// What the words of the command line come to, before any value is checked.
struct Words {
    const CommandSpec* command = nullptr;
    bool helpWord = false; // "help" came before the command
    QList<Given> options;
    QStringList positional;
    // Empty as long as every word fits. SplitWords stops at the first that doesn't, so the other
    // fields then cover only the words before it.
    QString problem;
};

// "-5" and "-1.5" are values, not options: set-address -1 is a wrong address, not an unknown option.
bool LooksNumeric(const QString& word) {
    // "-.5" counts as a value too, but "-" alone does not. A short option named by a digit could
    // not be reached, as its word would be taken for a number.
    return word.size() > 1 && word.front() == u'-' && (word.at(1).isDigit() || word.at(1) == u'.');
}

// One "--name", "--name=value" or "--name value"; i moves past the value taken.
bool TakeLongOption(const QStringList& args, qsizetype& i, Words& words) {
    const QString& word = args.at(i);
    const qsizetype equals = word.indexOf(u'=');
    // In "--port=X" the equals sign is at 6, so 4 letters from position 2 give "port"; without
    // one, -1 takes the rest of the word. Only the first equals sign divides, so a value may
    // contain more of them.
    const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
    const OptionSpec* option = FindLongOption(name);
    if (!option) {
        words.problem = QStringLiteral("unknown option '--%1'").arg(name);
        return false;
    }
    Given given{option, QStringLiteral("--") + name, {}};
    if (!option->valueName) {
        if (equals >= 0) {
            words.problem = QStringLiteral("--%1 takes no value").arg(name);
            return false;
        }
    } else if (equals >= 0) {
        // The value may be empty, as in "--output="; whether that will do is for the option's
        // parser to say.
        given.value = word.mid(equals + 1);
    } else if (i + 1 < args.size()) {
        // The next word is the value whatever it begins with, which lets "--output -" through.
        // Moving i here keeps SplitWords from reading that word again.
        given.value = args.at(++i);
    } else {
        words.problem = QStringLiteral("--%1 needs a value (%2)").arg(name, QLatin1String(option->valueName));
        return false;
    }
    words.options.append(given);
    return true;
}

// "-q", "-qv", "-p PORT" or "-pPORT"; i moves past the value taken.
bool TakeShortOptions(const QStringList& args, qsizetype& i, Words& words) {
    const QString& word = args.at(i);
    // Letters without a value can be strung together; the first that takes one ends the word,
    // since the rest of it, or else the next word, is its value. "-qpPORT" is thus -q and then -p
    // with "PORT".
    for (qsizetype at = 1; at < word.size(); ++at) {
        const OptionSpec* option = FindShortOption(word.at(at));
        if (!option) {
            words.problem = QStringLiteral("unknown option '-%1'").arg(word.at(at));
            return false;
        }
        Given given{option, QStringLiteral("-") + word.at(at), {}};
        if (option->valueName) {
            if (at + 1 < word.size()) {
                given.value = word.mid(at + 1);
            } else if (i + 1 < args.size()) {
                given.value = args.at(++i);
            } else {
                words.problem = QStringLiteral("-%1 needs a value (%2)")
                                    .arg(word.at(at))
                                    .arg(QLatin1String(option->valueName));
                return false;
            }
            words.options.append(given);
            return true;
        }
        words.options.append(given);
    }
    return true;
}

// "help" is special only before the command and only once: after the command it is an ordinary
// argument, and a second "help" is looked up as a command.
bool TakeWord(const QString& word, Words& words) {
    if (words.command) {
        words.positional.append(word);
        return true;
    }
    if (!words.helpWord && word == QLatin1String("help")) {
        words.helpWord = true;
        return true;
    }
    words.command = FindCommand(word);
    if (!words.command) {
        words.problem = QStringLiteral("unknown command '%1'").arg(word);
        return false;
    }
    return true;
}

// Sorts the words into the command, options with their values and the other arguments; the first
// word that does not fit stops it, with the problem.
Words SplitWords(const QStringList& args) {
    Words words;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args.at(i);
        bool fits = true;
        // This test has to come before the next, which would read "--" as a long option with an
        // empty name. After it, words with a leading dash go to TakeWord as well.
        if (!optionsEnded && word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && word.startsWith(QLatin1String("--"))) {
            // A lone "-" fails the size test of the short options and so ends up in TakeWord, as
            // negative numbers do.
            fits = TakeLongOption(args, i, words);
        } else if (!optionsEnded && word.size() > 1 && word.front() == u'-' && !LooksNumeric(word)) {
            fits = TakeShortOptions(args, i, words);
        } else {
            fits = TakeWord(word, words);
        }
        if (!fits) {
            break;
        }
    }
    return words;
}

// Compares the table entry's long name, so an option given by its short letter is found as well.
bool Asked(const Words& words, const char* longName) {
    return std::any_of(words.options.begin(), words.options.end(), [longName](const Given& given) {
        return qstrcmp(given.option->longName, longName) == 0;
    });
}

} // namespace

std::variant<Invocation, Finished> ParseCommandLine(const QStringList& arguments, const QString& version) {
    const Words words = SplitWords(arguments.mid(1));
    // A problem wins even over --help, because the words after it were never sorted.
    if (!words.problem.isEmpty()) {
        return UsageError(words.problem, words.command);
    }
    if (Asked(words, "version")) {
        return Finished{0, QStringLiteral("%1 %2\n").arg(Program, version), {}};
    }
    // Help is answered before any value is checked, so a command's page appears even when another
    // option has a wrong value or doesn't belong to the command.
    if (words.helpWord || Asked(words, "help")) {
        return Finished{0, words.command ? HelpText(*words.command) : OverviewText(version), {}};
    }
    if (!words.command) {
        return UsageError(QStringLiteral("no command given (%1)").arg(CommandNames()), nullptr);
    }
    Invocation invocation;
    invocation.command = words.command->command;
    for (const Given& given : words.options) {
        // Options may stand before the command, so whether one belongs to it can only be told now
        // that all words are read.
        const OptionSpec* option = OptionFor(*given.option, invocation.command);
        if (!option) {
            return UsageError(QStringLiteral("%1 is no option of %2")
                                  .arg(given.written, QLatin1String(words.command->name)),
                              words.command);
        }
        if (!option->parse) {
            continue;
        }
        // The parser returns nothing once it has stored the value, otherwise the middle of the
        // message: "--reference-address needs an address from 0 to 255, not '300'". The
        // half-filled invocation is then dropped.
        if (const std::optional<QString> needs = option->parse(given.value, invocation)) {
            return UsageError(QStringLiteral("--%1 needs %2, not '%3'")
                                  .arg(QLatin1String(option->longName), *needs, given.value),
                              words.command);
        }
    }
    if (const std::optional<QString> problem = FinishCommand(words.positional, invocation)) {
        return UsageError(*problem, words.command);
    }
    return invocation;
}

} // namespace cli
