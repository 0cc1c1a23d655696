// vt28c71 on the lines real adapters make: another parity or a second stop bit, an adapter that
// echoes the request, RS-485 direction control, a device that goes away and comes back.

#include <algorithm>
#include <optional>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/cli/clirunner.h"
#include "tests/support/recordfilereader.h"
#include "tests/support/simprocess.h"

using testsupport::CliRun;
using testsupport::RecordFile;

namespace {

constexpr int GenerousWaitMs = 5000;
const QByteArray Poll = testsupport::HexBytes(QStringLiteral("01 03 00 00 00 02 C4 0B"));
const QByteArray Reply = testsupport::HexBytes(QStringLiteral("01 03 04 00 7B 01 C8 8A 2C"));
// The poll as an adapter that changed a bit of it gives it back.
const QByteArray Mangled = testsupport::HexBytes(QStringLiteral("01 03 00 00 00 03 C4 0B"));

QStringList Results(const RecordFile& record) {
    QStringList results;
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        results.append(record.field(row, "result"));
    }
    return results;
}

} // namespace

class CliAdapters : public QObject {
    Q_OBJECT
private slots:
    void init();
    void lineSettings_data();
    void lineSettings();
    void lineSettingsRefused_data();
    void lineSettingsRefused();
    void echoOfTheSimulator_data();
    void echoOfTheSimulator();
    void echoOnAWrittenLine_data();
    void echoOnAWrittenLine();
    void rs485RefusedOnAPty();
    void reconnectAfterReplugs();
    void reconnectOnOnePortOfABus();

private:
    testsupport::SimProcess m_sim;
    std::optional<QTemporaryDir> m_dir;
};

void CliAdapters::init() {
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void CliAdapters::lineSettings_data() {
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<QString>("header");
    QTest::newRow("even parity") << QStringList{"--parity", "even"} << "9600 8E1";
    QTest::newRow("odd parity") << QStringList{"--parity", "odd"} << "9600 8O1";
    QTest::newRow("two stop bits") << QStringList{"--stop-bits", "2"} << "9600 8N2";
}

// The simulator paces its replies at the line's 11 bits a character; the record's header and the
// summary name the line.
void CliAdapters::lineSettings() {
    QFETCH(QStringList, line);
    QFETCH(QString, header);
    QVERIFY2(m_sim.start(testsupport::FixedValues + line + QStringList{"--pace"}), qPrintable(m_sim.error()));
    const QString path = m_dir->filePath(QStringLiteral("run.csv"));
    const CliRun run = testsupport::RunCli(QStringList{"log", "--count", "5", "--interval", "0", "--timeout",
                                                       QString::number(GenerousWaitMs), "-o", path, "-p",
                                                       m_sim.portPath()} +
                                           line);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("at %1)").arg(header).toUtf8()), run.err.constData());
    const RecordFile record = testsupport::ReadRecordFile(path);
    QVERIFY2(record.ok(), qPrintable(record.error));
    QCOMPARE(record.comment(QStringLiteral("line")), header);
    QCOMPARE(Results(record), QStringList(5, QStringLiteral("ok")));
    // Again on the same pseudo-terminal, which now has the settings of the first run.
    const CliRun again = testsupport::RunCli(QStringList{"read", "-p", m_sim.portPath()} + line);
    QVERIFY2(again.finished && again.exitCode == 0, again.err.constData());
}

void CliAdapters::lineSettingsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("parity letter") << QStringList{"--parity", "E"} << "--parity.*none, even or odd";
    QTest::newRow("1.5 stop bits") << QStringList{"--stop-bits", "1.5"} << "--stop-bits.*1 or 2";
    QTest::newRow("echo") << QStringList{"--echo", "yes"} << "--echo.*auto, on or off";
    QTest::newRow("RTS times without --rs485") << QStringList{"--rts-before", "2"} << "go with --rs485";
    QTest::newRow("RTS level") << QStringList{"--rs485", "--rts-active", "up"} << "--rts-active.*high or low";
    QTest::newRow("RTS delay") << QStringList{"--rs485", "--rts-after", "-1"} << "--rts-after.*0 to 1000";
}

