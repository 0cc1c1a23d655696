#pragma once

#include <chrono>

namespace protocol {

// Bits one character takes on the wire: the start bit, the data bits, the parity bit where there is
// one, and the stop bits. 10 at 8N1; 11 with parity or a second stop bit, as RTU lines run.
double CharacterBits(int dataBits, bool parity, double stopBits);
// The bits of a character at 8N1.
inline constexpr double PlainCharacterBits = 10;

// Time of one character on the wire at the baud rate, each of bits bits.
std::chrono::microseconds CharacterTime(int baud, double bits);
// Time that bytes characters take on the wire at the baud rate, each of bits bits.
std::chrono::microseconds WireTime(int bytes, int baud, double bits);
// The RTU inter-frame silence: 3.5 character times, but at least 1.75 ms, as RTU fixes it for lines
// faster than 19200 baud.
std::chrono::microseconds FrameSilence(int baud, double bits);

} // namespace protocol
