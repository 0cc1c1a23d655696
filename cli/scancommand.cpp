// The search for modules: every address at every baud rate, with a short wait each.

#include <QRegularExpression>
#include <QSet>

#include "cli/commands.h"
#include "cli/dataoutput.h"
#include "cli/exitcode.h"
#include "cli/openproblem.h"
#include "cli/report.h"
#include "cli/statusline.h"
#include "protocol/hextext.h"
#include "protocol/linetiming.h"
#include "protocol/requestframe.h"

namespace cli {

namespace {

constexpr int BarWidth = 24;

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
        return QStringLiteral("an answer with a bad CRC (%1): two modules may share address %2, or check the "
                              "wiring, the termination and the baud rate")
            .arg(protocol::ReceiveText(answer.exchange.reply).trimmed())
            .arg(answer.request[0]);
    case record::Result::WrongAddress:
        return QStringLiteral("an answer from address %1 (%2)")
            .arg(answer.reply.address)
            .arg(protocol::ReceiveText(answer.exchange.reply).trimmed());
    default:
        return {};
    }
}

QString RateList(const QList<int>& bauds) {
    QStringList rates;
    for (const int baud : bauds) {
        rates.append(QString::number(baud));
    }
    return rates.join(u',');
}

// A word as a shell reads it back: quoted unless it is plain.
QString ShellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (plain.match(word).hasMatch()) {
        return word;
    }
    return u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// The scan's command line for the addresses from..to at the rates, with the options that shape it.
QString ScanLine(const Invocation& invocation, int from, const QList<int>& bauds) {
    QString line = QStringLiteral("vt28c71 scan -p %1").arg(ShellWord(invocation.line.port));
    if (invocation.line.timeout) {
        line += QStringLiteral(" --timeout %1").arg(invocation.line.timeout->count());
    }
    if (invocation.line.retries > 0) {
        line += QStringLiteral(" --retries %1").arg(invocation.line.retries);
    }
    if (invocation.first) {
        line += QStringLiteral(" --first");
    }
    if (invocation.format != OutputFormat::Text) {
        line += invocation.format == OutputFormat::Csv ? QStringLiteral(" --format csv")
                                                       : QStringLiteral(" --format json");
    }
    return line +
           QStringLiteral(" --from %1 --to %2 --bauds %3").arg(from).arg(invocation.to).arg(RateList(bauds));
}

// The command lines that try exactly what a scan stopped before address at baud did not: the rest
// of this rate, then every address at the rates after it.
QStringList ResumeLines(const Invocation& invocation, int address, int baud) {
    const QList<int> later = invocation.bauds.mid(invocation.bauds.indexOf(baud) + 1);
    if (address == invocation.from) {
        return {ScanLine(invocation, address, QList<int>{baud} + later)};
    }
    QStringList lines{ScanLine(invocation, address, {baud})};
    if (!later.isEmpty()) {
        lines.append(ScanLine(invocation, invocation.from, later));
    }
    return lines;
}

class Progress {
public:
    Progress(qint64 total, bool shown) : m_total(total), m_shown(shown), m_started(Clock::now()) {}

