// The station's batch test in its window: 8 modules on one bus, the simulator paced at 9600 baud,
// a plan of a short warm-up and test time with its poll interval below a round's wire time, so that
// rounds follow one another as fast as the line allows. Measures
// - the test's poll rounds from its record file (the first request to the last, per round) against
//   the wire bound of 8 exchanges ((request + reply + 3.5) characters and the turnaround each);
// - the window's longest stall while the batch runs, its verdicts, reports and log lines included
//   (a 1 ms timer's longest gap), against 16 ms, a frame at 60 Hz.
// --test-seconds S sets the plan's test time (default 10).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bench/common/options.h"
#include "bench/common/report.h"
#include "bench/common/simulator.h"
#include "bench/common/stallmeter.h"
#include "protocol/linetiming.h"
#include "protocol/requestframe.h"
#include "station/slotspage.h"
#include "station/stationwindow.h"
#include "tests/support/recordfilereader.h"

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr int Baud = 9600;
constexpr int Modules = 8;
constexpr int TurnaroundMs = 2;

void Measure(double testSeconds) {
    const bench::Simulator sim({"--modules", "1-8", "--pace", "--baud", QString::number(Baud), "--turnaround",
                                QString::number(TurnaroundMs), "--seed", "1"});
    QTemporaryDir folder;
    const QString planPath = folder.filePath(QStringLiteral("plan.json"));
    QFile plan(planPath);
    if (!plan.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the plan");
    plan.write(QStringLiteral(R"({"warm_up_s": 1, "test_s": %1, "poll_interval_s": 0.01})")
                   .arg(testSeconds)
                   .toUtf8());
    plan.close();

    const QString stationDir = folder.filePath(QStringLiteral("station"));
    station::StationWindow window(stationDir);
    window.show();
    station::SlotsPage* page = window.batchSlots();
    QList<int> addresses;
    for (int address = 1; address <= Modules; ++address)
        addresses.append(address);
    page->setAddresses(sim.devicePath(), addresses);
    page->findChild<QLineEdit*>(QStringLiteral("planFile"))->setText(planPath);
    for (int slot = 0; slot < Modules; ++slot)
        page->serialField(slot)->setText(QStringLiteral("B%1").arg(slot + 1));
    QSignalSpy done(page, &station::SlotsPage::batchDone);
    // The window's first paint is no part of the batch.
    if (!QTest::qWaitForWindowExposed(&window))
        throw std::runtime_error("the window did not show");
    QTest::qWait(300);

    bench::StallMeter stalls;
    stalls.start();
    page->findChild<QPushButton*>(QStringLiteral("startTest"))->click();
    if (!done.wait(static_cast<int>((testSeconds + 60) * 1000)))
        throw std::runtime_error("the batch did not end");
    stalls.stop();
    for (int slot = 0; slot < Modules; ++slot) {
        if (page->verdictText(slot) != QStringLiteral("通过"))
            throw std::runtime_error("slot " + std::to_string(slot + 1) + ": " +
                                     page->verdictText(slot).toStdString());
    }

    const QStringList records = QDir(stationDir).entryList({QStringLiteral("batch *.csv")}, QDir::Files);
    if (records.size() != 1)
        throw std::runtime_error("no record of the batch");
    const testsupport::RecordFile record =
        testsupport::ReadRecordFile(QDir(stationDir).filePath(records.first()));
    if (!record.ok() || record.rows.size() < 2 * Modules)
        throw std::runtime_error("the batch's record did not parse");
    const qsizetype rows = record.rows.size();
    int notOk = 0;
    for (qsizetype row = 0; row < rows; ++row)
        notOk += record.field(row, QStringLiteral("result")) != QLatin1String("ok");
    // Whole rounds only: from the first request of the first to the first of the last.
    const qsizetype rounds = rows / Modules - 1;
    const double spanMs = (record.field(rounds * Modules, QStringLiteral("elapsed_s")).toDouble() -
                           record.field(0, QStringLiteral("elapsed_s")).toDouble()) *
                          1000;
    const double roundMs = spanMs / static_cast<double>(rounds);
    const double charMs = Milliseconds(protocol::CharacterTime(Baud, protocol::PlainCharacterBits)).count();
    const double boundMs =
        Modules *
        ((protocol::RequestLength + protocol::MeasurementReplyLength(2) + 3.5) * charMs + TurnaroundMs);
    const std::vector<double>& gaps = stalls.gaps();
    const auto longest = std::max_element(gaps.begin(), gaps.end());
    if (longest != gaps.end())
        std::printf("# the longest stall, %.2f ms, came at tick %lld of %lld\n", *longest,
                    static_cast<long long>(longest - gaps.begin()), static_cast<long long>(gaps.size()));
    std::printf(
        "# batch of %d: %lld rounds of %.2f ms (%d exchanges not ok); the wire bound %.2f ms a round\n",
        Modules, static_cast<long long>(rounds), roundMs, notOk, boundMs);
    bench::PrintRow(bench::JudgedRow("station batch test, 8 modules at 9600: a poll round", "ms", roundMs,
                                     boundMs, "wire bound", "<= 1.05 x",
                                     roundMs <= 1.05 * boundMs && notOk == 0));
    bench::PrintRow(bench::JudgedRow("station window's longest stall during a batch", "ms",
                                     stalls.longestGapMs(), 16, "a frame", "<= 16 ms",
                                     stalls.longestGapMs() <= 16));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bench::Options options(argc, argv, {"--test-seconds"}, {});
    try {
        Measure(options.number("--test-seconds", 10));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-batch: %s\n", error.what());
        return 1;
    }
    return 0;
}
