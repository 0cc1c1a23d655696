// Round trip of one measurement poll over a pseudo-terminal, against the simulated sensor: the tool
// (real serial component and controller, headless view) beside libmodbus, or, with --pace, beside
// the time the bytes need on a real wire. The two masters each talk to a simulator of their own and
// take turns in blocks, so a change in the machine's load falls on both alike.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench/common/modbuspeer.h"
#include "bench/common/options.h"
#include "bench/common/pinning.h"
#include "bench/common/report.h"
#include "bench/common/simulator.h"
#include "bench/common/stats.h"
#include "bench/common/toolroundtrip.h"

namespace {

constexpr int BlockPolls = 20;

QStringList SimArguments(int baud, bool paced) {
    QStringList arguments{"--pm25", "12.3", "--pm10", "45.6", "--seed", "1", "--baud", QString::number(baud)};
    if (paced)
        arguments.append("--pace");
    return arguments;
}

void Describe(const char* who, const bench::Summary& s, int failures) {
    std::printf("# %-10s n=%zu median=%.4f ms p99=%.4f ms max=%.4f ms mean=%.4f ms lost=%d\n", who, s.count,
                s.median, s.p99, s.max, s.mean, failures);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::Options options(argc, argv, {"--polls", "--warmup", "--baud", "--turnaround-chars"},
                                 {"--pace"});
    const int polls = static_cast<int>(options.number("--polls", 2000));
    const int warmup = static_cast<int>(options.number("--warmup", 20));
    const int baud = static_cast<int>(options.number("--baud", 9600));
    const bool paced = options.flag("--pace");
    // The simulator's turnaround when pacing: the RTU frame silence of 3.5 character times.
    const double turnaroundChars = options.number("--turnaround-chars", 3.5);

    try {
        const bench::Simulator toolSim(SimArguments(baud, paced));
        const bench::Simulator peerSim(SimArguments(baud, paced));
        std::printf("# %s\n", bench::PinProcessors({toolSim.processId(), peerSim.processId()}).c_str());
        bench::ToolMaster tool(toolSim.devicePath().toStdString(), baud);
        if (!tool.error().empty())
            throw std::runtime_error("tool: " + tool.error());
        bench::LibmodbusMaster peer(peerSim.devicePath().toStdString(), baud);
        if (!peer.error().empty())
            throw std::runtime_error("libmodbus: " + peer.error());

        std::vector<double> toolMs, peerMs, discard;
        tool.run(warmup, discard);
        peer.run(warmup, discard);
        int toolLost = 0, peerFailed = 0;
        for (int done = 0; done < polls; done += BlockPolls) {
            const int block = std::min(BlockPolls, polls - done);
            toolLost += tool.run(block, toolMs);
            peerFailed += peer.run(block, peerMs);
        }

        const bench::Summary t = bench::Summarize(toolMs);
        const bench::Summary p = bench::Summarize(peerMs);
        Describe("tool", t, toolLost);
        Describe("libmodbus", p, peerFailed);
        const bool complete = toolLost == 0 && static_cast<int>(t.count) == polls;

        bench::Row median, p99;
        if (!paced) {
            median = bench::RatioRow("round trip median, instant reply", "ms", t.median, p.median,
                                     "libmodbus", 1.0);
            p99 = bench::RatioRow("round trip p99, instant reply", "ms", t.p99, p.p99, "libmodbus", 1.0);
        } else {
            // 8 request bytes, 9 reply bytes and the turnaround, 10 bit times a character (8N1).
            const double charMs = 10.0 * 1000.0 / baud;
            const double limit = (8 + 9 + turnaroundChars) * charMs;
            std::printf("# wire limit %.4f ms = (8 + 9 + %.1f) characters x %.4f ms\n", limit,
                        turnaroundChars, charMs);
            std::printf("# tool / libmodbus on the same paced line: median %.4f, p99 %.4f\n",
                        t.median / p.median, t.p99 / p.p99);
            const std::string versus = std::to_string(baud) + " Bd wire";
            median = bench::RatioRow("round trip median, paced", "ms", t.median, limit, versus, 1.02);
            p99 = bench::RatioRow("round trip p99, paced", "ms", t.p99, limit, versus, 1.02);
            // No master can beat the wire. When libmodbus does, the simulator leaves part of the
            // exchange's wire time out of its pacing, and the comparison says nothing of the tool.
            if (p.median < limit) {
                std::printf(
                    "# libmodbus is faster than the wire allows: the simulator does not pace the whole "
                    "exchange\n");
                median.verdict = p99.verdict = "INVALID (sim pacing)";
            }
        }
        median.met = median.met && complete;
        p99.met = p99.met && complete;
        bench::PrintRow(median);
        bench::PrintRow(p99);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-roundtrip: %s\n", e.what());
        return 1;
    }
    return 0;
}
