#pragma once

#include <chrono>
#include <csignal>
#include <deque>
#include <optional>

#include <signal.h>

#include "sim/faults.h"
#include "sim/pseudoterminal.h"
#include "sim/requeststream.h"
#include "sim/sensormodel.h"
#include "sim/simoptions.h"

namespace sim {

// The module's event loop on the master side of the pseudo-terminal: reads requests, answers them
// through the fault injector, and writes without ever blocking (the line may not be read).
class Simulator {
public:
    Simulator(const SimOptions& options, PseudoTerminal& line);

    // Runs until *stop becomes non-zero (set by a signal handler; signals are delivered only while
    // waiting, under waitMask) or the module hangs up. Returns the exit status.
    int run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask);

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

    PseudoTerminal& line_;
    SensorModel model_;
    FaultInjector faults_;
    RequestStream stream_;
    std::chrono::microseconds silence_;
    std::chrono::microseconds byteInterval_;
    int hangupAfter_;

    std::deque<Outgoing> queue_;
    qsizetype sentOfFront_ = 0;
    // When the last byte was handed to the line.
    Clock::time_point lastByteAt_{};
    Clock::time_point lastInput_{};
    int repliesSent_ = 0;
    // Set once the last reply before hanging up is written: the time to look whether it was read.
    std::optional<Clock::time_point> drainCheck_;
    Clock::time_point drainGiveUp_{};
};

} // namespace sim