void CliAdapters::lineSettingsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    const CliRun run = testsupport::RunCli(QStringList{"read", "-p", "/nonexistent/tty"} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
}

void CliAdapters::echoOfTheSimulator_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("auto finds it") << QStringList{"read", "--format", "csv"} << 0 << ",12.3,45.6,ok,";
    QTest::newRow("on") << QStringList{"read", "--echo", "on", "--format", "csv"} << 0 << ",12.3,45.6,ok,";
    // Function 06's reply is the echo of its request: with the echo on, two copies come back.
    QTest::newRow("set-address, two copies") << QStringList{"set-address", "7", "--echo", "on"} << 0 << "7";
    QTest::newRow("off: the echo taken for the reply")
        << QStringList{"read", "--echo", "off", "--format", "csv"} << 2 << "";
}

// The simulator plays an adapter that hears its own requests.
void CliAdapters::echoOfTheSimulator() {
    QFETCH(QStringList, arguments);
    QVERIFY2(m_sim.start(testsupport::FixedValues + QStringList{"--echo"}), qPrintable(m_sim.error()));
    const CliRun run = testsupport::RunCli(
        arguments + QStringList{"--timeout", QString::number(GenerousWaitMs), "-p", m_sim.portPath()});
    QVERIFY(run.finished);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.out.contains(out.toUtf8()), run.out.constData());
}

void CliAdapters::echoOnAWrittenLine_data() {
    using Answer = testsupport::ScriptedModule::Answer;
    QTest::addColumn<QString>("echo");
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("err");
    const QStringList twoOk{"ok", "ok"};
    QTest::newRow("auto, echo before the reply") << "auto" << QList<Answer>{{Poll, Reply}, {Poll + Reply}}
                                                 << twoOk << "results: ok 2\n";
    QTest::newRow("auto, echo and reply in odd pieces")
        << "auto" << QList<Answer>{{Poll.first(3), Poll.sliced(3) + Reply.first(2), Reply.sliced(2)}, {Poll, Reply}}
        << twoOk << "results: ok 2\n";
    QTest::newRow("auto, no echo") << "auto" << QList<Answer>{{Reply}, {Reply}} << twoOk << "results: ok 2\n";
    QTest::newRow("auto, a mangled echo after a good one")
        << "auto" << QList<Answer>{{Poll, Reply}, {Mangled, Reply}} << QStringList{"ok", "wrong-echo"}
        << "results: ok 1, wrong-echo 1\n";
    QTest::newRow("on, a mangled echo")
        << "on" << QList<Answer>{{Mangled + Reply}, {Poll, Reply}} << QStringList{"wrong-echo", "ok"}
        << "results: ok 1, wrong-echo 1\n";
    QTest::newRow("on, an echo with no reply")
        << "on" << QList<Answer>{{Poll}, {Poll, Reply}} << QStringList{"no-reply", "ok"}
        << "results: ok 1, no-reply 1\n";
    // As a tool without echo handling sees it: the echo and the reply's first byte, a bad CRC.
    QTest::newRow("off, the echo spoils the reply")
        << "off" << QList<Answer>{{Poll, Reply}, {Poll, Reply}} << QStringList{"crc-error", "crc-error"}
        << "results: crc-error 2\n";
}

// The test writes the line: the echo as an adapter gives it back, whole, in pieces or changed.
void CliAdapters::echoOnAWrittenLine() {
    QFETCH(QString, echo);
    QFETCH(QList<testsupport::ScriptedModule::Answer>, script);
    QFETCH(QStringList, results);
    QFETCH(QString, err);
    testsupport::ScriptedModule module;
    QVERIFY(module.ok());
    const QString path = m_dir->filePath(QStringLiteral("run.csv"));
    const CliRun run = module.run({"log", "--count", "2", "--interval", "0", "--timeout", "1000", "--echo", echo,
                                   "-o", path},
                                  script);
    QVERIFY(run.finished);
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
    const RecordFile record = testsupport::ReadRecordFile(path);
    QVERIFY2(record.ok(), qPrintable(record.error));
    QCOMPARE(Results(record), results);
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        if (results.at(row) == QLatin1String("ok")) {
            QCOMPARE(record.field(row, "reply"), QStringLiteral("01 03 04 00 7B 01 C8 8A 2C"));
        }
    }
}

