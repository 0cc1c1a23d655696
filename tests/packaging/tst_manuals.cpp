// The manual pages as man shows them, and the bash completion of vt28c71 as bash runs it: pages
// free of formatting warnings that name every option their program takes, and completions that
// offer what each position of the command line takes.

#include <QtTest>

namespace {

QString ManPage(const QString& name) {
    return qEnvironmentVariable("VT28C71_BINARY_DIR") + QStringLiteral("/packaging/man/") + name +
           QStringLiteral(".1");
}

// The long options that a usage text names ("--link", "--pm25", ...).
QStringList LongOptions(const QString& usage) {
    QStringList options;
    static const QRegularExpression option(QStringLiteral("(--[a-z][a-z0-9-]*)"));
    for (auto match = option.globalMatch(usage); match.hasNext();) {
        const QString name = match.next().captured(1);
        if (!options.contains(name)) {
            options << name;
        }
    }
    return options;
}

// Completion candidates for a command line whose last word is being typed, as bash's programmable
// completion hands it to the function: the words split as COMP_WORDBREAKS splits them.
QStringList Complete(const QStringList& words) {
    QString script = QStringLiteral("source '%1'; COMP_WORDS=(").arg(QStringLiteral(VT28C71_COMPLETION));
    for (const QString& word : words) {
        script += QLatin1Char('\'') + word + QStringLiteral("' ");
    }
    script += QStringLiteral("); COMP_CWORD=%1; COMPREPLY=(); _vt28c71 2>/dev/null; "
                             "printf '%s\\n' \"${COMPREPLY[@]}\"")
                  .arg(words.size() - 1);
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script});
    if (!bash.waitForFinished(30000) || bash.exitCode() != 0) {
        return {QStringLiteral("bash failed: ") + QString::fromUtf8(bash.readAllStandardError())};
    }
    QStringList candidates = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    candidates.sort();
    return candidates;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

QStringList PortNumbers(const QString& prefix) {
    QStringList ports;
    for (int n = 1; n <= 25; ++n) {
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
    void completes_data();
    void completes();

private:
    QTemporaryDir m_dir;
};

void TestManuals::initTestCase() {
    QVERIFY(m_dir.isValid());
    for (const char* name : {"dust.csv", "dust-old.csv", "notes.txt"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestManuals::pageHasNoWarnings_data() {
    QTest::addColumn<QString>("page");
    for (const char* name : {"vt28c71-tester", "vt28c71", "vt28c71-sim"}) {
        QTest::newRow(name) << ManPage(QString::fromLatin1(name));
    }
}

void TestManuals::pageHasNoWarnings() {
    QFETCH(QString, page);
    QVERIFY2(QFile::exists(page), qPrintable(page));
    QProcess man;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page});
    QVERIFY(man.waitForFinished(30000));
    QCOMPARE(man.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(man.readAllStandardError()), QString());
    QVERIFY(man.readAllStandardOutput().contains("EXIT STATUS"));
}

void TestManuals::pageNamesEveryOption_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("page");
    QTest::newRow("vt28c71-sim") << qEnvironmentVariable("VT28C71_SIM") << QStringList{"--help"}
                                 << ManPage(QStringLiteral("vt28c71-sim"));
}

void TestManuals::pageNamesEveryOption() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, page);
    QProcess help;
    help.start(program, arguments);
    QVERIFY2(help.waitForFinished(30000), qPrintable(program));
    QCOMPARE(help.exitCode(), 0);
    const QStringList options = LongOptions(QString::fromUtf8(help.readAllStandardOutput()));
    QVERIFY2(options.size() > 1, "the usage names no options");

    QFile file(page);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
    // roff writes a hyphen that must stay one as "\-".
    const QString text =
        QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QStringList missing;
    for (const QString& option : options) {
        if (!text.contains(option)) {
            missing << option;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the page: ") + missing.join(' ')));
    QStringList unknown;
    for (const QString& option : LongOptions(text)) {
        if (!options.contains(option) && option != QStringLiteral("--help")) {
            unknown << option;
        }
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("the program has no ") + unknown.join(' ')));
}

void TestManuals::completes_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    const QStringList common{"--address", "--baud", "--help", "--port", "--retries", "--timeout"};
    QTest::newRow("a command") << QStringList{"vt28c71", ""}
                               << Sorted({"read", "log", "address", "set-address", "scan", "-h", "--help",
                                          "-v", "--version"});
    QTest::newRow("a command begun") << QStringList{"vt28c71", "s"} << QStringList{"scan", "set-address"};
    QTest::newRow("read's options") << QStringList{"vt28c71", "read", "--"}
                                    << Sorted(common + QStringList{"--format"});
    QTest::newRow("log's options") << QStringList{"vt28c71", "log", "-b", "9600", "--"}
                                   << Sorted(common +
                                             QStringList{"--count", "--duration", "--interval", "--output"});
    QTest::newRow("scan's options") << QStringList{"vt28c71", "scan", "--"}
                                    << Sorted(common + QStringList{"--bauds", "--first", "--from", "--to"});
    QTest::newRow("set-address after its value")
        << QStringList{"vt28c71", "set-address", "17", "--"} << Sorted(common);
    QTest::newRow("formats") << QStringList{"vt28c71", "read", "--format", ""}
                             << QStringList{"csv", "json", "text"};
    QTest::newRow("format begun") << QStringList{"vt28c71", "read", "--format", "j"} << QStringList{"json"};
    QTest::newRow("format after =") << QStringList{"vt28c71", "read", "--format", "=", "c"}
                                    << QStringList{"csv"};
    QTest::newRow("port numbers") << QStringList{"vt28c71", "read", "-p", "COM1"}
                                  << Sorted(PortNumbers("COM1"));
    QTest::newRow("port after =") << QStringList{"vt28c71", "address", "--port", "=", "COM2"}
                                  << Sorted(PortNumbers("COM2"));
    QTest::newRow("baud rates") << QStringList{"vt28c71", "read", "--baud", "19"} << QStringList{"19200"};
    QTest::newRow("a list of bauds") << QStringList{"vt28c71", "scan", "--bauds", "2400,9"}
                                     << QStringList{"2400,9600"};
    QTest::newRow("no guess at an address") << QStringList{"vt28c71", "read", "-a", ""} << QStringList{};
    QTest::newRow("a file to log to") << QStringList{"vt28c71", "log", "--output", m_dir.filePath("dust")}
                                      << Sorted({m_dir.filePath("dust-old.csv"), m_dir.filePath("dust.csv")});
}

void TestManuals::completes() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    QCOMPARE(Complete(words), expected);
}

QTEST_GUILESS_MAIN(TestManuals)
#include "tst_manuals.moc"
