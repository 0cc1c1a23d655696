// The manual pages as man shows them, and the bash completion of vt28c71 as bash runs it, both
// against the programs' own help: pages free of formatting warnings that name every option their
// program takes and none it lacks, and completions that offer what each place on the line takes.

#include <QtTest>

namespace {

// Runs man, bash, zsh and the vt28c71 programs as child processes and compares what they print
// with the manual pages and the completion files. LongOptions reduces help, page and completion
// texts to sorted option names, so that texts of different layout can be compared. Output fetches
// a program's help, and Complete calls the bash completion function with a made-up command line.
// Environment variables must name the programs and the build folder beforehand; initTestCase sets
// the port list itself. A command missing from this list escapes the checks that loop over it.
const QStringList Commands{"read", "log", "address", "set-address", "scan", "assign", "plan", "compare", "test"};

QString ManPage(const QString& name) {
    return qEnvironmentVariable("VT28C71_BINARY_DIR") + QStringLiteral("/packaging/man/") + name +
           QStringLiteral(".1");
}

QString Cli() {
    // An unset variable gives an empty path, which the executable check in initTestCase turns into
    // a failure before the other slots run.
    return qEnvironmentVariable("VT28C71_CLI");
}

// The long options that a text names ("--link", "--pm25", ...), each once, sorted.
QStringList LongOptions(const QString& text) {
    QStringList options;
    // The match stops at the first character outside the set, so --format=csv yields --format, and
    // a bare -- yields nothing.
    static const QRegularExpression option(QStringLiteral("(--[a-z][a-z0-9-]*)"));
    for (auto match = option.globalMatch(text); match.hasNext();) {
        const QString name = match.next().captured(1);
        if (!options.contains(name)) {
            options << name;
        }
    }
    options.sort();
    return options;
}

// What the program prints, or an empty text when it fails.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the program cannot be started. The exit status is checked besides
    // the code because the code means nothing after a crash.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Completion candidates for a command line whose last word is being typed, as bash's programmable
// completion hands it to the function: the words split as COMP_WORDBREAKS splits them.
QStringList Complete(const QStringList& words) {
    // Words are placed between single quotes as they stand, so they must not contain one. Blanks,
    // an empty word and = then reach the array unchanged.
    QString script = QStringLiteral("source '%1'; COMP_WORDS=(").arg(QStringLiteral(VT28C71_COMPLETION));
    for (const QString& word : words) {
        script += QLatin1Char('\'') + word + QStringLiteral("' ");
    }
    // The index counts from 0, so the last word, the one being typed, is at size - 1. The function
    // is called directly and its candidates are printed one per line.
    script += QStringLiteral(
                  "); COMP_CWORD=%1; COMPREPLY=(); _vt28c71 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"")
                  .arg(words.size() - 1);
    QProcess bash;
    // Without the startup files, the user's own settings and completions cannot change the result.
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script});
    if (!bash.waitForFinished(30000) || bash.exitCode() != 0) {
        // The failure comes back as if it were a candidate, so the caller's comparison prints
        // bash's message.
        return {QStringLiteral("bash failed: ") + QString::fromUtf8(bash.readAllStandardError())};
    }
    // printf writes one empty line when there are no candidates; skipping empty parts turns that
    // into an empty list.
    QStringList candidates = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    candidates.sort();
    return candidates;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// The numbers of the ports that exist: VT28C71_PORTS's entries, then the USB serial adapters.
QStringList PortNumbers(const QString& prefix) {
    QStringList ports;
    // Device nodes are listed only with QDir::System. Adapters plugged into the test machine raise
    // the count, so expected numbers are worked out here and not written into the rows.
    const int count =
        static_cast<int>(qEnvironmentVariable("VT28C71_PORTS").split(u':').size() +
                         QDir(QStringLiteral("/dev"))
                             .entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System)
                             .size());
    // Numbers stop at 25 however many ports there are. With twelve ports, the prefix COM1 gives
    // COM1, COM10, COM11 and COM12, while COM2 gives just itself.
    for (int n = 1; n <= std::min(count, 25); ++n) {
        if (QStringLiteral("COM%1").arg(n).startsWith(prefix)) {
            ports << QStringLiteral("COM%1").arg(n);
        }
    }
    return ports;
}

} // namespace

class TestManuals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pageHasNoWarnings_data();
    void pageHasNoWarnings();
    void pageNamesEveryOption_data();
    void pageNamesEveryOption();
    void completesAsTheProgramHelps_data();
    void completesAsTheProgramHelps();
    void completes_data();
    void completes();
    void zshCompletesEveryOption();

private:
    // Shared by the slots: initTestCase fills it and the completion rows hold paths into it. It is
    // removed with the test object.
    QTemporaryDir m_dir;
};

