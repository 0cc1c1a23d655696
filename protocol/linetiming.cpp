#include "protocol/linetiming.h"

#include <algorithm>

namespace protocol {

namespace {
constexpr std::chrono::microseconds ShortestFrameSilence{1750};
}

std::chrono::microseconds CharacterTime(int baud) {
    return WireTime(1, baud);
}

std::chrono::microseconds WireTime(int bytes, int baud) {
    return std::chrono::microseconds(1'000'000LL * BitsPerCharacter * bytes / std::max(baud, 1));
}

std::chrono::microseconds FrameSilence(int baud) {
    return std::max(std::chrono::microseconds(CharacterTime(baud).count() * 7 / 2), ShortestFrameSilence);
}

} // namespace protocol
