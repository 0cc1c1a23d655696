/*
 * Holds the asked addresses and ok readings of the open round until close() moves them into the
 * spread; a round still open is not in last().
 */
#include "record/pollrounds.h"

#include <algorithm>

namespace record {

void PollRounds::add(std::uint8_t address, const Exchange& exchange) {
    // Closed before the address is noted, since this exchange starts the next round: asking 1, 2,
    // 1 closes a round of 1 and 2.
    if (std::find(m_asked.begin(), m_asked.end(), address) != m_asked.end())
        close();
    m_asked.push_back(address);
    if (exchange.result == Result::Ok && exchange.pm25 && exchange.pm10) {
        m_readings.push_back({address, *exchange.pm25, *exchange.pm10});
        m_at = exchange.sent;
    }
}

void PollRounds::close() {
    // The last round's buffers take the next one.
    if (m_last) {
        m_spread.add(m_at, m_readings, *m_last);
    } else if (auto round = m_spread.add(m_at, m_readings)) {
        m_last = std::move(round);
    }
    m_asked.clear();
    m_readings.clear();
}

} // namespace record
