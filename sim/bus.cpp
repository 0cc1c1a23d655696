/*
 * Answers a request for a line of simulated modules: each module is asked in turn, and the replies
 * that come are merged bit by bit, as drivers sending at once would merge on the wire. The
 * constructor turns the settings into modules, twins included, and draws their calibration from
 * random streams. With shared air, a module the request addresses is measured again before its
 * model answers, and the faults in its settings then alter the outcome.
 */
#include "sim/bus.h"

#include <algorithm>

namespace sim {

namespace {

// A unit's own wander: within 2 % of its calibration, a small step per read it answers.
constexpr double OwnLow = 0.98;
constexpr double OwnHigh = 1.02;
constexpr double OwnStep = 0.002;
// The spread's offset, in ug/m3 per percent.
constexpr double OffsetPerPercent = 0.1;

// Spreads the bits of a seed, so that neighbouring addresses get unrelated streams (SplitMix64).
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

} // namespace

QByteArray WiredAnd(const QList<QByteArray>& frames) {
    QByteArray line;
    for (const QByteArray& frame : frames) {
        // The added ones leave the AND unchanged: frames 0F and F3 33 give 03 33, in either order.
        if (frame.size() > line.size()) {
            line.append(QByteArray(frame.size() - line.size(), '\xFF'));
        }
        for (qsizetype i = 0; i < frame.size(); ++i) {
            line[i] = static_cast<char>(line[i] & frame[i]);
        }
    }
    return line;
}

Bus::Bus(const BusConfig& config)
    : air_(config.seed), sharedAir_(config.sharedAir), turnaround_(config.turnaround) {
    // One module alone keeps the seed as it is, so its readings repeat as they always did.
    const bool alone = config.modules.size() == 1 && config.modules.front().twins == 0;
    for (const ModuleSettings& settings : config.modules) {
        for (int twin = 0; twin <= settings.twins; ++twin) {
            // From the address, so that a module's readings do not depend on the others on the bus.
            const std::uint64_t unit =
                std::uint64_t{settings.address} << 8 | static_cast<std::uint64_t>(twin);
            // Address 2 with twin 1 is unit 513, so twins at one address still get streams of
            // their own. The twin number must stay below 256, or it would run into the address
            // bits.
            const std::uint64_t seed = alone ? config.seed : Mix(config.seed ^ Mix(unit + 1));
            SensorConfig sensor{settings.address, settings.pm25, settings.pm10, seed, settings.frozen};
            Module module{settings, SensorModel(sensor), 1.0, 0.0, 1.0, std::mt19937_64(Mix(seed))};
            std::uniform_real_distribution<double> draw(-1.0, 1.0);
            const double spread = config.spreadPercent;
            // Both are drawn even when the settings fix the gain or offset, so fixing one leaves
            // the other values as they were. With a spread of 5 %, a draw of 0.5 gives gain 1.025
            // and a draw of -0.4 gives offset -0.2 ug/m3.
            const double gainDraw = draw(module.random);
            const double offsetDraw = draw(module.random);
            module.own = std::uniform_real_distribution<double>(OwnLow, OwnHigh)(module.random);
            module.gain = settings.gain.value_or(1.0 + gainDraw * spread / 100.0);
            module.offset = settings.offset.value_or(offsetDraw * spread * OffsetPerPercent);
            modules_.push_back(std::move(module));
        }
    }
}

std::uint8_t Bus::address(int module) const {
    return modules_.at(static_cast<std::size_t>(module)).model.address();
}

std::optional<BusReply> Bus::handleRequest(const QByteArray& frame, double seconds) {
    QList<QByteArray> replies;
    std::chrono::microseconds turnaround{0};
    for (Module& module : modules_) {
        if (const std::optional<QByteArray> reply = answer(module, frame, seconds)) {
            const auto own = module.settings.turnaround.value_or(turnaround_);
            // The first reply sets the time, because a minimum with the initial zero would stay
            // zero. Replies due after 5 ms and 3 ms give 3 ms.
            turnaround = replies.isEmpty() ? own : std::min(turnaround, own);
            replies.append(*reply);
        }
    }
    if (replies.isEmpty()) {
        return std::nullopt;
    }
    return BusReply{WiredAnd(replies), turnaround, static_cast<int>(replies.size())};
}

std::optional<QByteArray> Bus::answer(Module& module, const QByteArray& frame, double seconds) {
    const ModuleSettings& settings = module.settings;
    // Returns before the model sees the frame, so a silent module does not carry out a change of
    // address either.
    if (settings.silent || (settings.stopAfter && seconds >= *settings.stopAfter) ||
        (settings.silentAfterChange && module.moved)) {
        return std::nullopt;
    }
    if (sharedAir_ && !frame.isEmpty() && static_cast<std::uint8_t>(frame[0]) == module.model.address()) {
        const double step = std::uniform_real_distribution<double>(-OwnStep, OwnStep)(module.random);
        module.own = std::clamp(module.own + step, OwnLow, OwnHigh);
        const Air air = air_.at(seconds);
        const double scale = module.own * settings.high;
        // Has to precede the model's answer, so that the reply can carry these readings. Gain 1.1,
        // offset 2, air 20, own 1.0 and high 1.5 give 36.
        module.model.measure((module.gain * air.pm25 + module.offset) * scale,
                             (module.gain * air.pm10 + module.offset) * scale);
    }
    const std::uint8_t before = module.model.address();
    std::optional<QByteArray> reply = module.model.handleRequest(frame);
    // The reply is already in hand, so undoing the change does not alter it, and silentAfterChange
    // takes effect from the next request.
    if (module.model.address() != before) {
        if (settings.keepsAddress) {
            module.model.setAddress(before);
        } else {
            module.moved = true;
        }
    }
    if (reply && settings.badCrc && !reply->isEmpty()) {
        (*reply)[reply->size() - 1] = static_cast<char>((*reply)[reply->size() - 1] ^ 0x5A);
    }
    return reply;
}

} // namespace sim
