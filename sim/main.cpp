// vt28c71-sim: the VT28C71-DS sensor module simulated on a pseudo-terminal. Prints the device path on
// its first line of output, then answers Modbus RTU requests on it until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

#include "sim/pseudoterminal.h"
#include "sim/simoptions.h"
#include "sim/simulator.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// SIGINT and SIGTERM stay blocked except while the loop waits, so a stop is never missed between a
// check of the flag and the wait. Returns the mask to wait under.
sigset_t CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    return waitMask;
}

} // namespace

int main(int argc, char** argv) {
    const std::variant<sim::SimOptions, std::string> parsed =
        sim::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "vt28c71-sim: %s\n%s\n", error->c_str(), sim::UsageLine);
        return 2;
    }
    sim::SimOptions options = std::get<sim::SimOptions>(parsed);
    if (options.help) {
        std::printf("%s\n", sim::UsageLine);
        return 0;
    }
    const std::uint64_t seed =
        options.seed.value_or((std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());

    if (options.faults.pace) {
        // A wire's bytes come at their times to the microsecond; the kernel's default timer slack
        // would let each paced byte's wake-up come up to 50 us late.
        (void)prctl(PR_SET_TIMERSLACK, 1UL);
    }
    const sigset_t waitMask = CatchStopSignals();
    auto line = std::make_unique<sim::PseudoTerminal>();
    std::string error;
    if (!line->open(error)) {
        std::fprintf(stderr, "vt28c71-sim: %s\n", error.c_str());
        return 1;
    }
    sim::DeviceLink link;
    if (options.link && !link.create(*options.link, line->devicePath(), error)) {
        std::fprintf(stderr, "vt28c71-sim: %s\n", error.c_str());
        return 1;
    }
    const std::string device = line->devicePath();
    sim::Simulator simulator(options, seed, std::move(line), link);
    if (!simulator.openTruth(options, error)) {
        std::fprintf(stderr, "vt28c71-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", device.c_str());
    std::fflush(stdout);

    const int status = simulator.run(&stopRequested, &waitMask);
    // Hang up before removing the link, so nobody opens the link to a device that is going away.
    simulator.closeLine();
    link.remove();
    return status;
}
