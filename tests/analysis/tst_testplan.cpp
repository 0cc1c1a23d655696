// The test plan: the built-in one and its hash (checked by coreutils' sha256sum), files that set
// each field, and bad files named by line and field.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/testplan.h"

// Checks the built-in plan field by field, the reading of plans from JSON text, and the messages
// for texts that are refused. ParsePlan returns a variant that holds either a TestPlan or a
// PlanProblem, and each test takes out the alternative it expects. badFiles runs once for each row
// of badFiles_data. builtInPlan also needs a sha256sum program that can be started by name, since
// it compares the plan's hash with that program's output.
class TestTestPlan : public QObject {
    Q_OBJECT
private slots:
    void builtInPlan();
    void fileSetsTheFields();
    void badFiles_data();
    void badFiles();
};

void TestTestPlan::builtInPlan() {
    const analysis::TestPlan plan = analysis::BuiltInPlan();
    QCOMPARE(plan.warmUpSeconds, 30.0);
    QCOMPARE(plan.testSeconds, 90.0);
    QCOMPARE(plan.pollIntervalSeconds, 1.0);
    QCOMPARE(plan.minReplyRatePercent, 100.0);
    QCOMPARE(plan.maxCrcErrors, 0);
    QVERIFY(plan.pm25AbovePm10Never && plan.rangeNever && plan.notFrozen);
    // The built-in plan judges no unit against a reference; a plan has to ask for it.
    QVERIFY(!plan.reference);
    QVERIFY(plan.source.isEmpty());

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plan.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(analysis::BuiltInPlanText);
    // Closing flushes the buffered text; without it the other process could hash an incomplete
    // file.
    file.close();
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {file.fileName()});
    // This is false too when the program cannot be started, so a machine without sha256sum fails
    // here.
    QVERIFY(sum.waitForFinished(30000));
    // The program prints 64 hex digits and then the file's name, so only the first 64 characters
    // are compared. The plan's hash is therefore over the exact bytes of BuiltInPlanText.
    QCOMPARE(plan.sha256, QString::fromLatin1(sum.readAllStandardOutput().left(64)));
}

void TestTestPlan::fileSetsTheFields() {
    // The settings differ from the built-in ones, so a field the parser passed over would show up
    // as its default. A warm-up of 0 is allowed.
    const QByteArray text = R"({"warm_up_s": 0, "test_s": 600, "poll_interval_s": 0.5,
        "criteria": {"reply_rate_min_percent": 95, "crc_errors_max": 2, "never": ["range"],
                     "not_frozen": false, "reference": {"absolute_ugm3": 5}}})";
    const auto parsed = analysis::ParsePlan(text, QStringLiteral("mine.json"));
    QVERIFY(std::holds_alternative<analysis::TestPlan>(parsed));
    const analysis::TestPlan& plan = std::get<analysis::TestPlan>(parsed);
    QCOMPARE(plan.warmUpSeconds, 0.0);
    QCOMPARE(plan.testSeconds, 600.0);
    QCOMPARE(plan.pollIntervalSeconds, 0.5);
    QCOMPARE(plan.minReplyRatePercent, 95.0);
    QCOMPARE(plan.maxCrcErrors, 2);
    // The "never" list replaces the default one: naming only "range" switches the pm25>pm10 check
    // off.
    QVERIFY(!plan.pm25AbovePm10Never && plan.rangeNever && !plan.notFrozen);
    QVERIFY(plan.reference);
    QCOMPARE(plan.reference->absoluteUgm3, 5.0);
    QCOMPARE(plan.reference->relativePercent, 10.0); // the default where the file says nothing
    QCOMPARE(plan.source, QStringLiteral("mine.json"));
    QVERIFY(plan.sha256 != analysis::BuiltInPlan().sha256);
    // A file with a field or two keeps the defaults for the rest.
    const auto few = analysis::ParsePlan(R"({"test_s": 120})", QStringLiteral("few.json"));
    QCOMPARE(std::get<analysis::TestPlan>(few).warmUpSeconds, 30.0);
    QCOMPARE(std::get<analysis::TestPlan>(few).testSeconds, 120.0);
}

void TestTestPlan::badFiles_data() {
    QTest::addColumn<QByteArray>("text");
    // Holds a part of the message, not all of it; the later rows leave out the file and line.
    QTest::addColumn<QString>("problem");
    QTest::newRow("not JSON") << QByteArray("{\n  \"test_s\": 90,\n") << "plan.json:3: not JSON";
    QTest::newRow("a list") << QByteArray("[1]") << "plan.json:1: a plan is one JSON object";
    QTest::newRow("misspelt field") << QByteArray("{\n\"warmup_s\": 3}")
                                    << "plan.json:2: warmup_s is no field of a plan here";
    QTest::newRow("text for seconds") << QByteArray("{\"test_s\": \"90\"}")
                                      << "plan.json:1: test_s must be a number of seconds from 1 to 86400";
    QTest::newRow("negative warm-up")
        << QByteArray("{\"warm_up_s\": -1}") << "plan.json:1: warm_up_s must be a number of seconds from 0";
    // Each value is acceptable alone; only together do they fail, as 10 s is longer than 5 s. The
    // line named is that of the interval.
    QTest::newRow("interval past the test") << QByteArray("{\"test_s\": 5,\n \"poll_interval_s\": 10}")
                                            << "plan.json:2: poll_interval_s is longer than test_s";
    QTest::newRow("rate above 100") << QByteArray("{\"criteria\": {\n\n \"reply_rate_min_percent\": 101}}")
                                    << "plan.json:3: criteria.reply_rate_min_percent must be a percentage";
    QTest::newRow("fractional CRC count") << QByteArray("{\"criteria\": {\"crc_errors_max\": 0.5}}")
                                          << "criteria.crc_errors_max must be a whole count";
    // The frozen check has its own field, not_frozen, and is no entry of this list.
    QTest::newRow("unknown check") << QByteArray("{\"criteria\": {\"never\": [\"frozen\"]}}")
                                   << "criteria.never must be a list of the checks";
    QTest::newRow("bad reference") << QByteArray(
                                          "{\"criteria\": {\"reference\": {\"relative_percent\": -3}}}")
                                   << "criteria.reference.relative_percent must be a number of 0 or more";
    QTest::newRow("reference typo") << QByteArray("{\"criteria\": {\"reference\": {\"absolute\": 3}}}")
                                    << "criteria.reference.absolute is no field";
}

void TestTestPlan::badFiles() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const auto parsed = analysis::ParsePlan(text, QStringLiteral("plan.json"));
    QVERIFY(std::holds_alternative<analysis::PlanProblem>(parsed));
    const QString said = std::get<analysis::PlanProblem>(parsed).text(QStringLiteral("plan.json"));
    // On a failure the log shows the message actually given, not just that the part was missing.
    QVERIFY2(said.contains(problem), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestTestPlan)
#include "tst_testplan.moc"
