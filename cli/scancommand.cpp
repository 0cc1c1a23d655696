// The search for modules: every address at every baud rate, with a short wait each.

#include <QSet>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "cli/statusline.h"
#include "protocol/hextext.h"
#include "protocol/requestframe.h"
#include "app/stopsignals.h"

namespace cli {

namespace {

constexpr int BarWidth = 24;

QString Found(int address, int baud, const QString& what) {
    return QStringLiteral("address %1 at %2 baud: %3\n").arg(address).arg(baud).arg(what);
}

// What the answer at an address says about a module there; empty when nothing answered.
QString AnswerText(const Transaction& answer) {
    if (answer.ending != Ending::Judged) {
        return {};
    }
    switch (answer.result()) {
    case record::Result::Ok:
        return ReadingsText(answer.reply.registers.at(0), answer.reply.registers.at(1));
    case record::Result::Exception:
        return QStringLiteral("answers with exception %1 (%2)")
            .arg(protocol::FormatHex(answer.exchange.exceptionCode),
                 ExceptionMeaning(answer.exchange.exceptionCode));
    case record::Result::CrcError:
        return QStringLiteral(
                   "an answer with a bad CRC (%1); check the wiring, the termination and the baud rate")
            .arg(protocol::ReceiveText(answer.exchange.reply).trimmed());
    case record::Result::WrongAddress:
        return QStringLiteral("an answer from address %1 (%2)")
            .arg(answer.reply.address)
            .arg(protocol::ReceiveText(answer.exchange.reply).trimmed());
    default:
        return {};
    }
}

// "9600,19200": the rates from this one on, as --bauds takes them.
QString RatesFrom(const QList<int>& bauds, int baud) {
    QStringList rates;
    for (qsizetype i = bauds.indexOf(baud); i >= 0 && i < bauds.size(); ++i) {
        rates.append(QString::number(bauds.at(i)));
    }
    return rates.join(u',');
}

class Progress {
public:
    Progress(qint64 total) : m_total(total), m_started(Clock::now()) {}

    void step(int baud, int address, qint64 done) {
        if (!m_line.enabled()) {
            return;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_started);
        QString text = QStringLiteral("%1 %2 baud, address %3  %4 elapsed")
                           .arg(ProgressBar(static_cast<double>(done) / m_total, BarWidth))
                           .arg(baud)
                           .arg(address)
                           .arg(ClockText(elapsed));
        if (done > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::seconds>((Clock::now() - m_started) *
                                                                               (m_total - done) / done);
            text += QStringLiteral(", about %1 left").arg(ClockText(left));
        }
        m_line.show(text);
    }
    void print(const QString& line) {
        m_line.clear();
        WriteOut(line);
    }
    void clear() { m_line.clear(); }

private:
    StatusLine m_line;
    qint64 m_total;
    Clock::time_point m_started;
};

} // namespace

int RunScan(const Invocation& invocation, Session& session) {
    const int addresses = invocation.to - invocation.from + 1;
    Progress progress(static_cast<qint64>(addresses) * invocation.bauds.size());
    qint64 done = 0;
    int modules = 0;
    // Ctrl+C ends the scan between two addresses, the progress bar taken away, with where it got to.
    app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &app::StopSignals::stop, &session.master(), &Master::abort);
    for (const int baud : invocation.bauds) {
        if (const std::optional<OpenProblem> problem = session.open(baud)) {
            PrintError(QStringLiteral("cannot open the port: ") + problem->what, session.context(),
                       problem->hint);
            return ExitPort;
        }
        QSet<int> found;
        for (int address = invocation.from; address <= invocation.to; ++address, ++done) {
            progress.step(baud, address, done);
            // The module takes any read at 250 for its address request and answers that.
            const bool addressRequest = address == protocol::ReadAddressStation;
            const protocol::RequestFrame request =
                addressRequest ? protocol::ReadAddressFrame()
                               : protocol::MeasurementPollFrame(static_cast<std::uint8_t>(address),
                                                                protocol::FunctionReadHolding, 0, 2);
            const auto timeout = session.scanTimeout(protocol::ExpectedReplyLength(request));
            Transaction answer = session.master().transact(request, timeout);
            if (answer.ending == Ending::Aborted) {
                progress.clear();
                PrintError(QStringLiteral("the scan stopped before address %1 at %2 baud, %3 found")
                               .arg(address)
                               .arg(baud)
                               .arg(modules == 1 ? QStringLiteral("1 module")
                                                 : QStringLiteral("%1 modules").arg(modules)),
                           QStringLiteral("port %1").arg(session.target().label()),
                           QStringLiteral("go on with --from %1 --bauds %2")
                               .arg(address)
                               .arg(RatesFrom(invocation.bauds, baud)));
                return modules > 0 ? ExitDone : ExitBadReply;
            }
            if (answer.ending == Ending::LineFailure) {
                return ReportFailure(answer, session.context(static_cast<std::uint8_t>(address)), timeout);
            }
            int at = address;
            if (addressRequest && answer.ok()) {
                at = answer.reply.registers.at(0);
                if (found.contains(at)) {
                    continue;
                }
                if (at != address) {
                    // A module outside the addresses tried: read it where it is.
                    const protocol::RequestFrame read = protocol::MeasurementPollFrame(
                        static_cast<std::uint8_t>(at), protocol::FunctionReadHolding, 0, 2);
                    answer = session.master().transact(
                        read, session.scanTimeout(protocol::ExpectedReplyLength(read)));
                } else {
                    progress.print(Found(at, baud, QStringLiteral("answers the address request")));
                    found.insert(at);
                    ++modules;
                    continue;
                }
            }
            const QString text = AnswerText(answer);
            if (text.isEmpty()) {
                continue;
            }
            progress.print(Found(at, baud, text));
            if (answer.answered()) {
                found.insert(at);
                ++modules;
                if (invocation.first) {
                    return ExitDone;
                }
            }
        }
    }
    if (modules > 0) {
        return ExitDone;
    }
    PrintError(
        QStringLiteral("no module found at addresses %1 to %2").arg(invocation.from).arg(invocation.to),
        QStringLiteral("port %1, %2 baud")
            .arg(session.target().label(), RatesFrom(invocation.bauds, invocation.bauds.constFirst())),
        QStringLiteral("check the A/B wiring, the module's power and the bus termination"));
    return ExitBadReply;
}

} // namespace cli
