#include "record/checks.h"

#include <bit>

namespace record {

int FlagIndex(Flag flag) {
    return std::countr_zero(static_cast<unsigned>(flag));
}

void Checks::lineOpened(Clock::time_point at) {
    m_warmUntil = at + WarmUp;
    m_lastAnswer = at;
    m_missedSinceAnswer = false;
    m_frozenSince.reset();
    m_previousSent.reset();
}

void Checks::apply(Exchange& exchange) {
    const Clock::time_point at = exchange.sent;
    std::uint8_t flags = 0;

    if (exchange.answered()) {
        // Back after requests that went unanswered for ReplyGap: the module may have been without
        // power. Polls that are simply far apart (a 10 s interval) are no such gap.
        if (m_lastAnswer && m_missedSinceAnswer && at - *m_lastAnswer >= ReplyGap) {
            m_warmUntil = at + WarmUp;
            m_frozenSince.reset();
        }
        m_lastAnswer = at;
        m_missedSinceAnswer = false;
    } else if (!exchange.request.isEmpty()) {
        m_missedSinceAnswer = true;
    }
    if (m_warmUntil && at < *m_warmUntil)
        flags |= FlagWarmUp;

    if (exchange.result == Result::Ok && exchange.pm25 && exchange.pm10) {
        const std::uint16_t pm25 = *exchange.pm25;
        const std::uint16_t pm10 = *exchange.pm10;
        if (pm25 > pm10)
            flags |= FlagPm25AbovePm10;
        if (pm25 > Pm25Limit || pm10 > Pm10Limit)
            flags |= FlagRange;
        if (m_frozenSince && pm25 == m_frozenPm25 && pm10 == m_frozenPm10) {
            if (at - *m_frozenSince >= FrozenAfter)
                flags |= FlagFrozen;
        } else {
            m_frozenSince = at;
            m_frozenPm25 = pm25;
            m_frozenPm10 = pm10;
        }
    }

    // A reply that came after the next request went out, or after the record gave up on it: the
    // module is slower than the polling.
    if (exchange.result == Result::LateReply)
        flags |= FlagInterval;
    if (exchange.hasRequest()) {
        if (m_previousSent && at - *m_previousSent < m_previousWireTime)
            flags |= FlagInterval;
        m_previousSent = at;
        m_previousWireTime = exchange.wireTime;
    }

    exchange.flags = flags;
    recorded(exchange);
}

void Checks::recorded(const Exchange& exchange) {
    for (int i = 0; i < FlagCount; ++i) {
        State& state = m_states[static_cast<std::size_t>(i)];
        state.active = exchange.flags & (1 << i);
        if (state.active) {
            ++state.count;
            state.last = exchange.sent;
        }
    }
}

const Checks::State& Checks::state(Flag flag) const {
    return m_states[static_cast<std::size_t>(FlagIndex(flag))];
}

Checks::Severity Checks::SeverityWhenFired(Flag flag) {
    return flag == FlagFrozen || flag == FlagWarmUp ? Severity::Warning : Severity::Fail;
}

Checks::Severity Checks::severity(Flag flag) const {
    const State& fired = state(flag);
    // Warm-up and frozen readings pass: the warning holds while they last.
    const bool showing = flag == FlagWarmUp || flag == FlagFrozen ? fired.active : fired.count > 0;
    return showing ? SeverityWhenFired(flag) : Severity::Pass;
}

} // namespace record
