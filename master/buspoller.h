#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QList>

#include "master/addresslist.h"
#include "master/master.h"

namespace master {

// How the modules of one bus are polled.
struct BusOptions {
    AddressList addresses{1};
    std::chrono::milliseconds gap{0}; // more silence between frames, for slaves that need it
};

// Polls the modules of one bus in turn, one request at a time, as the RTU line wants it: before a
// request to another module than the last, the line stays silent for 3.5 characters (1.75 ms above
// 19200 baud) after the last frame, plus the gap; a lone module is asked again as soon as its reply
// is whole. A module silent for QuietAfter rounds in a row is asked only once every QuietEvery
// rounds, so that it does not cost the others its timeout each round; its first answer brings it
// back into every round.
class BusPoller {
public:
    static constexpr int QuietAfter = 3;
    static constexpr int QuietEvery = 10;

    struct Module {
        std::uint8_t address = 0;
        int silentRounds = 0;            // rounds in a row it was asked and did not answer
        bool quiet = false;              // asked only once every QuietEvery rounds
        qint64 roundsSinceAsked = 0;     // while quiet
        qint64 timesQuiet = 0;           // how often it went quiet in the run
        std::uint64_t secondAnswers = 0; // bytes that followed a whole reply: another answer
    };
    // One request of a round and what came of it.
    struct Poll {
        std::size_t module = 0; // index into modules()
        Transaction transaction;
        QByteArray afterReply; // bytes that followed the whole reply before the next request
    };

    BusPoller(Master& master, int baud, BusOptions options, std::chrono::microseconds timeout);

    // One round: each module that is due, in the list's order. Ends early when the master is aborted
    // or the line fails (the last poll then says so: Ending::Aborted or Ending::LineFailure). The
    // list stays valid until the next round.
    const QList<Poll>& round();

    const QList<Module>& modules() const { return m_modules; }
    qint64 rounds() const { return m_rounds; }
    // The silence kept between frames to different modules: 3.5 characters or 1.75 ms, plus the gap.
    std::chrono::microseconds silence() const;

private:
    bool due(Module& module);
    void judge(Module& module, const Transaction& transaction);
    // Waits out the silence before a request to address; false when aborted.
    bool waitForLine(std::uint8_t address);

    Master& m_master;
    int m_baud;
    BusOptions m_options;
    std::chrono::microseconds m_timeout;
    QList<Module> m_modules;
    QList<Poll> m_polls; // the last round's, its room kept from round to round
    qint64 m_rounds = 0;
    std::optional<std::uint8_t> m_lastAddress;
    Clock::time_point m_lineQuietSince{};
};

} // namespace master
