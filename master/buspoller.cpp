/*
 * Polls the modules of one line in rounds, keeping the silence between frames and asking silent
 * modules less often. round() asks due() whether a module's turn has come, lets waitForLine() hold
 * the request back, sends it through the Master and has judge() update the module's silence count.
 * The last address and the time the line fell quiet carry over from one request to the next, and
 * from one round to the next.
 */
#include "master/buspoller.h"

#include "protocol/linetiming.h"
#include "record/exchange.h"

namespace master {

BusPoller::BusPoller(Master& master, int baud, BusOptions options, std::chrono::microseconds timeout)
    : m_master(master), m_baud(baud), m_options(std::move(options)), m_timeout(timeout) {
    for (const std::uint8_t address : m_options.addresses) {
        m_modules.append(Module{address});
    }
}

std::chrono::microseconds BusPoller::silence() const {
    // With ten-bit characters at 9600 baud, 3.5 characters take about 3.65 ms; the gap comes on
    // top.
    return protocol::FrameSilence(m_baud, record::CharacterBits(m_master.line())) + m_options.gap;
}

const QList<BusPoller::Poll>& BusPoller::round() {
    ++m_rounds;
    QList<Poll>& polls = m_polls;
    polls.clear();
    const bool bus = m_modules.size() > 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_modules.size()); ++i) {
        Module& module = m_modules[i];
        if (!due(module)) {
            continue;
        }
        // An abort during the wait ends the round before this module is asked, so no poll is added
        // for it.
        if (!waitForLine(module.address)) {
            break;
        }
        const protocol::RequestFrame request =
            protocol::MeasurementPollFrame(module.address, protocol::FunctionReadHolding, 0, 2);
        Poll poll{i, m_master.transact(request, m_timeout), {}};
        const Transaction& done = poll.transaction;
        if (done.ending == Ending::Aborted) {
            polls.append(std::move(poll));
            break;
        }
        const record::Exchange& exchange = done.exchange;
        m_lastAddress = module.address;
        // The silence counts from the last byte received or, if none came, from the moment the
        // request had left the wire.
        m_lineQuietSince = exchange.roundTrip
                               ? exchange.sent + *exchange.roundTrip
                               : exchange.sent + protocol::WireTime(exchange.request.size(), m_baud, record::CharacterBits(m_master.line()));
        if (bus && done.answered()) {
            // Whatever comes in the silence after a whole reply is a second answer to the request.
            waitForLine(0);
            // Surplus bytes may have come in together with the reply or may still be waiting in
            // the port; both parts are joined in order of arrival.
            poll.afterReply = exchange.reply.sliced(done.frame.size()) + m_master.takeWaiting();
        }
        judge(module, done);
        module.secondAnswers += poll.afterReply.isEmpty() ? 0 : 1;
        const bool lineFailed = done.ending == Ending::LineFailure;
        polls.append(std::move(poll));
        if (lineFailed) {
            break;
        }
    }
    return polls;
}

bool BusPoller::due(Module& module) {
    if (!module.quiet) {
        return true;
    }
    // A quiet module is passed over for nine rounds and asked in the tenth.
    if (++module.roundsSinceAsked >= QuietEvery) {
        module.roundsSinceAsked = 0;
        return true;
    }
    return false;
}

void BusPoller::judge(Module& module, const Transaction& transaction) {
    // An abort or a line failure says nothing about the module, so its counts stay as they are.
    if (transaction.ending != Ending::Judged) {
        return;
    }
    if (transaction.exchange.answered()) {
        module.silentRounds = 0;
        module.quiet = false;
        return;
    }
    // The third unanswered round in a row makes the module quiet. Further silence raises
    // silentRounds but not timesQuiet, and a lone module never goes quiet, as there are no others
    // to hold up.
    if (++module.silentRounds >= QuietAfter && !module.quiet && m_modules.size() > 1) {
        module.quiet = true;
        module.roundsSinceAsked = 0;
        ++module.timesQuiet;
    }
}

bool BusPoller::waitForLine(std::uint8_t address) {
    // Address 0 stands for "any other module": the full silence.
    const bool sameModule = m_lastAddress && *m_lastAddress == address;
    // Before the very first request there is no frame to keep a distance from.
    if (!m_lastAddress || (sameModule && m_options.gap.count() == 0)) {
        return !m_master.aborted();
    }
    const auto wait = sameModule ? std::chrono::microseconds(m_options.gap) : silence();
    return m_master.waitUntil(m_lineQuietSince + wait);
}

} // namespace master
