#pragma once

#include <optional>
#include <set>

#include <QString>

#include "master/session.h"
#include "master/stationlog.h"

namespace master {

// The lowest and highest address the station gives; 250 stays the address request's.
inline constexpr int LowestGivenAddress = 1;
inline constexpr int HighestGivenAddress = 249;

// Who addresses the modules, and from which address on.
struct AssignSettings {
    int start = LowestGivenAddress;
    QString station;
    QString operatorName;
};

// How addressing one module went: the facts, for the program to word.
enum class AssignFault {
    None,
    Collision,      // more than one module answered: garbled or doubled replies
    Refused,        // the module answered the change with an exception
    NotTaken,       // the module still answers at its old address
    ReadBackFailed, // nothing good came back at the new address
    NoAddressLeft,  // every address from the start on is given
    LineLost,       // the port failed or the device went away
    Aborted,        // asked to stop
    LogFailed,      // the station log could not be written (the module has its address)
};

struct AssignStep {
    AssignFault fault = AssignFault::None;
    int found = 0; // the address the module answered the address request from (0: none)
    int given = 0; // the address sent to it (0: none was)
    // The readings at the new address, in tenths of ug/m3, once it answered there.
    std::uint16_t pm25Tenths = 0;
    std::uint16_t pm10Tenths = 0;
    // The exchange that showed the fault (the garbled answer, the refusal, the failed read-back).
    Transaction evidence;
    bool confirmed = false; // the module echoed the change
    QString problem;        // LineLost: the port's reason; LogFailed: why the log was not written
};

// Gives fresh modules their addresses, one at a time, each alone on the line: finds it with the
// address request, makes sure no second module answers with it, changes its address to the next
// one not yet given, reads it back there and writes an `assign` line to the station log. The
// addresses given, in this run and before, come from the log.
class Assigner {
public:
    Assigner(Session& session, StationLog& log, const AssignSettings& settings);

    // Reads the addresses given so far from the log and opens it for the new lines.
    std::optional<QString> prepare();
    const std::set<int>& given() const { return m_given; }
    // The address the next module gets; none when every one from the start on is given.
    std::optional<int> nextAddress() const;

    // Waits for a module to answer the address request and addresses it.
    AssignStep assignNext();
    // Waits until the module just addressed is taken off the line: the address request goes
    // unanswered twice in a row. False when stopped or the line was lost.
    bool waitForRemoval();

private:
    // A module found, or the step that ends the search (a collision, a lost line, a stop).
    struct Search {
        int found = 0;
        AssignStep ended;
    };
    Search findModule();
    std::optional<AssignStep> secondVoice(int found);
    AssignStep change(int found, int wanted);
    AssignStep logged(AssignStep step);
    Transaction askAddress();
    Transaction readAt(int address);
    bool pause(std::chrono::milliseconds time);

    Session& m_session;
    StationLog& m_log;
    AssignSettings m_settings;
    std::set<int> m_given;
};

// The address named in a whole answer to the address request, when it is one a module can have and
// is the reply's own sender.
std::optional<int> NamedAddress(const Transaction& answer);

} // namespace master
