// Cyclic reading through the tool's real window: cmdOneM at a 50 ms interval against the simulated
// sensor answering at once. Measures the replies decoded per poll sent, the period of Timer2's ticks
// (each tick's single read writes the poll count into lblCounter), and the process's CPU time.
// --headless runs the same without the window (the tests' recording window, Timer2 a precise QTimer
// as the window's), to tell the window's share of the CPU time from the rest.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <QAbstractButton>
#include <QApplication>

#include <sys/resource.h>

#include "bench/common/headlesstool.h"
#include "bench/common/options.h"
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
    std::function<void(Field, const QString&)>& onText;
    std::function<void(Caption, const QString&)>& onCaption;
    std::function<void()> start; // the click of cmdOneM
    std::function<void()> stop;  // the click of cmdStopOnce
    std::function<int()> messages;
};

void Measure(const Subject& tool, double seconds, int interval, const char* through) {
    bool running = false;
    int sent = 0, decoded = 0;
    std::vector<Clock::time_point> ticks;
    tool.onCaption = [&](Caption label, const QString&) {
        if (running && label == Caption::lblCounter)
            ticks.push_back(Clock::now());
    };
    tool.onText = [&](Field field, const QString&) {
        if (field == Field::txtCommand)
            ++sent;
        else if (field == Field::txtValue0)
            ++decoded;
    };

    tool.view.setText(Field::txtTimerSet, QString::number(interval));
    tool.start();
    running = true;
    const double cpuStart = CpuSeconds();
    const auto wallStart = Clock::now();
    bench::RunEventLoop(static_cast<int>(seconds * 1000));
    tool.stop();
    running = false;
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    bench::RunEventLoop(300); // the reply to the last poll
    tool.onCaption = nullptr;
    tool.onText = nullptr;

    std::vector<double> periods;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    const bench::Summary s = bench::Summarize(periods);
    const double cpuPercent = 100.0 * cpu / wall;
    std::vector<double> longest = periods;
    std::sort(longest.rbegin(), longest.rend());
    longest.resize(std::min<std::size_t>(longest.size(), 8));
    std::printf("# longest periods (ms):");
    for (const double period : longest)
        std::printf(" %.2f", period);
    std::printf("\n");
    std::printf(
        "# through %s: %d polls sent, %d replies decoded, %zu ticks in %.1f s; period median %.3f p99 "
        "%.3f max %.3f ms; CPU %.3f s (%.0f us a poll); %d message boxes\n",
        through, sent, decoded, ticks.size(), wall, s.median, s.p99, s.max, cpu,
        sent ? 1e6 * cpu / sent : 0.0, tool.messages());

    const std::string versus = std::to_string(interval) + " ms set-point";
    bench::PrintRow(bench::JudgedRow("cyclic: replies decoded per poll", "",
                                     sent ? double(decoded) / sent : 0, 1.0, "every poll", "= 1",
                                     sent > 0 && decoded == sent));
    bench::PrintRow(bench::JudgedRow("cyclic: tick period median", "ms", s.median, double(interval), versus,
                                     "within 2 ms", s.count > 0 && std::abs(s.median - interval) <= 2.0));
    bench::PrintRow(bench::JudgedRow("cyclic: tick period p99", "ms", s.p99, double(interval), versus,
                                     "within 2 ms", s.count > 0 && std::abs(s.p99 - interval) <= 2.0));
    bench::PrintRow(bench::JudgedRow("cyclic: CPU time", "% core", cpuPercent, 0.5, "limit", "<= 0.5 %",
                                     cpuPercent <= 0.5));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bench::Options options(argc, argv, {"--seconds", "--interval"}, {"--headless"});
    const double seconds = options.number("--seconds", 60);
    const int interval = static_cast<int>(options.number("--interval", 50));

    try {
        const auto sim = bench::StartSimulator({"--pm25", "12.3", "--pm10", "45.6", "--seed", "1"});
        sim->mapToCom1();
        const std::string device = sim->devicePath().toStdString();
        if (options.flag("--headless")) {
            bench::HeadlessTool tool;
            if (!tool.portOpen())
                throw std::runtime_error("the port did not open on " + device);
            Measure({tool.view, tool.view.onText, tool.view.onCaption, [&] { tool.frm.cmdOneM_Click(); },
                     [&] { tool.frm.cmdStopOnce_Click(); },
                     [&] { return static_cast<int>(tool.view.messages().size()); }},
                    seconds, interval, "a headless view");
        } else {
            bench::WindowedTool tool;
            if (!tool.portOpen())
                throw std::runtime_error("the port did not open on " + device);
            bench::RunEventLoop(500); // the first paint and whatever start-up left queued
            Measure({tool.window, tool.window.onText, tool.window.onCaption,
                     [&] { Click(tool.window, "cmdOneM"); }, [&] { Click(tool.window, "cmdStopOnce"); },
                     [&] { return tool.window.messages; }},
                    seconds, interval, "the window");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-cyclic: %s\n", e.what());
        return 1;
    }
    return 0;
}
