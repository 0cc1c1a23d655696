// vt28c71 on the lines real adapters make: another parity or a second stop bit, an adapter that
// echoes the request, RS-485 direction control, a device that goes away and comes back.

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
}

void CliAdapters::lineSettingsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("parity letter") << QStringList{"--parity", "E"} << "--parity.*none, even or odd";
    QTest::newRow("1.5 stop bits") << QStringList{"--stop-bits", "1.5"} << "--stop-bits.*1 or 2";
}

void CliAdapters::lineSettingsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    const CliRun run = testsupport::RunCli(QStringList{"read", "-p", "/nonexistent/tty"} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QRegularExpression(err).match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
}

QTEST_GUILESS_MAIN(CliAdapters)
#include "tst_cliadapters.moc"