// A pseudo-terminal has no RS-485 mode: one line says so, and the read goes on as without it.
void CliAdapters::rs485RefusedOnAPty() {
    QVERIFY2(m_sim.start(testsupport::FixedValues), qPrintable(m_sim.error()));
    const CliRun run = testsupport::RunCli({"read", "--format", "csv", "--rs485", "--rts-before", "1",
                                            "--rts-active", "low", "-p", m_sim.portPath()});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.contains(",12.3,45.6,ok,"));
    const QStringList lines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^vt28c71: RS-485 mode on /dev/pts/[0-9]+: the driver has no RS-485 "
                                               "mode \\(.+\\): .*the port works without it$"))
                 .match(lines.first())
                 .hasMatch(),
             qPrintable(lines.first()));
}

// Ten times the link is removed and made again at another pseudo-terminal, as a USB adapter comes
// back under another name: each gap is a line-lost row, the device it came back as and a line-back
// row, and every poll before and after is answered (or, the one under way when the line went, in
// the record as unanswered).
void CliAdapters::reconnectAfterReplugs() {
    constexpr int Cycles = 10;
    const QString link = m_dir->filePath(QStringLiteral("sensor"));
    QVERIFY2(m_sim.start(testsupport::FixedValues + QStringList{"--link", link, "--unplug-after", "1",
                                                                 "--replug-after", "1", "--replug-cycles",
                                                                 QString::number(Cycles)}),
             qPrintable(m_sim.error()));
    const QString path = m_dir->filePath(QStringLiteral("run.csv"));
    const CliRun run = testsupport::RunCli({"log", "--reconnect", "--interval", "50", "--duration", "24",
                                            "--timeout", "1000", "-o", path, "-p", link},
                                           QProcessEnvironment::systemEnvironment(), 120000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains(QStringLiteral("line lost: %1 times, ").arg(Cycles).toUtf8()), run.err.constData());
    const RecordFile record = testsupport::ReadRecordFile(path);
    QVERIFY2(record.ok(), qPrintable(record.error));
    const QStringList results = Results(record);
    QCOMPARE(results.count(QStringLiteral("line-lost")), Cycles);
    QCOMPARE(results.count(QStringLiteral("line-back")), Cycles);
    QStringList backAt;
    for (const QString& comment : record.comments) {
        static const QRegularExpression port(QStringLiteral("^\\S+ port: \\S+ = (/dev/pts/[0-9]+)$"));
        if (const auto match = port.match(comment); match.hasMatch()) {
            backAt.append(match.captured(1));
        }
    }
    QCOMPARE(backAt.size(), Cycles);
    // Each time another device than the one that went (numbers come round again later).
    QVERIFY(backAt.first() != m_sim.devicePath());
    for (qsizetype i = 1; i < backAt.size(); ++i) {
        QVERIFY2(backAt.at(i) != backAt.at(i - 1), qPrintable(backAt.join(u' ')));
    }
    // Between the gaps only answers; at most the poll under way when the line went is unanswered.
    int lost = 0;
    int okRows = 0;
    for (qsizetype row = 0; row < results.size(); ++row) {
        const QString& result = results.at(row);
        if (result == QLatin1String("line-lost")) {
            ++lost;
            QCOMPARE(results.value(row + 1), QStringLiteral("line-back"));
        } else if (result == QLatin1String("ok")) {
            ++okRows;
        } else if (result != QLatin1String("line-back")) {
            QVERIFY2(results.value(row + 1) == QLatin1String("line-lost"),
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(result)));
        }
    }
    QCOMPARE(lost, Cycles);
    QVERIFY2(okRows > 100, qPrintable(QString::number(okRows))); // polls went on after every gap
    QCOMPARE(results.last(), QStringLiteral("ok"));
}

