#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include <QByteArray>
#include <QList>

#include "protocol/linetiming.h"

namespace sim {

// Deliberate misbehaviour on the line, for testing how a master copes.
struct FaultOptions {
    double drop = 0;    // probability that a reply is not sent
    double corrupt = 0; // probability that one byte of a reply is changed
    double noise = 0;   // probability of 1..16 random bytes on the line before a reply
    std::chrono::milliseconds delay{0};
    bool split = false;          // a reply goes out in pieces with pauses between them
    bool pace = false;           // bytes at the wire speed of the baud rate, and an RTU turnaround
    std::int64_t floodBytes = 0; // garbage sent on the first request
    int baud = 9600;
    // Bits a character takes on the wire (protocol::CharacterBits): 10 at 8N1.
    double bitsPerCharacter = protocol::PlainCharacterBits;
    std::uint64_t seed = 0;
};

// Times on the simulated line, at its baud rate and bits a character.
std::chrono::microseconds CharacterTime(const FaultOptions& line);
// The RTU inter-frame silence: 3.5 character times, at least 1.75 ms.
std::chrono::microseconds FrameSilence(const FaultOptions& line);

// One stretch of what the module puts on the line: after `pause` (counted from the end of the piece
// before, or from the request), send `bytes`.
struct LinePiece {
    std::chrono::microseconds pause{0};
    QByteArray bytes;
    bool endsReply = false; // the last piece of a reply, as opposed to noise, flood or a first part
};

// Decides, from its own seeded random stream, what the line carries in answer to each request.
class FaultInjector {
public:
    explicit FaultInjector(const FaultOptions& options);

    // The pieces to send for one request and its reply (none when the module stays silent), the reply
    // after the module's turnaround. The first request also brings the flood, when one is asked for.
    QList<LinePiece> answer(const std::optional<QByteArray>& reply, std::chrono::microseconds turnaround);

    // Pause between bytes while pacing; zero when bytes go out as fast as the line takes them.
    std::chrono::microseconds byteInterval() const;

private:
    bool chance(double probability);
    QByteArray randomBytes(std::int64_t count);
    QList<LinePiece> pieces(const QByteArray& reply, std::chrono::microseconds turnaround);

    FaultOptions options_;
    std::mt19937_64 random_;
    bool flooded_ = false;
};

} // namespace sim