void TestManuals::initTestCase() {
    QVERIFY(m_dir.isValid());
    for (const char* name : {"dust.csv", "dust-old.csv", "notes.txt"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY2(QFileInfo(Cli()).isExecutable(), "VT28C71_CLI names no program");
    // Twelve ports by the variable (files stand in for the devices), for the completion of numbers.
    QStringList ports;
    // The same file may stand for all twelve, because PortNumbers counts entries, not different
    // files.
    for (int n = 0; n < 12; ++n) {
        ports << m_dir.filePath(QStringLiteral("dust.csv"));
    }
    // Child processes started later inherit this value, and PortNumbers reads it too, so both
    // sides count the same ports.
    qputenv("VT28C71_PORTS", ports.join(u':').toUtf8());
}

void TestManuals::pageHasNoWarnings_data() {
    QTest::addColumn<QString>("page");
    for (const char* name : {"vt28c71-tester", "vt28c71", "vt28c71-sim", "vt28c71-viewer"}) {
        QTest::newRow(name) << ManPage(QString::fromLatin1(name));
    }
}

void TestManuals::pageHasNoWarnings() {
    QFETCH(QString, page);
    QVERIFY2(QFile::exists(page), qPrintable(page));
    QProcess man;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width keeps warnings about line breaking independent of the terminal.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page});
    QVERIFY(man.waitForFinished(30000));
    QCOMPARE(man.exitCode(), 0);
    // Warnings arrive on standard error, so an exit code of 0 would not reveal them.
    QCOMPARE(QString::fromUtf8(man.readAllStandardError()), QString());
    // Shows that a page was really rendered; an empty output would otherwise pass the checks
    // above.
    QVERIFY(man.readAllStandardOutput().contains("EXIT STATUS"));
}

void TestManuals::pageNamesEveryOption_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QList<QStringList>>("helps"); // the arguments of each help the program gives
    QTest::addColumn<QString>("page");
    QTest::newRow("vt28c71-sim") << qEnvironmentVariable("VT28C71_SIM") << QList<QStringList>{{"--help"}}
                                 << ManPage(QStringLiteral("vt28c71-sim"));
    // The general help and one help per command are joined before the comparison, because one page
    // documents them all.
    QList<QStringList> cliHelps{{"--help"}};
    for (const QString& command : Commands) {
        cliHelps.append({command, QStringLiteral("--help")});
    }
    QTest::newRow("vt28c71") << Cli() << cliHelps << ManPage(QStringLiteral("vt28c71"));
    QTest::newRow("vt28c71-station") << qEnvironmentVariable("VT28C71_STATION") << QList<QStringList>{{"--help"}}
                                     << ManPage(QStringLiteral("vt28c71-station"));
    QTest::newRow("vt28c71-viewer") << qEnvironmentVariable("VT28C71_VIEWER") << QList<QStringList>{{"--help"}}
                                    << ManPage(QStringLiteral("vt28c71-viewer"));
}

void TestManuals::pageNamesEveryOption() {
    QFETCH(QString, program);
    QFETCH(QList<QStringList>, helps);
    QFETCH(QString, page);
    QString usage;
    for (const QStringList& arguments : helps) {
        const QString help = Output(program, arguments);
        // A help that fails must stop the row here, or its options would be missing from the
        // comparison unnoticed.
        QVERIFY2(!help.isEmpty(), qPrintable(program + u' ' + arguments.join(u' ')));
        usage += help;
    }
    // Every program answers these two, whether its help says so or not.
    const QStringList options = Sorted(LongOptions(usage + QStringLiteral(" --help --version")));

    QFile file(page);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
    // roff writes a hyphen that must stay one as "\-".
    const QString text =
        QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QStringList missing;
    // Goes through the options the help itself lists, so --help and --version need to be in the
    // page only if the help names them.
    for (const QString& option : LongOptions(usage)) {
        if (!text.contains(option)) {
            missing << option;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the page: ") + missing.join(' ')));
    // The page's OPTIONS section describes options; elsewhere it may quote other programs' too.
    const qsizetype optionsAt = text.indexOf(QStringLiteral("\n.SH OPTIONS"));
    // The cut below starts at this position, so it has to be a real one.
    QVERIFY2(optionsAt >= 0, "the page has no OPTIONS section");
    // The search for the next heading starts one character later, or it would find the OPTIONS
    // heading again and cut out nothing.
    const QString described =
        text.mid(optionsAt, text.indexOf(QStringLiteral("\n.SH "), optionsAt + 1) - optionsAt);
    QStringList unknown;
    // The opposite direction: an option described in the page but absent from every help is
    // reported, for instance one left behind after its removal.
    for (const QString& option : LongOptions(described)) {
        if (!options.contains(option)) {
            unknown << option;
        }
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("the program has no ") + unknown.join(' ')));
}

void TestManuals::completesAsTheProgramHelps_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("help");
    for (const QString& command : Commands) {
        // The word being typed is --, which every long option begins with, so the whole set is
        // expected.
        QTest::newRow(qPrintable(command))
            << QStringList{"vt28c71", command, "--"} << QStringList{command, QStringLiteral("--help")};
    }
}

// A command's long options are completed exactly as its help lists them.
void TestManuals::completesAsTheProgramHelps() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, help);
    const QString usage = Output(Cli(), help);
    QVERIFY(!usage.isEmpty());
    // The usage line repeats options; the option table below it is what the command takes.
    QCOMPARE(Complete(words), LongOptions(usage.mid(usage.indexOf(QStringLiteral("Options:")))));
}

