/*
 * Converts bit counts and baud rates to whole microseconds, rounded to nearest; a baud below 1
 * counts as 1, which avoids dividing by zero.
 */
#include "protocol/linetiming.h"

#include <algorithm>
#include <cmath>

namespace protocol {

namespace {
constexpr std::chrono::microseconds ShortestFrameSilence{1750};
}

double CharacterBits(int dataBits, bool parity, double stopBits) {
    return 1 + dataBits + (parity ? 1 : 0) + stopBits;
}

std::chrono::microseconds CharacterTime(int baud, double bits) {
    return WireTime(1, baud, bits);
}

std::chrono::microseconds WireTime(int bytes, int baud, double bits) {
    return std::chrono::microseconds(std::llround(1e6 * bits * bytes / std::max(baud, 1)));
}

std::chrono::microseconds FrameSilence(int baud, double bits) {
    // With 10 bits, 9600 baud gives 3646 us; 115200 gives 304, so the 1750 minimum applies.
    return std::max(std::chrono::microseconds(std::llround(1e6 * bits * 3.5 / std::max(baud, 1))),
                    ShortestFrameSilence);
}

} // namespace protocol
