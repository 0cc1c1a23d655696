#include "sim/simulator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace sim {

namespace {

// Before hanging up, the last reply is given this long to be read by the client: closing the master
// throws away whatever the slave side has not read yet.
constexpr std::chrono::milliseconds DrainSettle{20};
constexpr std::chrono::milliseconds DrainPoll{10};
constexpr std::chrono::seconds DrainLimit{2};
// The true air kept behind the newest request when no file asks for older minutes.
constexpr double AirKeptSeconds = 2.0;

void ReportSystemError(const char* what) {
    std::fprintf(stderr, "vt28c71-sim: %s: %s\n", what, std::strerror(errno));
}

template <typename Duration> Duration Seconds(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

} // namespace

Simulator::Simulator(const SimOptions& options, std::uint64_t seed, std::unique_ptr<PseudoTerminal> line,
                     DeviceLink& link)
    : line_(std::move(line)), link_(link), linkPath_(options.link), bus_(BusOf(options, seed)), faults_([&] {
          FaultOptions faults = options.faults;
          faults.seed = seed;
          return faults;
      }()),
      silence_(FrameSilence(options.faults)), byteInterval_(faults_.byteInterval()),
      hangupAfter_(options.hangupAfter), echo_(options.echo), start_(Clock::now()), replug_(options.replug),
      truthInterval_(options.truthIntervalSeconds), wallStart_(std::chrono::system_clock::now()) {
    if (replug_) {
        unplugAt_ = start_ + Seconds<Clock::duration>(replug_->after);
    }
}

bool Simulator::openTruth(const SimOptions& options, std::string& error) {
    if (!options.truth) {
        return true;
    }
    truth_ = std::make_unique<TruthLog>();
    if (!truth_->open(*options.truth, error)) {
        return false;
    }
    // Whole intervals of the wall clock, as a reference logs its minutes; the one under way at the
    // start is left out, since it was not seen whole.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::seconds>(wallStart_.time_since_epoch());
    truthFrom_ = std::chrono::system_clock::time_point((sinceEpoch / truthInterval_ + 1) * truthInterval_);
    truthDue_ =
        start_ + std::chrono::duration_cast<Clock::duration>(truthFrom_ + truthInterval_ - wallStart_);
    return true;
}

void Simulator::closeLine() {
    line_.reset();
    comingBack_.reset();
}

double Simulator::secondsSinceStart(Clock::time_point at) const {
    return std::chrono::duration<double>(at - start_).count();
}

int Simulator::run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask) {
    while (*stop == 0) {
        const Clock::time_point now = Clock::now();
        if (drainCheck_ && now >= *drainCheck_) {
            const bool read = !plugged() || line_->unread() <= 0;
            if (read || now >= drainGiveUp_) {
                return 0;
            }
            drainCheck_ = now + DrainPoll;
        }
        if (!plugEvents(now) || !truthEvents(now)) {
            return 1;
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

        // Unplugged, the loop only waits for its next time: a negative descriptor is not polled.
        pollfd fd{plugged() ? line_->master() : -1, POLLIN, 0};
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

bool Simulator::plugEvents(Clock::time_point now) {
    if (unplugAt_ && now >= *unplugAt_) {
        unplugAt_.reset();
        return unplug(now);
    }
    if (plugBackAt_ && now >= *plugBackAt_) {
        plugBackAt_.reset();
        return plugBack(now);
    }
    return true;
}

bool Simulator::unplug(Clock::time_point now) {
    // The device it comes back as is made first, so that it cannot get the number of the one going.
    if (replug_->back) {
        comingBack_ = std::make_unique<PseudoTerminal>();
        std::string error;
        if (!comingBack_->open(error)) {
            std::fprintf(stderr, "vt28c71-sim: %s\n", error.c_str());
            return false;
        }
        plugBackAt_ = now + Seconds<Clock::duration>(*replug_->back);
    }
    // The link goes first, so that a client that sees the hang-up finds no link to the dead device.
    link_.remove();
    line_.reset(); // hangs up every client, as a pulled adapter does
    queue_.clear();
    sentOfFront_ = 0;
    stream_.silence();
    return true;
}

bool Simulator::plugBack(Clock::time_point now) {
    line_ = std::move(comingBack_);
    std::string error;
    if (!link_.create(*linkPath_, line_->devicePath(), error)) {
        std::fprintf(stderr, "vt28c71-sim: %s\n", error.c_str());
        return false;
    }
    // Each device it comes back as goes on a line of its own, after the first line's device.
    std::printf("%s\n", line_->devicePath().c_str());
    std::fflush(stdout);
    ++replugsDone_;
    if (replug_->cycles == 0 || replugsDone_ < replug_->cycles) {
        unplugAt_ = now + Seconds<Clock::duration>(replug_->after);
    }
    return true;
}

bool Simulator::truthEvents(Clock::time_point now) {
    while (truth_ && now >= truthDue_) {
        const double from = std::chrono::duration<double>(truthFrom_ - wallStart_).count();
        const double to = from + static_cast<double>(truthInterval_.count());
        std::string error;
        const auto startMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(truthFrom_.time_since_epoch()).count();
        if (!truth_->write(startMs, bus_.air().mean(from, to), error)) {
            std::fprintf(stderr, "vt28c71-sim: %s\n", error.c_str());
            return false;
        }
        bus_.air().forgetBefore(to - AirKeptSeconds);
        truthFrom_ += truthInterval_;
        truthDue_ += truthInterval_;
    }
    return true;
}

bool Simulator::readLine(Clock::time_point now) {
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = ::read(line_->master(), buffer.data(), buffer.size());
        if (count > 0) {
            lastInput_ = now;
            if (drainCheck_) {
                continue; // hanging up: requests are no longer answered
            }
            if (echo_) {
                // An adapter that hears itself: what goes out comes back at once, before any reply.
                queue_.push_back(Outgoing{LinePiece{{}, QByteArray(buffer.data(), count), false}, now});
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
    const double seconds = secondsSinceStart(now + wireTime);
    if (!truth_) {
        bus_.air().forgetBefore(seconds - AirKeptSeconds);
    }
    const std::optional<BusReply> reply = bus_.handleRequest(frame, seconds);
    const std::optional<QByteArray> bytes = reply ? std::optional(reply->bytes) : std::nullopt;
    const std::chrono::microseconds turnaround = reply ? reply->turnaround : std::chrono::microseconds(0);
    for (const LinePiece& piece : faults_.answer(bytes, turnaround)) {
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
    for (const std::optional<Clock::time_point>& at : {unplugAt_, plugBackAt_}) {
        if (at) {
            consider(*at);
        }
    }
    if (truth_) {
        consider(truthDue_);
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
            ::write(line_->master(), bytes.constData() + sentOfFront_, static_cast<size_t>(chunk));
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