void TestManuals::completes_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    // Expected lists must be sorted as Complete sorts its candidates, since the comparison is
    // sensitive to order.
    QTest::newRow("a command") << QStringList{"vt28c71", ""}
                               << Sorted(Commands + QStringList{"help", "-h", "--help", "-V", "--version"});
    QTest::newRow("a command after help")
        << QStringList{"vt28c71", "help", "s"} << QStringList{"scan", "set-address"};
    QTest::newRow("an option before the command")
        << QStringList{"vt28c71", "--ver"} << QStringList{"--verbose", "--version"};
    QTest::newRow("a port before the command")
        << QStringList{"vt28c71", "-p", "COM2"} << Sorted(PortNumbers("COM2"));
    QTest::newRow("a command begun") << QStringList{"vt28c71", "s"} << QStringList{"scan", "set-address"};
    // The function has to step over the address and the value of -b to find that set-address is
    // still the command.
    QTest::newRow("options after a value")
        << QStringList{"vt28c71", "set-address", "17", "-b", "9600", "--ret"} << QStringList{"--retries"};
    QTest::newRow("formats") << QStringList{"vt28c71", "read", "--format", ""}
                             << QStringList{"csv", "json", "text"};
    QTest::newRow("format begun") << QStringList{"vt28c71", "read", "--format", "j"} << QStringList{"json"};
    // Bash breaks words at =, so --format=c arrives as three words and only the c is replaced.
    QTest::newRow("format after =") << QStringList{"vt28c71", "read", "--format", "=", "c"}
                                    << QStringList{"csv"};
    QTest::newRow("port numbers") << QStringList{"vt28c71", "read", "-p", "COM1"}
                                  << Sorted(PortNumbers("COM1"));
    QTest::newRow("port after =") << QStringList{"vt28c71", "address", "--port", "=", "COM2"}
                                  << Sorted(PortNumbers("COM2"));
    QTest::newRow("baud rates") << QStringList{"vt28c71", "read", "--baud", "19"} << QStringList{"19200"};
    // The whole word is replaced on the command line, so the candidate repeats the rates before
    // the last comma: 2400,9 becomes 2400,9600.
    QTest::newRow("a list of bauds") << QStringList{"vt28c71", "scan", "--bauds", "2400,9"}
                                     << QStringList{"2400,9600"};
    // Three rates begin with 1. They are sorted as text, which puts 115200 before 1200.
    QTest::newRow("every rate accepted") << QStringList{"vt28c71", "scan", "--bauds", "9600,1"}
                                         << QStringList{"9600,115200", "9600,1200", "9600,19200"};
    // An address cannot be guessed, so nothing is offered, neither options nor file names.
    QTest::newRow("no guess at an address") << QStringList{"vt28c71", "read", "-a", ""} << QStringList{};
    // The formats depend on the command: compare offers html where read offers csv.
    QTest::newRow("compare's formats") << QStringList{"vt28c71", "compare", "run.csv", "--format", ""}
                                       << QStringList{"html", "json", "text"};
    QTest::newRow("no guess at a time zone") << QStringList{"vt28c71", "compare", "run.csv", "--time-zone", ""}
                                             << QStringList{};
    // These paths exist by now, because Qt Test runs initTestCase before it asks for any rows.
    QTest::newRow("record files to compare") << QStringList{"vt28c71", "compare", m_dir.filePath("dust")}
                                             << Sorted({m_dir.filePath("dust-old.csv"), m_dir.filePath("dust.csv")});
    // The short option must lead to the same file names as --output in the next row.
    QTest::newRow("a file to log to, -o")
        << QStringList{"vt28c71", "log", "-o", m_dir.filePath("dust")}
        << Sorted({m_dir.filePath("dust-old.csv"), m_dir.filePath("dust.csv")});
    QTest::newRow("a file to log to") << QStringList{"vt28c71", "log", "--output", m_dir.filePath("dust")}
                                      << Sorted({m_dir.filePath("dust-old.csv"), m_dir.filePath("dust.csv")});
}

void TestManuals::completes() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    QCOMPARE(Complete(words), expected);
}

// The zsh completion offers every long option that some command's help lists, and no other.
void TestManuals::zshCompletesEveryOption() {
    // A help that fails adds nothing, so options that only it lists show up below as a difference.
    QString usage = Output(Cli(), {QStringLiteral("--help")});
    for (const QString& command : Commands) {
        usage += Output(Cli(), {command, QStringLiteral("--help")});
    }
    QFile file(QStringLiteral(VT28C71_ZSH_COMPLETION));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(LongOptions(QString::fromUtf8(file.readAll())), LongOptions(usage));
    // And zsh reads it.
    QProcess zsh;
    // With -n zsh parses the file without running it, so this checks the syntax and not the
    // candidates. The wait fails where zsh is not installed.
    zsh.start(QStringLiteral("zsh"), {QStringLiteral("-n"), QStringLiteral(VT28C71_ZSH_COMPLETION)});
    QVERIFY(zsh.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(zsh.readAllStandardError()), QString());
    QCOMPARE(zsh.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestManuals)
#include "tst_manuals.moc"
