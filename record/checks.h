#pragma once

#include <array>
#include <optional>

#include "record/exchange.h"

namespace record {

// The plausibility checks, judged exchange by exchange in the order they closed:
//   pm25>pm10  an ok reading with PM2.5 above PM10 (equal is fine)                      fail
//   range      PM2.5 above 999.9 or PM10 above 1999.9 ug/m3 (0xFFFF among them)         fail
//   frozen     both readings unchanged for FrozenAfter of answered polls                 warning
//   warm-up    within WarmUp after the line opened, or after the module came back from
//              ReplyGap of requests without an answer (such readings stay out of the
//              means; polls far apart that are answered are no gap)                  warning
//   interval   the request went out before the previous exchange could have ended on the
//              wire at the line's speed, so the replies must collide; or a late reply
//              came: the module answers slower than the polling                          fail
class Checks {
public:
    static constexpr std::chrono::seconds WarmUp{30};
    static constexpr std::chrono::seconds ReplyGap{10};
    static constexpr std::chrono::seconds FrozenAfter{60};
    static constexpr std::uint16_t Pm25Limit = 9999;  // tenths of ug/m3
    static constexpr std::uint16_t Pm10Limit = 19999; // tenths of ug/m3

    enum class Severity { Pass, Warning, Fail };
    struct State {
        std::uint64_t count = 0;               // exchanges it fired on
        std::optional<Clock::time_point> last; // the last of them (its request time)
        bool active = false;                   // it fired on the latest exchange
    };

    // The line (re)opened at at: warm-up starts, the frozen run starts afresh.
    void lineOpened(Clock::time_point at);
    // Sets exchange.flags to the checks that fire on it.
    void apply(Exchange& exchange);
    // Takes the checks that fired as exchange.flags has them, judged when the exchange was recorded
    // (a record file read back): counted and shown as then, not judged again.
    void recorded(const Exchange& exchange);

    const State& state(Flag flag) const;
    // Pass until the check fires. Warm-up and frozen are warnings only while they last; the others
    // stay at their severity for the rest of the run once they have fired.
    Severity severity(Flag flag) const;
    static Severity SeverityWhenFired(Flag flag);

private:
    std::optional<Clock::time_point> m_warmUntil;
    std::optional<Clock::time_point> m_lastAnswer;
    bool m_missedSinceAnswer = false; // a request went unanswered since m_lastAnswer
    std::optional<Clock::time_point> m_frozenSince;
    std::uint16_t m_frozenPm25 = 0;
    std::uint16_t m_frozenPm10 = 0;
    std::optional<Clock::time_point> m_previousSent;
    std::chrono::microseconds m_previousWireTime{0};
    std::array<State, FlagCount> m_states{};
};

// The index of a single flag bit in 0..FlagCount-1.
int FlagIndex(Flag flag);

} // namespace record
