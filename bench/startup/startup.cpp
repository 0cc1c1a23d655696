// Start-up: from exec to the first paint of the window with COM1 open, and the peak resident
// memory of that process, for the tool's benchmark build beside a bare Qt window of the same size.
// Both run under the same platform plugin (offscreen unless QT_QPA_PLATFORM says otherwise) and
// alternate, so a change in the machine's load touches both; each figure is the median of --runs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QCoreApplication>

#include "bench/common/childrun.h"
#include "bench/common/options.h"
#include "bench/common/report.h"
#include "bench/common/simulator.h"
#include "bench/common/stats.h"

namespace {

struct Launch {
    double milliseconds = 0; // exec to first paint
    double peakMiB = 0;      // ru_maxrss of the child
    std::string port;        // COM1 state the child saw at its first paint
};

// Runs one build and reads its report; the time is from exec to the first paint, as the child
// measured it on the same clock.
Launch Run(const std::string& program) {
    const long long start = bench::MonotonicNs();
    const bench::ChildRun run = bench::RunChild({program});
    long long painted = 0;
    char port[16] = "";
    if (std::sscanf(run.output.c_str(), "painted %lld port=%15s", &painted, port) != 2 || run.exitCode != 0)
        throw std::runtime_error(program + " did not report a first paint: " + run.output);
    return {static_cast<double>(painted - start) / 1e6, run.peakMiB, port};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::Options options(argc, argv, {"--runs"}, {});
    const int runs = static_cast<int>(options.number("--runs", 11));
    const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string tool = (here / "bench-startup-tool").string();
    const std::string bare = (here / "bench-startup-bare").string();
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
           1);

    try {
        const bench::Simulator sim({"--pm25", "12.3", "--pm10", "45.6", "--seed", "1"});
        sim.mapToCom1(); // the tool's runs inherit the environment

        // One unmeasured launch of each first: the font cache and the shared libraries warm up.
        Run(tool);
        Run(bare);
        std::vector<double> toolMs, bareMs, toolMiB, bareMiB;
        for (int i = 0; i < runs; ++i) {
            const Launch t = Run(tool);
            if (t.port != "open")
                throw std::runtime_error("the tool painted with COM1 " + t.port);
            const Launch b = Run(bare);
            toolMs.push_back(t.milliseconds);
            toolMiB.push_back(t.peakMiB);
            bareMs.push_back(b.milliseconds);
            bareMiB.push_back(b.peakMiB);
            std::printf("# run %d: tool %.2f ms %.1f MiB, bare window %.2f ms %.1f MiB\n", i + 1,
                        t.milliseconds, t.peakMiB, b.milliseconds, b.peakMiB);
        }
        const std::string versus = "bare Qt window";
        bench::PrintRow(bench::RatioRow("start-up to first paint, median", "ms", bench::Median(toolMs),
                                        bench::Median(bareMs), versus, 1.25));
        bench::PrintRow(bench::RatioRow("start-up peak RSS, median", "MiB", bench::Median(toolMiB),
                                        bench::Median(bareMiB), versus, 1.15));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
