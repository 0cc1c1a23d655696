// Round trip of one measurement poll over a pseudo-terminal, against the simulated sensor: the tool
// (real serial component and controller, headless view) beside libmodbus, or, with --pace, beside
// the time the bytes need on a real wire. With instant replies a second libmodbus master runs too,
// to show the run's noise. Each master talks to a simulator of its own; they take turns in blocks,
// each taking every place in the order in turn, so a change in the machine's load falls on all alike.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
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
        // With instant replies, a second libmodbus master is measured as the other two are: how far
        // libmodbus differs from itself in the run is the noise that the run's ratios carry.
        std::optional<bench::Simulator> controlSim;
        if (!paced)
            controlSim.emplace(SimArguments(baud, paced));
        std::vector<long long> simulators{toolSim.processId(), peerSim.processId()};
        if (controlSim)
            simulators.push_back(controlSim->processId());
        std::printf("# %s\n", bench::PinProcessors(simulators).c_str());

        bench::ToolMaster tool(toolSim.devicePath().toStdString(), baud);
        if (!tool.error().empty())
            throw std::runtime_error("tool: " + tool.error());
        bench::LibmodbusMaster peer(peerSim.devicePath().toStdString(), baud);
        if (!peer.error().empty())
            throw std::runtime_error("libmodbus: " + peer.error());
        std::optional<bench::LibmodbusMaster> control;
        if (controlSim) {
            control.emplace(controlSim->devicePath().toStdString(), baud);
            if (!control->error().empty())
                throw std::runtime_error("libmodbus: " + control->error());
        }

        // Each master's samples and failures; the tool's first, then libmodbus, then the control.
        struct Turns {
            std::function<int(int, std::vector<double>&)> run;
            std::vector<double> ms{};
            int lost = 0;
        };
        std::vector<Turns> masters;
        masters.push_back({[&](int n, std::vector<double>& ms) { return tool.run(n, ms); }});
        masters.push_back({[&](int n, std::vector<double>& ms) { return peer.run(n, ms); }});
        if (control)
            masters.push_back({[&](int n, std::vector<double>& ms) { return control->run(n, ms); }});
        std::vector<double> discard;
        for (Turns& master : masters)
            master.run(warmup, discard);
        // The master that goes first in a block meets the processors as the one before it left them,
        // and that costs it a little at the tail: the masters take each place in turn.
        for (int done = 0, block = 0; done < polls; done += BlockPolls, ++block) {
            const int count = std::min(BlockPolls, polls - done);
            for (std::size_t i = 0; i < masters.size(); ++i) {
                Turns& next = masters[(block + i) % masters.size()];
                next.lost += next.run(count, next.ms);
            }
        }

        const bench::Summary t = bench::Summarize(masters[0].ms);
        const bench::Summary p = bench::Summarize(masters[1].ms);
        const int toolLost = masters[0].lost;
        Describe("tool", t, toolLost);
        Describe("libmodbus", p, masters[1].lost);
        if (control) {
            const bench::Summary c = bench::Summarize(masters[2].ms);
            Describe("libmodbus", c, masters[2].lost);
            std::printf("# libmodbus against itself in this run: median %.4f, p99 %.4f\n",
                        c.median / p.median, c.p99 / p.p99);
        }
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
