#include "sim/simulator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "protocol/linetiming.h"

namespace sim {

namespace {

// Before hanging up, the last reply is given this long to be read by the client: closing the master
// throws away whatever the slave side has not read yet.
constexpr std::chrono::milliseconds DrainSettle{20};
constexpr std::chrono::milliseconds DrainPoll{10};
constexpr std::chrono::seconds DrainLimit{2};

void ReportSystemError(const char* what) {
    std::fprintf(stderr, "vt28c71-sim: %s: %s\n", what, std::strerror(errno));
}

} // namespace

Simulator::Simulator(const SimOptions& options, PseudoTerminal& line)
    : line_(line), model_(options.sensor), faults_(options.faults),
      silence_(protocol::FrameSilence(options.faults.baud)), byteInterval_(faults_.byteInterval()),
      hangupAfter_(options.hangupAfter) {}

int Simulator::run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask) {
    while (*stop == 0) {
        const Clock::time_point now = Clock::now();
        if (drainCheck_ && now >= *drainCheck_) {
            const bool read = line_.unread() <= 0;
            if (read || now >= drainGiveUp_) {
                return 0;
            }
            drainCheck_ = now + DrainPoll;
        }
        if (!drainCheck_ && stream_.pending() > 0 && now >= lastInput_ + silence_) {
            if (const std::optional<QByteArray> frame = stream_.silence()) {
                handle(*frame, now);
            }
        }
        const std::optional<Clock::time_point> due = outputDue();
        if (due && *due <= now && !writeLine(now)) {
            return 1;
        }

        pollfd fd{line_.master(), POLLIN, 0};
        const std::optional<Clock::time_point> wanted = outputDue();
        const bool blocked = wanted && *wanted <= Clock::now();
        if (blocked) {
            fd.events |= POLLOUT; // due but the line took no more: wait until it does
        }
        std::optional<timespec> timeout;
        if (const std::optional<Clock::time_point> deadline = nextDeadline(!blocked)) {
            const auto wait = std::max<Clock::duration>(*deadline - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout =
                timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        }
        const int ready = ppoll(&fd, 1, timeout ? &*timeout : nullptr, waitMask);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            ReportSystemError("poll");
            return 1;
        }
        if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readLine(Clock::now())) {
            return 1;
        }
        if ((fd.revents & POLLOUT) != 0 && !writeLine(Clock::now())) {
            return 1;
        }
    }
    return 0;
}

bool Simulator::readLine(Clock::time_point now) {
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = ::read(line_.master(), buffer.data(), buffer.size());
        if (count > 0) {
            lastInput_ = now;
            if (drainCheck_) {
                continue; // hanging up: requests are no longer answered
            }
            for (const QByteArray& frame : stream_.feed(QByteArrayView(buffer.data(), count))) {
                handle(frame, now);
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            return true;
        }
        // The module holds the slave side open itself, so end of file or EIO means the line is gone.
        ReportSystemError("read from the pseudo-terminal");
        return false;
    }
}

void Simulator::handle(const QByteArray& frame, Clock::time_point now) {
    // While pacing, the request takes its wire time as well: on a pseudo-terminal it arrives at once,
    // on a real line its last byte would come one character time per byte later.
    const auto wireTime = std::chrono::duration_cast<Clock::duration>(byteInterval_ * frame.size());
    for (const LinePiece& piece : faults_.answer(model_.handleRequest(frame))) {
        queue_.push_back(Outgoing{piece, now + wireTime});
    }
}

std::optional<Simulator::Clock::time_point> Simulator::outputDue() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    // While pacing, a byte reaches the other side one character time after it began to go out.
    if (sentOfFront_ > 0) {
        return lastByteAt_ + byteInterval_;
    }
    const Outgoing& front = queue_.front();
    return std::max(lastByteAt_, front.requestedAt) + front.piece.pause + byteInterval_;
}

std::optional<Simulator::Clock::time_point> Simulator::nextDeadline(bool withOutput) const {
    std::optional<Clock::time_point> deadline = withOutput ? outputDue() : std::nullopt;
    auto consider = [&deadline](Clock::time_point at) { deadline = deadline ? std::min(*deadline, at) : at; };
    if (drainCheck_) {
        consider(*drainCheck_);
    } else if (stream_.pending() > 0) {
        consider(lastInput_ + silence_);
    }
    return deadline;
}

bool Simulator::writeLine(Clock::time_point now) {
    while (!queue_.empty()) {
        const std::optional<Clock::time_point> due = outputDue();
        if (!due || *due > now) {
            return true;
        }
        const QByteArray& bytes = queue_.front().piece.bytes;
        const qsizetype chunk = byteInterval_.count() > 0 ? 1 : bytes.size() - sentOfFront_;
        const ssize_t written =
            ::write(line_.master(), bytes.constData() + sentOfFront_, static_cast<size_t>(chunk));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                return true;
            }
            ReportSystemError("write to the pseudo-terminal");
            return false;
        }
        sentOfFront_ += written;
        // While pacing, the next byte is due one character time after this one was due, not after the
        // moment it went out, so that waking a little late does not add up over a reply (but a line
        // that was full for long does not catch up in a burst either).
        lastByteAt_ = byteInterval_.count() > 0 ? std::max(*due, now - byteInterval_) : now;
        if (sentOfFront_ < bytes.size()) {
            continue;
        }
        const bool endsReply = queue_.front().piece.endsReply;
        queue_.pop_front();
        sentOfFront_ = 0;
        if (endsReply && hangupAfter_ > 0 && ++repliesSent_ >= hangupAfter_) {
            queue_.clear();
            drainCheck_ = now + DrainSettle;
            drainGiveUp_ = now + DrainLimit;
            return true;
        }
    }
    return true;
}

} // namespace sim
