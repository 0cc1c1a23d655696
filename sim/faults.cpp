/*
 * Turns the reply to a request into the timed pieces the line will carry, with faults mixed in.
 * The first request brings the flood ahead of all else, even when there is no reply; a reply then
 * passes the draws for loss, corruption and noise and goes out whole or cut up. The draws share
 * one seeded stream, so their order decides what a given seed produces. Nothing is sent or waited
 * for here.
 */
#include "sim/faults.h"

#include <algorithm>

namespace sim {

namespace {

// Pause between the pieces of a split reply: long enough that a reader sees separate arrivals.
constexpr std::chrono::milliseconds SplitPause{10};
constexpr int SplitPieces = 3;
constexpr int MaxNoiseBytes = 16;
// Keeps the fault stream apart from the drift stream that the same seed starts.
constexpr std::uint64_t FaultStreamSalt = 0x9E3779B97F4A7C15ULL;

} // namespace

std::chrono::microseconds CharacterTime(const FaultOptions& line) {
    return protocol::CharacterTime(line.baud, line.bitsPerCharacter);
}

std::chrono::microseconds FrameSilence(const FaultOptions& line) {
    return protocol::FrameSilence(line.baud, line.bitsPerCharacter);
}

FaultInjector::FaultInjector(const FaultOptions& options)
    : options_(options), random_(options.seed ^ FaultStreamSalt) {}

std::chrono::microseconds FaultInjector::byteInterval() const {
    return options_.pace ? CharacterTime(options_) : std::chrono::microseconds(0);
}

bool FaultInjector::chance(double probability) {
    // Always draw, so that one option's outcome does not shift the stream of the others.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

// Each 64-bit draw fills eight bytes, lowest first. A count of 10 takes two draws and discards the
// upper six bytes of the second.
QByteArray FaultInjector::randomBytes(std::int64_t count) {
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = random_();
        for (qsizetype j = i; j < std::min(i + 8, bytes.size()); ++j) {
            bytes[j] = static_cast<char>(word >> (8 * (j - i)));
        }
    }
    return bytes;
}

QList<LinePiece> FaultInjector::answer(const std::optional<QByteArray>& reply,
                                       std::chrono::microseconds turnaround) {
    QList<LinePiece> line;
    if (!flooded_ && options_.floodBytes > 0) {
        line.append(LinePiece{{}, randomBytes(options_.floodBytes), false});
    }
    // Set even when no flood was asked for or no reply came, as only the first request counts.
    flooded_ = true;
    if (reply) {
        line.append(pieces(*reply, turnaround));
    }
    return line;
}

QList<LinePiece> FaultInjector::pieces(const QByteArray& reply, std::chrono::microseconds turnaround) {
    // All three are drawn before a drop is acted on, so a dropped reply still uses up these draws.
    const bool dropped = chance(options_.drop);
    const bool corrupted = chance(options_.corrupt);
    const bool noisy = chance(options_.noise);
    if (dropped || reply.isEmpty()) {
        return {};
    }
    QByteArray bytes = reply;
    if (corrupted) {
        const auto at = std::uniform_int_distribution<qsizetype>(0, bytes.size() - 1)(random_);
        // The mask is never 0, so the chosen byte is certain to change.
        bytes[at] = static_cast<char>(bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(random_));
    }
    std::chrono::microseconds pause = options_.delay + turnaround;
    QList<LinePiece> line;
    if (noisy) {
        const auto count = std::uniform_int_distribution<int>(1, MaxNoiseBytes)(random_);
        line.append(LinePiece{pause, randomBytes(count), false});
        // A silence after the noise, so that an RTU master can tell it from the reply.
        pause = FrameSilence(options_);
    }
    if (!options_.split || bytes.size() < 2) {
        line.append(LinePiece{pause, bytes, true});
        return line;
    }
    const int count = static_cast<int>(std::min<qsizetype>(SplitPieces, bytes.size()));
    QList<qsizetype> cuts{0, bytes.size()};
    // Three pieces need four cut points, the two ends included; repeats are drawn again so that no
    // piece is empty. Eight bytes with inner cuts 5 and 2 become pieces of 2, 3 and 3 bytes. The
    // loop can end because count is at most the number of bytes.
    while (cuts.size() < count + 1) {
        const auto cut = std::uniform_int_distribution<qsizetype>(1, bytes.size() - 1)(random_);
        if (!cuts.contains(cut)) {
            cuts.append(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        line.append(LinePiece{i == 0 ? pause : std::chrono::microseconds(SplitPause),
                              bytes.sliced(cuts[i], cuts[i + 1] - cuts[i]), i + 2 == cuts.size()});
    }
    return line;
}

} // namespace sim
