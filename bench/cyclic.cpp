// Cyclic reading through the tool's real window: cmdOneM at a 50 ms interval against the simulated
// sensor answering at once, its readings drifting so both values change every poll. Measures the
// replies decoded per poll sent, the period of Timer2's ticks (each tick's single read writes the
// poll count into lblCounter), and the process's CPU time beside that of a bare Qt window showing the
// same changes with no serial I/O (bench/common/barewindow.h). The two take turns in blocks of a few
// seconds, so a change in the machine's load touches both. A third block each turn runs the tool with
// its record window open, the trend on "all", beside the tool's blocks without it.
// --headless runs the tool without its window (the tests' recording window, Timer2 a precise QTimer
// as the window's), to tell the window's share of the CPU time from the rest.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include <sys/resource.h>

#include "bench/common/barewindow.h"
#include "bench/common/headlesstool.h"
#include "bench/common/options.h"
#include "bench/common/pinning.h"
#include "bench/common/repaintcounter.h"
#include "bench/common/report.h"
#include "bench/common/simulator.h"
#include "bench/common/stats.h"
#include "bench/common/windowedtool.h"

namespace {
using Clock = std::chrono::steady_clock;
using Field = controller::MainView::Field;
using Caption = controller::MainView::Caption;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Click(QWidget& window, const char* name) {
    auto* button = window.findChild<QAbstractButton*>(name);
    if (!button)
        throw std::runtime_error(std::string("the window has no button ") + name);
    button->click();
}
// What the measurement needs of either assembly of the tool.
struct Subject {
    controller::MainView& view;
    std::function<void(std::function<void()>)> onTick; // sets (or, with nullptr, clears) a tick hook
    std::function<void()> start;                       // the click of cmdOneM
    std::function<void()> stop;                        // the click of cmdStopOnce
    std::function<int()> messages;
    QWidget* window = nullptr; // the tool's window; none when headless
    // Opens (true) or closes (false) the record window, its trend on "all"; none when headless.
    std::function<void(bool)> recordWindow;
};

// Opens the record window with its trend on "all", or closes it; throws when it cannot be opened.
void ShowRecordWindow(bench::WindowedTool& tool, bool open) {
    recordwindow::Loader& loader = tool.tool.recordWindow();
    if (!open) {
        loader.window()->close();
        return;
    }
    if (!loader.open())
        throw std::runtime_error("the record window did not open: " + loader.error().toStdString());
    auto* span = loader.window()->findChild<QComboBox*>(QStringLiteral("spanBox"));
    if (!span)
        throw std::runtime_error("the record window has no span box");
    span->setCurrentIndex(span->count() - 1); // all
    bench::RunEventLoop(500);                 // its first paints
}

// A counter caption as a number. The cyclic start sets both to 1, so a block's count is one less.
int Counted(const controller::MainView& view, Caption label) {
    return view.caption(label).toInt() - 1;
}

// Runs the event loop for the time given and returns the processor time the process spent in it.
double CpuSecondsRunning(int milliseconds) {
    const double start = CpuSeconds();
    bench::RunEventLoop(milliseconds);
    return CpuSeconds() - start;
}

void Measure(const Subject& tool, bench::BareWindow& peer, double seconds, int interval,
             const char* through) {
    bool running = false;
    int sent = 0, decoded = 0;
    std::vector<Clock::time_point> ticks;
    std::vector<double> periods;
    tool.onTick([&] {
        if (running)
            ticks.push_back(Clock::now());
    });
    tool.view.setText(Field::txtTimerSet, QString::number(interval));

    constexpr double BlockSeconds = 5;
    const int blocks = std::max(1, static_cast<int>(std::ceil(seconds / BlockSeconds)));
    const int blockMs = static_cast<int>(seconds * 1000 / blocks);
    constexpr int SettleMs = 300; // the reply to a block's last poll, and its paint
    std::optional<bench::RepaintCounter> toolPasses;
    if (tool.window)
        toolPasses.emplace(*tool.window);
    bench::RepaintCounter peerPasses(peer.window());
    long toolPassCount = 0; // repaint passes of the tool's window in the blocks without the record window
    double toolCpu = 0, peerCpu = 0, recordCpu = 0;
    int peerPolls = 0, peerReplies = 0, recordPolls = 0;
    // One block of cyclic reading through the tool; its CPU time, and its polls kept in the figures
    // of the tool's rows unless the record window was open.
    auto toolBlock = [&](bool recordOpen) {
        ticks.clear();
        const long passesBefore = toolPasses ? toolPasses->passes() : 0;
        tool.start();
        running = true;
        const double cpu = CpuSecondsRunning(blockMs);
        tool.stop();
        running = false;
        bench::RunEventLoop(SettleMs);
        // Every poll counted in lblCounter was sent; every receive event counted in lblErrCounter
        // was a reply shown and decoded.
        const int polls = Counted(tool.view, Caption::lblCounter);
        if (recordOpen) {
            recordPolls += polls;
            return cpu;
        }
        sent += polls;
        toolPassCount += toolPasses ? toolPasses->passes() - passesBefore : 0;
        decoded += Counted(tool.view, Caption::lblErrCounter);
        for (std::size_t i = 1; i < ticks.size(); ++i)
            periods.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
        return cpu;
    };
    auto peerBlock = [&](int milliseconds) {
        peer.start(interval);
        const double cpu = CpuSecondsRunning(milliseconds);
        peer.stop();
        bench::RunEventLoop(SettleMs);
        return cpu;
    };
    // The bare window's first polls pay for its first paints of changing texts (glyphs, layouts),
    // which the tool's start-up has paid already: a turn of it before the measured blocks.
    peerBlock(1000);
    for (int block = 0; block < blocks; ++block) {
        // Every other block the bare window goes first, so that a drift in the machine's speed
        // within a block's turn falls on both alike.
        const bool peerFirst = block % 2 == 1;
        if (peerFirst)
            peerCpu += peerBlock(blockMs);
        toolCpu += toolBlock(false);
        if (tool.recordWindow) {
            tool.recordWindow(true);
            recordCpu += toolBlock(true);
            tool.recordWindow(false);
            bench::RunEventLoop(SettleMs);
        }
        if (!peerFirst)
            peerCpu += peerBlock(blockMs);
        peerPolls += peer.polls();
        peerReplies += peer.replies();
    }
    tool.onTick(nullptr);

    const double wall = blocks * blockMs / 1000.0;
    const bench::Summary s = bench::Summarize(periods);
    const double toolPercent = 100.0 * toolCpu / wall;
    const double peerPercent = 100.0 * peerCpu / wall;
    std::vector<double> longest = periods;
    std::sort(longest.rbegin(), longest.rend());
    longest.resize(std::min<std::size_t>(longest.size(), 8));
    std::printf("# longest periods (ms):");
    for (const double period : longest)
        std::printf(" %.2f", period);
    std::printf("\n");
    std::printf("# through %s: %d polls sent, %d replies decoded, %zu periods in %.1f s (%d blocks); period "
                "median %.3f p99 %.3f max %.3f ms; CPU %.3f s (%.0f us a poll); %d message boxes\n",
                through, sent, decoded, periods.size(), wall, blocks, s.median, s.p99, s.max, toolCpu,
                sent ? 1e6 * toolCpu / sent : 0.0, tool.messages());
    std::printf(
        "# the bare window: %d polls shown, %d replies shown in %.1f s; CPU %.3f s (%.0f us a poll)\n",
        peerPolls, peerReplies, wall, peerCpu, peerPolls ? 1e6 * peerCpu / peerPolls : 0.0);

    if (toolPasses && sent > 0 && peerPolls > 0)
        std::printf("# repaint passes a poll: the window %.2f, the bare window %.2f\n",
                    double(toolPassCount) / sent, double(peerPasses.passes()) / peerPolls);

    const std::string versus = std::to_string(interval) + " ms set-point";
    bench::PrintRow(bench::JudgedRow("cyclic: replies decoded per poll", "",
                                     sent ? double(decoded) / sent : 0, 1.0, "every poll", "= 1",
                                     sent > 0 && decoded == sent));
    bench::PrintRow(bench::JudgedRow("cyclic: tick period median", "ms", s.median, double(interval), versus,
                                     "within 2 ms", s.count > 0 && std::abs(s.median - interval) <= 2.0));
    bench::PrintRow(bench::JudgedRow("cyclic: tick period p99", "ms", s.p99, double(interval), versus,
                                     "within 2 ms", s.count > 0 && std::abs(s.p99 - interval) <= 2.0));
    if (tool.recordWindow) {
        const double recordPercent = 100.0 * recordCpu / wall;
        std::printf("# with the record window open, trend on all: %d polls, CPU %.3f s (%.0f us a poll)\n",
                    recordPolls, recordCpu, recordPolls ? 1e6 * recordCpu / recordPolls : 0.0);
        bench::PrintRow(bench::RatioRow("cyclic: CPU time, record window open", "% core", recordPercent,
                                        toolPercent, "record window closed", 1.3));
    }
    bench::Row cpu =
        bench::RatioRow("cyclic: CPU time", "% core", toolPercent, peerPercent, "bare Qt window", 1.1);
    if (peerPolls == 0 || peerReplies != peerPolls)
        cpu.verdict = "INVALID";
    bench::PrintRow(cpu);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::Tool::prepare(app); // as the program starts
    const bench::Options options(argc, argv, {"--seconds", "--interval"}, {"--headless"});
    const double seconds = options.number("--seconds", 60);
    const int interval = static_cast<int>(options.number("--interval", 50));

    try {
        const bench::Simulator sim({"--seed", "1"});
        sim.mapToCom1();
        const std::string device = sim.devicePath().toStdString();
        // The windows on one processor and the simulator on another, as in the round trip: a block
        // that moves between processors pays for it, and would tell nothing of the tool.
        std::printf("# %s\n", bench::PinProcessors({sim.processId()}).c_str());
        if (options.flag("--headless")) {
            bench::HeadlessTool tool;
            if (!tool.portOpen())
                throw std::runtime_error("the port did not open on " + device);
            const ui::MainWindow model; // the bare window's sizes and fonts; never shown
            bench::BareWindow peer(model);
            bench::RunEventLoop(500);
            auto onTick = [&](std::function<void()> hook) {
                tool.view.onCaption = [hook](Caption label, const QString&) {
                    if (hook && label == Caption::lblCounter)
                        hook();
                };
            };
            Measure({tool.view, onTick, [&] { tool.frm.cmdOneM_Click(); },
                     [&] { tool.frm.cmdStopOnce_Click(); },
                     [&] { return static_cast<int>(tool.view.messages().size()); }, nullptr, nullptr},
                    peer, seconds, interval, "a headless view");
        } else {
            bench::WindowedTool tool;
            if (!tool.portOpen())
                throw std::runtime_error("the port did not open on " + device);
            bench::BareWindow peer(tool.window);
            bench::RunEventLoop(500); // the first paints and whatever start-up left queued
            QMetaObject::Connection tick;
            auto onTick = [&](std::function<void()> hook) {
                QObject::disconnect(tick);
                if (hook)
                    tick = QObject::connect(&tool.timer2(), &QTimer::timeout, hook);
            };
            Measure({tool.window, onTick, [&] { Click(tool.window, "cmdOneM"); },
                     [&] { Click(tool.window, "cmdStopOnce"); }, [&] { return tool.messages; }, &tool.window,
                     [&](bool open) { ShowRecordWindow(tool, open); }},
                    peer, seconds, interval, "the window");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-cyclic: %s\n", e.what());
        return 1;
    }
    return 0;
}