// Two ports with two modules each, the adapter of one replugged twice: that port's record has its
// gaps and both its modules answer after each, while the other port is polled on through them with
// no gap of its own.
void CliAdapters::reconnectOnOnePortOfABus() {
    constexpr int Cycles = 2;
    const QString replugged = m_dir->filePath(QStringLiteral("replugged"));
    const QString steady = m_dir->filePath(QStringLiteral("steady"));
    const QStringList bus = testsupport::FixedValues + QStringList{"--modules", "1,2"};
    QVERIFY2(m_sim.start(bus + QStringList{"--link", replugged, "--unplug-after", "2", "--replug-after", "1",
                                           "--replug-cycles", QString::number(Cycles)}),
             qPrintable(m_sim.error()));
    testsupport::SimProcess steadySim;
    QVERIFY2(steadySim.start(bus + QStringList{"--link", steady}), qPrintable(steadySim.error()));
    const QString folder = m_dir->filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(folder));
    const CliRun run = testsupport::RunCli({"log", "--reconnect", "--interval", "100", "--duration", "9",
                                            "--timeout", "1000", "-o", folder, "-p", replugged + ":1,2",
                                            "-p", steady + ":1,2"},
                                           QProcessEnvironment::systemEnvironment(), 120000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QList<QDateTime> gaps; // the replugged port's line-lost and line-back times, in pairs
    QList<QDateTime> steadyTimes;
    for (const QString& name : files) {
        const RecordFile record = testsupport::ReadRecordFile(QDir(folder).filePath(name));
        QVERIFY2(record.ok(), qPrintable(record.error));
        const bool isReplugged = !record.comments.filter(QStringLiteral("replugged")).isEmpty();
        const QStringList results = Results(record);
        QCOMPARE(results.count(QStringLiteral("line-lost")), isReplugged ? Cycles : 0);
        QCOMPARE(results.count(QStringLiteral("line-back")), isReplugged ? Cycles : 0);
        // After the last gap (or all along) each module of the port answers.
        const qsizetype from = results.lastIndexOf(QStringLiteral("line-back")) + 1;
        QSet<QString> answered;
        for (qsizetype row = 0; row < results.size(); ++row) {
            const QDateTime time = QDateTime::fromString(record.field(row, "time"), Qt::ISODateWithMs);
            QVERIFY(time.isValid());
            if (results.at(row) == QLatin1String("ok") && row >= from) {
                answered.insert(record.field(row, "address"));
            }
            if (results.at(row).startsWith(QLatin1String("line-"))) {
                gaps.append(time);
            } else if (!isReplugged) {
                steadyTimes.append(time);
            }
        }
        QCOMPARE(answered, (QSet<QString>{QStringLiteral("1"), QStringLiteral("2")}));
        if (!isReplugged) {
            QCOMPARE(results.count(QStringLiteral("ok")), results.size());
        }
    }
    // The steady port was polled while the other waited for its device.
    QCOMPARE(gaps.size(), 2 * Cycles);
    for (qsizetype i = 0; i < gaps.size(); i += 2) {
        const auto within = std::count_if(steadyTimes.begin(), steadyTimes.end(), [&](const QDateTime& t) {
            return t > gaps.at(i) && t < gaps.at(i + 1);
        });
        QVERIFY2(within >= 3, qPrintable(QStringLiteral("%1 polls in the gap from %2 to %3")
                                             .arg(within)
                                             .arg(gaps.at(i).toString(Qt::ISODateWithMs),
                                                  gaps.at(i + 1).toString(Qt::ISODateWithMs))));
    }
}

QTEST_GUILESS_MAIN(CliAdapters)
#include "tst_cliadapters.moc"
