// Flood: a megabyte of line garbage arriving as fast as the pseudo-terminal takes it, while the
// tool's real window has a measurement poll pending (so every receive event is shown and decoded).
// Measures the longest time the event loop stays away (a 1 ms timer's longest gap) and what the tool
// keeps of the flood: its live heap (what is allocated and not freed, mallinfo2's uordblks + hblkhd,
// so not what the allocator caches for later) after the flood against before it, and after four
// floods against after one, as memory kept per flood would grow with each; each time with a new poll
// pending and no reply shown. --headless runs the same without the window, to tell the window's
// share of a stall from the rest; --repeat N floods N times (4 unless given).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <QApplication>

#include "bench/common/headlesstool.h"
#include "bench/common/options.h"
#include "bench/common/ptywriter.h"
#include "bench/common/report.h"
#include "bench/common/stallmeter.h"
#include "bench/common/windowedtool.h"

namespace {

// What the program has allocated and not freed, in KiB: blocks from the heap and from mappings of
// their own.
long LiveHeapKiB() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// Floods the line of a tool whose port is open on `line` and prints the rows.
template <typename Tool, typename View>
void Measure(Tool& tool, View& view, controller::MainView& window, bench::PtyWriter& line, std::size_t bytes,
             int repeat) {
    int events = 0;
    double lostAtMs = -1; // when the tool closed the port, counted from the start of the flood
    std::chrono::steady_clock::time_point floodStart;
    QObject::connect(&tool.port, &serial::SerialPort::OnComm, [&] {
        ++events;
        if (lostAtMs < 0 && !tool.portOpen())
            lostAtMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - floodStart)
                    .count();
    });
    // Every received byte the receive handler shows takes three characters of txtState.
    long shown = 0;
    view.onText = [&](controller::MainView::Field field, const QString& text) {
        if (field == controller::MainView::Field::txtState)
            shown += text.size() / 3;
    };
    // A poll is pending (CmdMode 1, threshold 9), and the window shows no reply. The heap is read in
    // this state before the first flood and after each one, so that what the window shows of the
    // flood's last bytes (a receive text, its layout) is not taken for memory the flood left behind.
    auto pollPending = [&] {
        bench::EvenCounters(window); // the flood's receive events outnumber the polls
        tool.frm.comDoOnce_Click();
        bench::RunEventLoop(500);
        if (line.drain().size() != 8)
            throw std::runtime_error("the poll did not reach the line");
    };
    pollPending();

    bench::StallMeter idle;
    idle.start();
    bench::RunEventLoop(1000);
    idle.stop();
    const long before = LiveHeapKiB();
    const long rssBefore = bench::CurrentRssKiB();

    // One flood: until the writer is done and the tool has had 300 ms without a receive event (or
    // has closed the port, taking the flood for a lost device), then a second to settle.
    bench::StallMeter meter;
    auto flood = [&] {
        meter.start();
        shown = 0;
        floodStart = std::chrono::steady_clock::now();
        line.flood(bytes);
        int seen = -1;
        while ((!line.done() || seen != events) && tool.portOpen()) {
            seen = events;
            bench::RunEventLoop(300);
        }
        meter.stop();
        bench::RunEventLoop(1000);
        if (tool.portOpen())
            pollPending();
        return LiveHeapKiB();
    };
    const long after = flood();
    const long rssAfter = bench::CurrentRssKiB();
    const bool lost = !tool.portOpen();
    const double growthMiB = static_cast<double>(after - before) / 1024.0;
    std::printf(
        "# %zu bytes written in %.3f s; %d receive events; longest gap idle %.2f ms, in the flood %.2f "
        "ms; live heap before %ld KiB, after %ld KiB; RSS before %ld KiB, after %ld KiB\n",
        bytes, line.writeSeconds(), events, idle.longestGapMs(), meter.longestGapMs(), before, after,
        rssBefore, rssAfter);
    std::printf("# %ld bytes shown in txtState\n", shown);
    if (lost)
        std::printf("# the tool closed the port %.1f ms into the flood\n", lostAtMs);
    auto stall = bench::JudgedRow("flood 1 MiB: longest event-loop stall", "ms", meter.longestGapMs(), 20.0,
                                  "limit", "<= 20 ms", meter.longestGapMs() <= 20.0);
    if (lost)
        stall.verdict = "MISSED (port lost)";
    bench::PrintRow(stall);
    bench::PrintRow(bench::JudgedRow("flood 1 MiB: live heap after - before", "MiB", growthMiB, 1.0, "limit",
                                     "<= 1 MiB", growthMiB <= 1.0));
    // Further floods tell memory kept once (a cache filled by the first) from memory kept per flood.
    long last = after;
    int floods = 1;
    for (int i = 2; i <= repeat && tool.portOpen(); ++i, ++floods) {
        last = flood();
        std::printf("# flood %d: longest gap %.2f ms, live heap %ld KiB (%+ld KiB on before the first), RSS "
                    "%ld KiB\n",
                    i, meter.longestGapMs(), last, last - before, bench::CurrentRssKiB());
    }
    if (floods >= 4) {
        // No more than one flood's worth kept, give or take what the allocator rounds (64 KiB).
        const double keptOne = static_cast<double>(after - before) / 1024.0;
        const double keptAll = static_cast<double>(last - before) / 1024.0;
        bench::PrintRow(bench::JudgedRow("flood 1 MiB x4: live heap after four - before", "MiB", keptAll,
                                         std::max(keptOne, 0.0), "after one flood", "<= after one",
                                         keptAll <= std::max(keptOne, 0.0) + 0.0625));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::Tool::prepare(app); // as the program starts
    const bench::Options options(argc, argv, {"--bytes", "--repeat"}, {"--headless"});
    const int repeat = static_cast<int>(options.number("--repeat", 4));
    const auto bytes = static_cast<std::size_t>(options.number("--bytes", 1 << 20));

    try {
        bench::PtyWriter line;
        qputenv("VT28C71_PORTS", QByteArray::fromStdString(line.device()));
        if (options.flag("--headless")) {
            bench::HeadlessTool tool;
            if (!tool.portOpen())
                throw std::runtime_error("the port did not open on " + line.device());
            Measure(tool, tool.view, tool.view, line, bytes, repeat);
        } else {
            bench::WindowedTool tool;
            if (!tool.portOpen())
                throw std::runtime_error("the port did not open on " + line.device());
            Measure(tool, tool, tool.window, line, bytes, repeat);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-flood: %s\n", e.what());
        return 1;
    }
    return 0;
}
