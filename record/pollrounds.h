#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "record/exchange.h"
#include "record/spread.h"

namespace record {

// The poll rounds of one line, told apart from its exchanges as they close: a round ends when a
// module already asked in it is asked again, so that modules polled in turn make one round a turn.
// Each round's ok readings go to the spread between the modules.
class PollRounds {
public:
    // The exchange of the module at address.
    void add(std::uint8_t address, const Exchange& exchange);

    const Spread& spread() const { return m_spread; }
    // The latest round that compared two modules or more.
    const std::optional<Spread::Round>& last() const { return m_last; }

private:
    void close();

    Spread m_spread;
    std::vector<std::uint8_t> m_asked;
    std::vector<Spread::Reading> m_readings;
    Clock::time_point m_at{};
    std::optional<Spread::Round> m_last;
};

} // namespace record
