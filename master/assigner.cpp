#include "master/assigner.h"

#include "protocol/linetiming.h"
#include "protocol/requestframe.h"
#include "record/exchange.h"

namespace master {

namespace {

// How long a second module may take to show itself after the first one's reply has ended.
constexpr std::chrono::milliseconds SecondVoiceAllowance{50};
// How many reads of the readings look for a second module at the address found.
constexpr int CollisionReads = 3;
// Between address requests while the line is empty or settling.
constexpr std::chrono::milliseconds SearchPause{100};
// Garbled answers in a row that make a collision rather than the noise of a module being plugged in.
constexpr int GarbledInARow = 2;
constexpr int SilentInARow = 2;

AssignStep Ended(AssignFault fault, const Transaction& evidence) {
    AssignStep step;
    step.fault = fault;
    step.evidence = evidence;
    step.problem = evidence.failure;
    return step;
}

bool Silent(const Transaction& transaction) {
    return transaction.ending == Ending::Judged && transaction.result() == record::Result::NoReply;
}

} // namespace

std::optional<int> NamedAddress(const Transaction& answer) {
    if (!answer.ok() || answer.reply.registers.size() != 1) {
        return std::nullopt;
    }
    const int named = answer.reply.registers.front();
    if (named < LowestGivenAddress || named > protocol::ReadAddressStation || named != answer.reply.address) {
        return std::nullopt;
    }
    return named;
}

Assigner::Assigner(Session& session, StationLog& log, const AssignSettings& settings)
    : m_session(session), m_log(log), m_settings(settings) {}

std::optional<QString> Assigner::prepare() {
    QList<StationEvent> events;
    if (const std::optional<QString> problem = m_log.read(events)) {
        return problem;
    }
    m_given = GivenAddresses(events);
    return m_log.open();
}

std::optional<int> Assigner::nextAddress() const {
    for (int address = std::max(m_settings.start, LowestGivenAddress); address <= HighestGivenAddress;
         ++address) {
        if (!m_given.contains(address)) {
            return address;
        }
    }
    return std::nullopt;
}

Transaction Assigner::askAddress() {
    const protocol::RequestFrame request = protocol::ReadAddressFrame();
    return m_session.master().transact(request, m_session.timeout(protocol::MeasurementReplyLength(1)));
}

Transaction Assigner::readAt(int address) {
    const protocol::RequestFrame request = protocol::MeasurementPollFrame(
        static_cast<std::uint8_t>(address), protocol::FunctionReadHolding, 0, 2);
    return m_session.master().transact(request, m_session.timeout(protocol::MeasurementReplyLength(2)));
}

bool Assigner::pause(std::chrono::milliseconds time) {
    return m_session.master().waitUntil(Clock::now() + time);
}

Assigner::Search Assigner::findModule() {
    int garbled = 0;
    for (;;) {
        const Transaction answer = askAddress();
        if (answer.ending == Ending::Aborted) {
            return {0, Ended(AssignFault::Aborted, answer)};
        }
        if (answer.ending == Ending::LineFailure) {
            return {0, Ended(AssignFault::LineLost, answer)};
        }
        if (const std::optional<int> named = NamedAddress(answer)) {
            return {*named, {}};
        }
        // Nothing, or bytes that make no answer: a module being plugged in may send a little noise,
        // two modules on the line garble every answer.
        garbled = Silent(answer) ? 0 : garbled + 1;
        if (garbled >= GarbledInARow) {
            return {0, Ended(AssignFault::Collision, answer)};
        }
        if (!pause(SearchPause)) {
            return {0, Ended(AssignFault::Aborted, answer)};
        }
    }
}

std::optional<AssignStep> Assigner::secondVoice(int found) {
    // After the one whole answer, nothing more may come within its wire time and an allowance.
    const auto window =
        protocol::WireTime(protocol::MeasurementReplyLength(1), m_session.baud(),
                           record::CharacterBits(m_session.master().line())) + SecondVoiceAllowance;
    Master::Heard heard = m_session.master().listen(window);
    if (heard.deviceLost) {
        return Ended(AssignFault::LineLost, {});
    }
    if (!heard.bytes.isEmpty()) {
        Transaction doubled;
        doubled.exchange.reply = heard.bytes;
        AssignStep step = Ended(AssignFault::Collision, doubled);
        step.found = found;
        return step;
    }
    // Two modules at one address answer the address request with the same bytes; their readings
    // differ, so a read there comes garbled. Two modules in the same air can read alike at one
    // moment, so the readings are asked more than once.
    for (int read = 0; read < CollisionReads; ++read) {
        const Transaction reading = readAt(found);
        if (reading.ending == Ending::Aborted) {
            return Ended(AssignFault::Aborted, reading);
        }
        if (reading.ending == Ending::LineFailure) {
            return Ended(AssignFault::LineLost, reading);
        }
        heard = m_session.master().listen(window);
        if (!reading.answered() || !heard.bytes.isEmpty()) {
            AssignStep step = Ended(AssignFault::Collision, reading);
            step.found = found;
            return step;
        }
    }
    return std::nullopt;
}

AssignStep Assigner::assignNext() {
    const std::optional<int> wanted = nextAddress();
    if (!wanted) {
        return Ended(AssignFault::NoAddressLeft, {});
    }
    const Search search = findModule();
    if (search.found == 0) {
        return search.ended.fault == AssignFault::Collision ? logged(search.ended) : search.ended;
    }
    if (std::optional<AssignStep> collision = secondVoice(search.found)) {
        return collision->fault == AssignFault::Collision ? logged(*collision) : *collision;
    }
    const AssignStep step = change(search.found, *wanted);
    return step.fault == AssignFault::Aborted || step.fault == AssignFault::LineLost ? step : logged(step);
}

AssignStep Assigner::change(int found, int wanted) {
    const protocol::RequestFrame request =
        protocol::ChangeAddressFrame(static_cast<std::uint8_t>(found), static_cast<std::uint8_t>(wanted));
    const Transaction changed =
        m_session.master().transact(request, m_session.timeout(protocol::ExpectedReplyLength(request)));
    AssignStep step;
    step.found = found;
    step.given = wanted;
    step.confirmed = changed.ok();
    if (changed.ending != Ending::Judged) {
        step.fault = changed.ending == Ending::Aborted ? AssignFault::Aborted : AssignFault::LineLost;
        step.evidence = changed;
        step.problem = changed.failure;
        return step;
    }
    if (changed.result() == record::Result::Exception) {
        step.fault = AssignFault::Refused;
        step.evidence = changed;
        return step;
    }
    // A lost or garbled echo says nothing yet: the read at the new address tells.
    const Transaction readBack = readAt(wanted);
    if (readBack.ok()) {
        step.pm25Tenths = readBack.reply.registers.at(0);
        step.pm10Tenths = readBack.reply.registers.at(1);
        return step;
    }
    step.evidence = readBack;
    if (readBack.ending != Ending::Judged) {
        step.fault = readBack.ending == Ending::Aborted ? AssignFault::Aborted : AssignFault::LineLost;
        step.problem = readBack.failure;
        return step;
    }
    const Transaction asked = askAddress();
    step.fault =
        NamedAddress(asked) == found && found != wanted ? AssignFault::NotTaken : AssignFault::ReadBackFailed;
    return step;
}

AssignStep Assigner::logged(AssignStep step) {
    StationEvent event;
    event.time = QDateTime::currentDateTime();
    event.kind = QStringLiteral("assign");
    event.station = m_settings.station;
    event.operatorName = m_settings.operatorName;
    event.port = m_session.target().name();
    if (step.given != 0) {
        event.address = step.given;
    }
    switch (step.fault) {
    case AssignFault::None:
        event.verdict = QStringLiteral("PASS");
        break;
    case AssignFault::Refused:
    case AssignFault::NotTaken:
        event.failed = QStringList{QLatin1String(NotTakenCriterion)};
        break;
    case AssignFault::ReadBackFailed:
        event.failed = QStringList{QStringLiteral("read-back")};
        break;
    case AssignFault::Collision:
        event.failed = QStringList{QStringLiteral("collision")};
        break;
    default:
        break;
    }
    if (event.verdict.isEmpty()) {
        event.verdict = QStringLiteral("FAIL");
    }
    // Given once the module may hold it, whatever the log can do: never given twice in this run.
    if (event.address && !event.failed.contains(QLatin1String(NotTakenCriterion))) {
        m_given.insert(*event.address);
    }
    if (const std::optional<QString> problem = m_log.append(event)) {
        if (step.fault == AssignFault::None) {
            step.fault = AssignFault::LogFailed;
        }
        step.problem = *problem;
    }
    return step;
}

bool Assigner::waitForRemoval() {
    int silent = 0;
    while (silent < SilentInARow) {
        const Transaction answer = askAddress();
        if (answer.ending != Ending::Judged) {
            return false;
        }
        silent = Silent(answer) ? silent + 1 : 0;
        if (silent == 0 && !pause(SearchPause)) {
            return false;
        }
    }
    return true;
}

} // namespace master
