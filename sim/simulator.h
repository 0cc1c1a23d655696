#pragma once

#include <chrono>
#include <csignal>
#include <deque>
#include <memory>
#include <optional>

#include <signal.h>

#include "sim/bus.h"
#include "sim/faults.h"
#include "sim/pseudoterminal.h"
#include "sim/requeststream.h"
#include "sim/simoptions.h"
#include "sim/truthlog.h"

namespace sim {

// The bus's event loop on the master side of the pseudo-terminal: reads requests, answers them
// through the fault injector, and writes without ever blocking (the line may not be read). It also
// pulls the adapter out and plugs it back in, and writes the true air's file.
class Simulator {
public:
    // The line is open and, with --link, the link made; the simulator takes over both.
    Simulator(const SimOptions& options, std::uint64_t seed, std::unique_ptr<PseudoTerminal> line,
              DeviceLink& link);

    // Opens the truth file, when one is asked for; false with the reason in error.
    bool openTruth(const SimOptions& options, std::string& error);

    // Runs until *stop becomes non-zero (set by a signal handler; signals are delivered only while
    // waiting, under waitMask) or the module hangs up. Returns the exit status.
    int run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask);

    // Hangs up the line (before the link goes, so nobody opens the link to a device that is going).
    void closeLine();

private:
    using Clock = std::chrono::steady_clock;

    struct Outgoing {
        LinePiece piece;
        Clock::time_point requestedAt;
    };

    bool readLine(Clock::time_point now);
    void handle(const QByteArray& frame, Clock::time_point now);
    bool writeLine(Clock::time_point now);
    std::optional<Clock::time_point> outputDue() const;
    // The next time the loop has something to do; output that waits for room is left to poll.
    std::optional<Clock::time_point> nextDeadline(bool withOutput) const;
    double secondsSinceStart(Clock::time_point at) const;
    bool plugEvents(Clock::time_point now);
    bool unplug(Clock::time_point now);
    bool plugBack(Clock::time_point now);
    bool truthEvents(Clock::time_point now);
    bool plugged() const { return line_ != nullptr; }

    std::unique_ptr<PseudoTerminal> line_;
    DeviceLink& link_;
    std::optional<std::string> linkPath_;
    Bus bus_;
    FaultInjector faults_;
    RequestStream stream_;
    std::chrono::microseconds silence_;
    std::chrono::microseconds byteInterval_;
    int hangupAfter_;
    bool echo_;
    Clock::time_point start_;

    std::deque<Outgoing> queue_;
    qsizetype sentOfFront_ = 0;
    // When the last byte was handed to the line.
    Clock::time_point lastByteAt_{};
    Clock::time_point lastInput_{};
    int repliesSent_ = 0;
    // Set once the last reply before hanging up is written: the time to look whether it was read.
    std::optional<Clock::time_point> drainCheck_;
    Clock::time_point drainGiveUp_{};

    // Pulling the adapter: the next unplugging or plugging back, and the device it comes back as
    // (made when it goes, so that it comes back under another name).
    std::optional<Replug> replug_;
    int replugsDone_ = 0;
    std::optional<Clock::time_point> unplugAt_;
    std::optional<Clock::time_point> plugBackAt_;
    std::unique_ptr<PseudoTerminal> comingBack_;

    // The true air's file: the wall-clock start of the interval being averaged, and when it ends.
    std::unique_ptr<TruthLog> truth_;
    std::chrono::seconds truthInterval_{60};
    std::chrono::system_clock::time_point wallStart_;
    std::chrono::system_clock::time_point truthFrom_;
    Clock::time_point truthDue_{};
};

} // namespace sim