    void step(int baud, int address, qint64 done) {
        if (!m_shown || !m_line.enabled()) {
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

private:
    StatusLine m_line;
    qint64 m_total;
    bool m_shown;
    Clock::time_point m_started;
};

// Bytes after a whole answer, in the silence that follows it: a second module at the same address.
bool SecondAnswer(Session& session, const Transaction& answer) {
    if (answer.exchange.reply.size() > answer.frame.size()) {
        return true;
    }
    session.master().waitUntil(Clock::now() + protocol::FrameSilence(session.baud(), record::CharacterBits(session.master().line())));
    return !session.master().takeWaiting().isEmpty();
}

// One scan: its progress, the modules found, and how it ended.
class Scan {
public:
    Scan(const Invocation& invocation, Session& session)
        : m_invocation(invocation), m_session(session),
          m_progress(static_cast<qint64>(invocation.to - invocation.from + 1) * invocation.bauds.size(),
                     !invocation.quiet) {}

    int run();

private:
    enum class Step { Next, Stop, Done };
    Step tryAddress(int baud, int address);
    void print(const Transaction& answer, int address, int baud, const QString& text);
    int stopped(int address, int baud);

    const Invocation& m_invocation;
    Session& m_session;
    Progress m_progress;
    QSet<int> m_found; // at the rate under way
    int m_modules = 0;
    qint64 m_done = 0;
    int m_status = ExitDone;
};

int Scan::run() {
    if (m_invocation.format == OutputFormat::Csv) {
        WriteOut(CsvColumns());
    }
    for (const int baud : m_invocation.bauds) {
        if (const std::optional<master::OpenError> error = m_session.open(baud)) {
            return ReportOpenError(m_session, *error);
        }
        m_found.clear();
        for (int address = m_invocation.from; address <= m_invocation.to; ++address, ++m_done) {
            m_progress.step(baud, address, m_done);
            const Step step = tryAddress(baud, address);
            if (step == Step::Stop) {
                return m_status;
            }
            if (step == Step::Done || !OutputFailure().isEmpty()) {
                return ExitDone; // --first found one; or nobody reads what the scan finds
            }
        }
    }
    if (m_modules > 0) {
        return ExitDone;
    }
    PrintError(
        QStringLiteral("no module found at addresses %1 to %2").arg(m_invocation.from).arg(m_invocation.to),
        QStringLiteral("port %1, %2 baud").arg(m_session.target().label(), RateList(m_invocation.bauds)),
        QStringLiteral("check the A/B wiring, the module's power and the bus termination"));
    return ExitBadReply;
}

Scan::Step Scan::tryAddress(int baud, int address) {
    // The module takes any read at 250 for its address request and answers that. It is for one
    // module alone on the line: where modules were found already, every one of them would answer.
    const bool addressRequest = address == protocol::ReadAddressStation;
    if (addressRequest && !m_found.isEmpty()) {
        return Step::Next;
    }
    const protocol::RequestFrame request =
        addressRequest ? protocol::ReadAddressFrame()
                       : protocol::MeasurementPollFrame(static_cast<std::uint8_t>(address),
                                                        protocol::FunctionReadHolding, 0, 2);
    const auto timeout = m_session.scanTimeout(protocol::ExpectedReplyLength(request));
    Transaction answer = m_session.master().transact(request, timeout);
    if (answer.ending == Ending::Aborted) {
        m_status = stopped(address, baud);
        return Step::Stop;
    }
    if (answer.ending == Ending::LineFailure) {
        m_status = ReportFailure(answer, Context(m_session, static_cast<std::uint8_t>(address)), timeout);
        return Step::Stop;
    }
    int at = address;
    if (addressRequest && answer.ok()) {
        if (AddressAnswerProblem(answer)) {
            return Step::Next; // no module's answer: another device at 250, or garbage
        }
        at = answer.reply.registers.at(0);
        if (m_found.contains(at)) {
            return Step::Next;
        }
        if (at == address) {
            print(answer, at, baud, QStringLiteral("answers the address request"));
            return Step::Next;
        }
        // A module outside the addresses tried: read it where it is.
        const protocol::RequestFrame read = protocol::MeasurementPollFrame(
            static_cast<std::uint8_t>(at), protocol::FunctionReadHolding, 0, 2);
        answer =
            m_session.master().transact(read, m_session.scanTimeout(protocol::ExpectedReplyLength(read)));
    }
    QString text = AnswerText(answer);
    if (text.isEmpty()) {
        return Step::Next;
    }
    if (answer.answered() && SecondAnswer(m_session, answer)) {
        text += QStringLiteral("; two modules answered: they share address %1").arg(at);
    }
    print(answer, at, baud, text);
    return answer.answered() && m_invocation.first ? Step::Done : Step::Next;
}

void Scan::print(const Transaction& answer, int address, int baud, const QString& text) {
    switch (m_invocation.format) {
    case OutputFormat::Text:
        WriteOut(QStringLiteral("address %1 at %2 baud: %3\n").arg(address).arg(baud).arg(text));
        break;
    case OutputFormat::Csv:
        WriteOut(CsvLine(RowOf(answer, address, baud)));
        break;
    case OutputFormat::Json:
        WriteOut(JsonLine(RowOf(answer, address, baud)));
        break;
    }
    if (answer.answered()) {
        m_found.insert(address);
        ++m_modules;
    }
}

// Stopped by a signal before address at baud: where it got to, and how to try the rest.
int Scan::stopped(int address, int baud) {
    QString text =
        QStringLiteral("vt28c71: the scan stopped before address %1 at %2 baud, %3 found (port %4); "
                       "what it did not try:\n")
            .arg(address)
            .arg(baud)
            .arg(m_modules == 1 ? QStringLiteral("1 module") : QStringLiteral("%1 modules").arg(m_modules))
            .arg(m_session.target().label());
    for (const QString& line : ResumeLines(m_invocation, address, baud)) {
        text += QStringLiteral("  %1\n").arg(line);
    }
    WriteError(text);
    return m_modules > 0 ? ExitDone : ExitBadReply;
}

} // namespace

int RunScan(const Invocation& invocation, Session& session) {
    return Scan(invocation, session).run();
}

} // namespace cli
