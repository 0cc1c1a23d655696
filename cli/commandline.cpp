#include "cli/commandline.h"

#include <cmath>
#include <functional>

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace cli {

namespace {

const QString Program = QStringLiteral("vt28c71");

struct CommandEntry {
    const char* name;
    Command command;
    const char* arguments; // after the name in the usage line
    const char* summary;
};

const CommandEntry Commands[] = {
    {"read", Command::Read, "[options] [--format text|csv|json]", "read PM2.5 and PM10 once"},
    {"log", Command::Log, "[options] [--interval MS] [--count N | --duration SECONDS] [--output FILE]",
     "poll the readings and write each exchange to a record file"},
    {"address", Command::Address, "[options]", "read the module's address (the request at 0xFA)"},
    {"set-address", Command::SetAddress, "NEW [options]",
     "change the address (-a is the current one), then read back at NEW"},
    {"scan", Command::Scan, "[options] [--from A] [--to B] [--bauds 2400,4800,9600,19200] [--first]",
     "look for modules at each address and baud rate"},
};

const CommandEntry* FindCommand(const QString& name) {
    for (const CommandEntry& entry : Commands) {
        if (name == QLatin1String(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

QString OverviewText(const QString& version) {
    QString text = QStringLiteral("%1 %2: the VT28C71-DS dust sensor module on a Modbus RTU line\n\n"
                                  "Usage: %1 COMMAND [options]\n\nCommands:\n")
                       .arg(Program, version);
    for (const CommandEntry& entry : Commands) {
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(entry.name).leftJustified(13), QLatin1String(entry.summary));
    }
    text +=
        QStringLiteral(
            "\nOptions of every command:\n"
            "  -p, --port PORT     a device path, or COMn by the tool's port mapping (default COM1)\n"
            "  -b, --baud BAUD     the line's baud rate (default 9600)\n"
            "  -a, --address A     the module's address, 1 to 250 (default 1)\n"
            "  --timeout MS        how long to wait for a reply once the request is out\n"
            "                      (default: from the baud rate)\n"
            "  --retries N         send a request again up to N times when no good reply came (default 0)\n"
            "\n'%1 COMMAND --help' describes a command. Exit status: 0 done, 1 wrong usage, 2 no reply\n"
            "or a bad reply, 3 the port cannot be opened, 4 the module answered with an exception.\n")
            .arg(Program);
    return text;
}

Finished UsageError(const QString& problem, const QString& helpCommand) {
    return Finished{1,
                    {},
                    QStringLiteral("%1: %2; see '%1 %3--help'\n")
                        .arg(Program, problem, helpCommand.isEmpty() ? QString() : helpCommand + u' ')};
}

// A whole decimal integer from low to high, or nullopt.
std::optional<qint64> Integer(const QString& text, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

QString BaudList() {
    QStringList names;
    for (const int baud : SupportedBauds()) {
        names.append(QString::number(baud));
    }
    return names.join(QStringLiteral(", "));
}

std::optional<int> Baud(const QString& text) {
    const std::optional<qint64> value = Integer(text, 1, 100'000'000);
    if (!value || !SupportedBauds().contains(static_cast<int>(*value))) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

class OptionReader {
public:
    OptionReader(QCommandLineParser& parser, QString command)
        : m_parser(parser), m_command(std::move(command)) {}

    // Reads the option's value through convert; false (with the error set) when it does not fit.
    template <typename T, typename Convert>
    bool read(const QCommandLineOption& option, const QString& needs, Convert convert, T& target) {
        if (!m_parser.isSet(option) || m_error) {
            return !m_error;
        }
        const QString value = m_parser.value(option);
        const auto converted = convert(value);
        if (!converted) {
            m_error = UsageError(
                QStringLiteral("--%1 needs %2, not '%3'").arg(option.names().constLast(), needs, value),
                m_command);
            return false;
        }
        target = static_cast<T>(*converted);
        return true;
    }

    void fail(const QString& problem) {
        if (!m_error) {
            m_error = UsageError(problem, m_command);
        }
    }
    const std::optional<Finished>& error() const { return m_error; }

private:
    QCommandLineParser& m_parser;
    QString m_command;
    std::optional<Finished> m_error;
};

QString HelpText(const CommandEntry& entry, const QCommandLineParser& parser) {
    // Qt's own usage line names no command; ours does, git style.
    QString options = parser.helpText();
    options = options.mid(options.indexOf(u'\n') + 1).trimmed();
    return QStringLiteral("Usage: %1 %2 %3\n%4\n\n%5\n")
        .arg(Program, QLatin1String(entry.name), QLatin1String(entry.arguments), QLatin1String(entry.summary),
             options);
}

} // namespace

const QList<int>& SupportedBauds() {
    static const QList<int> bauds{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return bauds;
}

std::variant<Invocation, Finished> ParseCommandLine(const QStringList& arguments, const QString& version) {
    const QStringList args = arguments.mid(1);
    if (args.isEmpty()) {
        return UsageError(QStringLiteral("no command given (read, log, address, set-address or scan)"), {});
    }
    const QString& first = args.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        return Finished{0, OverviewText(version), {}};
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        return Finished{0, QStringLiteral("%1 %2\n").arg(Program, version), {}};
    }
    const CommandEntry* entry = FindCommand(first);
    if (!entry) {
        return UsageError(first.startsWith(u'-')
                              ? QStringLiteral("give the command first, then '%1'").arg(first)
                              : QStringLiteral("unknown command '%1'").arg(first),
                          {});
    }
    const QString commandName = QLatin1String(entry->name);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("A device path, or COMn by the tool's port mapping (default COM1)."),
        QStringLiteral("PORT"));
    const QCommandLineOption baud({QStringLiteral("b"), QStringLiteral("baud")},
                                  QStringLiteral("The line's baud rate (default 9600)."),
                                  QStringLiteral("BAUD"));
    const QCommandLineOption address(
        {QStringLiteral("a"), QStringLiteral("address")},
        entry->command == Command::SetAddress
            ? QStringLiteral("The module's current address, 1 to 250 (default 1).")
            : QStringLiteral("The module's address, 1 to 250 (default 1)."),
        QStringLiteral("A"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("How long to wait for a reply once the request is out (default: from the baud rate)."),
        QStringLiteral("MS"));
    const QCommandLineOption retries(
        QStringLiteral("retries"),
        QStringLiteral("Send a request again up to N times when no good reply came."), QStringLiteral("N"));
    parser.addOptions({help, port, baud, address, timeout, retries});

    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("text (default), csv or json."),
                                    QStringLiteral("text|csv|json"));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral("Milliseconds from one poll to the next (default 1000; 0: as "
                       "fast as the line allows)."),
        QStringLiteral("MS"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Stop after N polls."),
                                   QStringLiteral("N"));
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("Stop after SECONDS."),
                                      QStringLiteral("SECONDS"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the record to FILE (default: standard output)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First address to try (default 1)."),
                                  QStringLiteral("A"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last address to try (default 250)."),
                                QStringLiteral("B"));
    const QCommandLineOption bauds(
        QStringLiteral("bauds"),
        QStringLiteral("Baud rates to try, in this order (default 2400,4800,9600,19200; "
                       "with -b only that one)."),
        QStringLiteral("LIST"));
    const QCommandLineOption firstOnly(QStringLiteral("first"),
                                       QStringLiteral("Stop at the first module found."));
    switch (entry->command) {
    case Command::Read:
        parser.addOption(format);
        break;
    case Command::Log:
        parser.addOptions({interval, count, duration, output});
        break;
    case Command::SetAddress:
        parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("The new address, 1 to 250."));
        break;
    case Command::Scan:
        parser.addOptions({from, to, bauds, firstOnly});
        break;
    case Command::Address:
        break;
    }

    QStringList toParse = args.mid(1);
    toParse.prepend(Program);
    if (!parser.parse(toParse)) {
        return UsageError(parser.errorText().replace(u'\n', u' '), commandName);
    }
    if (parser.isSet(help)) {
        return Finished{0, HelpText(*entry, parser), {}};
    }

    Invocation invocation;
    invocation.command = entry->command;
    LineOptions& line = invocation.line;
    OptionReader reader(parser, commandName);
    if (parser.isSet(port)) {
        line.port = parser.value(port);
        if (line.port.isEmpty()) {
            reader.fail(QStringLiteral("--port needs a device path or COMn, not an empty text"));
        }
    }
    reader.read(baud, QStringLiteral("one of ") + BaudList(), Baud, line.baud);
    line.baudGiven = parser.isSet(baud);
    const auto addressRange = [](const QString& text) {
        return Integer(text, LowestAddress, HighestAddress);
    };
    reader.read(address, QStringLiteral("an address from 1 to 250"), addressRange, line.address);
    qint64 timeoutMs = 0;
    if (reader.read(
            timeout, QStringLiteral("milliseconds from 1 to 600000"),
            [](const QString& text) { return Integer(text, 1, 600'000); }, timeoutMs) &&
        parser.isSet(timeout)) {
        line.timeout = std::chrono::milliseconds(timeoutMs);
    }
    reader.read(
        retries, QStringLiteral("a count from 0 to 100"),
        [](const QString& text) { return Integer(text, 0, 100); }, line.retries);

    const QStringList positional = parser.positionalArguments();
    switch (entry->command) {
    case Command::Read: {
        const QString name = parser.value(format);
        if (parser.isSet(format)) {
            if (name == QLatin1String("text")) {
                invocation.format = ReadFormat::Text;
            } else if (name == QLatin1String("csv")) {
                invocation.format = ReadFormat::Csv;
            } else if (name == QLatin1String("json")) {
                invocation.format = ReadFormat::Json;
            } else {
                reader.fail(QStringLiteral("--format needs text, csv or json, not '%1'").arg(name));
            }
        }
        break;
    }
    case Command::Log: {
        qint64 intervalMs = 0;
        if (reader.read(
                interval, QStringLiteral("milliseconds from 0 to 86400000"),
                [](const QString& text) { return Integer(text, 0, 86'400'000); }, intervalMs) &&
            parser.isSet(interval)) {
            invocation.interval = std::chrono::milliseconds(intervalMs);
        }
        qint64 polls = 0;
        if (reader.read(
                count, QStringLiteral("a count of at least 1"),
                [](const QString& text) { return Integer(text, 1, std::numeric_limits<qint64>::max()); },
                polls) &&
            parser.isSet(count)) {
            invocation.count = polls;
        }
        double seconds = 0;
        const auto positiveSeconds = [](const QString& text) -> std::optional<double> {
            bool ok = false;
            const double value = text.toDouble(&ok);
            if (!ok || !std::isfinite(value) || value <= 0 || value > 1e9) {
                return std::nullopt;
            }
            return value;
        };
        if (reader.read(duration, QStringLiteral("a number of seconds above 0"), positiveSeconds, seconds) &&
            parser.isSet(duration)) {
            invocation.duration = std::chrono::milliseconds(std::llround(seconds * 1000));
        }
        if (parser.isSet(count) && parser.isSet(duration)) {
            reader.fail(QStringLiteral("give --count or --duration, not both"));
        }
        if (parser.isSet(output)) {
            invocation.output = parser.value(output);
            if (invocation.output.isEmpty()) {
                reader.fail(QStringLiteral("--output needs a file name, not an empty text"));
            }
        }
        break;
    }
    case Command::SetAddress:
        if (positional.isEmpty()) {
            reader.fail(
                QStringLiteral("set-address needs the new address, 1 to 250 (e.g. '%1 set-address 7 -a 1')")
                    .arg(Program));
        } else if (const std::optional<qint64> value =
                       Integer(positional.first(), LowestAddress, HighestAddress)) {
            invocation.newAddress = static_cast<std::uint8_t>(*value);
        } else {
            reader.fail(QStringLiteral("the new address must be a number from 1 to 250, not '%1'")
                            .arg(positional.first()));
        }
        break;
    case Command::Scan: {
        reader.read(from, QStringLiteral("an address from 1 to 250"), addressRange, invocation.from);
        reader.read(to, QStringLiteral("an address from 1 to 250"), addressRange, invocation.to);
        if (invocation.from > invocation.to) {
            reader.fail(QStringLiteral("--from %1 is above --to %2").arg(invocation.from).arg(invocation.to));
        }
        if (parser.isSet(bauds)) {
            for (const QString& text : parser.value(bauds).split(u',')) {
                const std::optional<int> rate = Baud(text.trimmed());
                if (!rate) {
                    reader.fail(QStringLiteral("--bauds needs a list of %1 separated by commas, not '%2'")
                                    .arg(BaudList(), parser.value(bauds)));
                    break;
                }
                if (!invocation.bauds.contains(*rate)) {
                    invocation.bauds.append(*rate);
                }
            }
        } else if (line.baudGiven) {
            invocation.bauds = {line.baud};
        } else {
            invocation.bauds = {2400, 4800, 9600, 19200};
        }
        invocation.first = parser.isSet(firstOnly);
        break;
    }
    case Command::Address:
        break;
    }
    const qsizetype allowedPositional = entry->command == Command::SetAddress ? 1 : 0;
    if (positional.size() > allowedPositional) {
        reader.fail(QStringLiteral("unexpected argument '%1'").arg(positional.at(allowedPositional)));
    }
    if (reader.error()) {
        return *reader.error();
    }
    return invocation;
}

} // namespace cli
