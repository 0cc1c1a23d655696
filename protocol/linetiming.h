#pragma once

#include <chrono>

namespace protocol {

// Times on an RTU line at 8N1: ten bits a character (start, eight data bits, stop).
inline constexpr int BitsPerCharacter = 10;

// Time of one character on the wire at the baud rate.
std::chrono::microseconds CharacterTime(int baud);
// Time that bytes characters take on the wire at the baud rate.
std::chrono::microseconds WireTime(int bytes, int baud);
// The RTU inter-frame silence: 3.5 character times, but at least 1.75 ms, as RTU fixes it for lines
// faster than 19200 baud.
std::chrono::microseconds FrameSilence(int baud);

} // namespace protocol
