/*
 * Turns the results of requests into text for the two standard streams and into exit statuses.
 * DescribeFailure() picks wording, hint and status for a transaction, FailureLine() adds the tries
 * and the context, and ReportFailure() prints the line. The first failure of standard output is
 * kept in one string for the whole process: WriteOut() refuses to go on once it is set, and
 * FinishOutput() turns it into an error line and a status. GuardStandardStreams() has to run
 * before a descriptor is opened, and FinishOutput() after the last WriteOut().
 */
#include "cli/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "cli/commandline.h"
#include "cli/exitcode.h"
#include "cli/statusline.h"
#include "protocol/hextext.h"

namespace cli {

namespace {

QString& OutputError() {
    static QString error;
    return error;
}

bool Write(std::FILE* stream, const QString& text) {
    ClearStatusLine();
    const QByteArray bytes = text.toUtf8();
    // Without the flush the text could sit in the buffer, and a full disk would show only at a
    // later write or at exit.
    return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
               static_cast<std::size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}

void NoteOutputFailure(int error) {
    // The first failure is kept as the cause; later ones must not overwrite it.
    if (OutputError().isEmpty()) {
        OutputError() = QString::fromLocal8Bit(std::strerror(error));
    }
}

QString Hex(const QByteArray& bytes) {
    return protocol::ReceiveText(bytes).trimmed();
}

// What to do about an exception reply: each code has its own cause.
QString ExceptionHint(std::uint8_t code) {
    switch (code) {
    case 0x01:
        return QStringLiteral("the module does not support this function");
    case 0x02:
        return QStringLiteral("the module has no such register");
    case 0x03:
        return QStringLiteral("the module refuses the value sent");
    case 0x04:
        return QStringLiteral("the module reports a failure of its own: power it off and on, and replace it "
                              "if that does not help");
    case 0x05:
    case 0x06:
        return QStringLiteral("the module is busy: try again in a moment");
    // Codes 08, 0A and 0B come here too, although ExceptionMeaning() has words for them.
    default:
        return QStringLiteral("see the module's manual for what this code means");
    }
}

QString Milliseconds(std::chrono::microseconds time) {
    // Rounded to whole milliseconds: 250000 us gives "250", 1600 us gives "2" and 400 us gives
    // "0".
    return QString::number(std::chrono::duration<double, std::milli>(time).count(), 'f', 0);
}

} // namespace

QString Context(const master::Session& session, std::uint8_t address) {
    return QStringLiteral("port %1, %2 baud, address %3")
        .arg(session.target().label())
        .arg(session.baud())
        .arg(address);
}

QString Context(const master::Session& session) {
    return Context(session, session.options().address);
}

bool WriteOut(const QString& text) {
    // Nothing more is tried after a failure: a later write that worked would leave a gap in the
    // output.
    if (!OutputError().isEmpty()) {
        return false;
    }
    if (!Write(stdout, text)) {
        NoteOutputFailure(errno);
        return false;
    }
    return true;
}

void GuardStandardStreams() {
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            const int null = ::open("/dev/null", O_WRONLY);
            // open() takes the lowest free descriptor. With 0 open and 1 closed it returns 1
            // itself, and closing it would undo the work. With 0 closed as well it returns 0,
            // which is copied to 1 and then closed.
            if (null >= 0 && null != stream) {
                ::dup2(null, stream);
                ::close(null);
            }
            // Writes to /dev/null succeed, so the loss of standard output has to be noted here or
            // FinishOutput() would report success.
            if (stream == STDOUT_FILENO) {
                NoteOutputFailure(EBADF);
            }
        }
    }
}

QString OutputFailure() {
    return OutputError();
}

int FinishOutput(int status) {
    if (OutputError().isEmpty() && std::fflush(stdout) != 0) {
        NoteOutputFailure(errno);
    }
    if (OutputError().isEmpty()) {
        return status;
    }
    WriteError(QStringLiteral("vt28c71: cannot write to standard output: %1; check where it goes (a full "
                              "disk, a closed descriptor) and run it again\n")
                   .arg(OutputError()));
    // A command that failed keeps its own status: the lost output is the lesser news.
    return status == ExitDone ? ExitUsage : status;
}

void WriteError(const QString& text) {
    // The result is dropped, as there is no further stream to report it on.
    Write(stderr, text);
}

void PrintError(const QString& what, const QString& context, const QString& hint) {
    WriteError(ErrorLine(what, context, hint));
}

QString ExceptionMeaning(std::uint8_t code) {
    switch (code) {
    case 0x01:
        return QStringLiteral("illegal function");
    case 0x02:
        return QStringLiteral("illegal data address");
    case 0x03:
        return QStringLiteral("illegal data value");
    case 0x04:
        return QStringLiteral("server device failure");
    case 0x05:
        return QStringLiteral("acknowledge");
    case 0x06:
        return QStringLiteral("server device busy");
    case 0x08:
        return QStringLiteral("memory parity error");
    case 0x0A:
        return QStringLiteral("gateway path unavailable");
    case 0x0B:
        return QStringLiteral("gateway target device failed to respond");
    default:
        return QStringLiteral("an unknown exception code");
    }
}

Failure DescribeFailure(const Transaction& transaction, std::chrono::microseconds timeout) {
    // The ending is checked before the result, so a failed port or a stopped run gets its own line
    // whatever bytes had come.
    if (transaction.ending == Ending::LineFailure) {
        const QString why =
            transaction.deviceLost
                ? QStringLiteral("the device went away (adapter unplugged or the line hung up)")
                : transaction.failure;
        return {QStringLiteral("the port failed: %1").arg(why),
                QStringLiteral("check the adapter's cable and plug, then try again"), ExitPort};
    }
    if (transaction.ending == Ending::Aborted) {
        return {QStringLiteral("stopped before the reply came"), QStringLiteral("run it again"),
                ExitBadReply};
    }
    const QString bytes = Hex(transaction.exchange.reply);
    // There is no default, so a compiler can warn when a new Result has no case here instead of
    // letting it pass as "no failure".
    switch (transaction.result()) {
    case record::Result::Ok:
        break;
    case record::Result::Exception: {
        const std::uint8_t code = transaction.exchange.exceptionCode;
        return {QStringLiteral("the module answered with exception %1 (%2)")
                    .arg(protocol::FormatHex(code), ExceptionMeaning(code)),
                ExceptionHint(code), ExitException};
    }
    // The first byte of the request is the address it goes to. For ReadAddressStation the user's
    // address plays no part, so that hint leaves out -a.
    case record::Result::NoReply:
        return {QStringLiteral("no reply within %1 ms").arg(Milliseconds(timeout)),
                transaction.request[0] == protocol::ReadAddressStation
                    ? QStringLiteral(
                          "check the baud rate (-b) and the A/B wiring; only a VT28C71-DS answers there")
                    : QStringLiteral("check the address (-a), the baud rate (-b) and the A/B wiring"),
                ExitBadReply};
    // The count and the hex text both come from the frame, not from the whole reply, so the two
    // agree.
    case record::Result::Short:
        return {QStringLiteral("an incomplete reply (%1 of %2 bytes: %3)")
                    .arg(transaction.frame.size())
                    .arg(protocol::ExpectedReplyLength(transaction.request))
                    .arg(Hex(transaction.frame)),
                QStringLiteral("check the wiring and the baud rate, or allow more time with --timeout"),
                ExitBadReply};
    case record::Result::CrcError:
        return {QStringLiteral("a reply with a bad CRC (%1)").arg(bytes),
                QStringLiteral("check the wiring, the bus termination and the baud rate"), ExitBadReply};
    case record::Result::WrongAddress:
        return {
            QStringLiteral("a reply from address %1 instead (%2)").arg(transaction.reply.address).arg(bytes),
            QStringLiteral("another module may answer too: give each module its own address"), ExitBadReply};
    case record::Result::WrongFunction:
        return {QStringLiteral("a reply to another function (%1)").arg(bytes),
                QStringLiteral("another master may be on the line, or the device is no VT28C71-DS"),
                ExitBadReply};
    case record::Result::Noise:
        return {QStringLiteral("bytes that are no good reply (%1)").arg(bytes),
                QStringLiteral("check the baud rate (-b), the wiring and the bus termination"), ExitBadReply};    // The record's own results; the master's transactions end in none of them.
    case record::Result::WrongEcho:
        return {QStringLiteral("the adapter's echo of the request came back changed (%1)").arg(bytes),
                QStringLiteral("check the adapter and its wiring; a line without echo needs --echo off"),
                ExitBadReply};
    case record::Result::LateReply:
    case record::Result::LineLost:
    case record::Result::LineBack:
        return {record::ResultName(transaction.result()), QString(), ExitBadReply};
    }
    // Reached for Ok, with ExitDone as the status.
    return {QStringLiteral("no failure"), QString(), ExitDone};
}

std::optional<Failure> AddressAnswerProblem(const Transaction& answer) {
    // The answer must be a good one that holds at least one register, as at(0) needs an element.
    const int named = answer.reply.registers.at(0);
    const QString bytes = protocol::ReceiveText(answer.exchange.reply).trimmed();
    // The range is checked first because a register can hold far more than an address. In a reply
    // from 7, a named 300 is reported as impossible, a named 9 as a mismatch, and a named 7 gives
    // nullopt.
    if (named < LowestAddress || named > HighestAddress) {
        return Failure{QStringLiteral("the module answered with the address %1, which no module can have "
                                      "(1 to 250): %2")
                           .arg(named)
                           .arg(bytes),
                       QStringLiteral("the device may be no VT28C71-DS, or faulty"), ExitBadReply};
    }
    if (named != answer.reply.address) {
        return Failure{QStringLiteral("the reply came from address %1 but names the address %2 (%3)")
                           .arg(answer.reply.address)
                           .arg(named)
                           .arg(bytes),
                       QStringLiteral("another device may answer the address request too: keep one module "
                                      "alone on the line"),
                       ExitBadReply};
    }
    return std::nullopt;
}

int ReportFailure(const Transaction& transaction, const QString& context, std::chrono::microseconds timeout) {
    QString line;
    const int status = FailureLine(transaction, context, timeout, line);
    WriteError(line);
    return status;
}

int FailureLine(const Transaction& transaction, const QString& context, std::chrono::microseconds timeout,
                QString& line) {
    Failure failure = DescribeFailure(transaction, timeout);
    // A single try goes unmentioned; attempt 3 with a timeout of 200000 us reads "no reply within
    // 200 ms, after 3 tries".
    if (transaction.attempt > 1) {
        failure.what += QStringLiteral(", after %1 tries").arg(transaction.attempt);
    }
    // Appended, so lines already collected by the caller stay.
    line += ErrorLine(failure.what, context, failure.hint);
    return failure.exitCode;
}

QString ErrorLine(const QString& what, const QString& context, const QString& hint) {
    // One arg() call fills all three places at once. In chained calls a "%2" inside the first text
    // would be taken for a place to fill.
    return QStringLiteral("vt28c71: %1 (%2); %3\n").arg(what, context, hint);
}

QString ReadingsText(std::uint16_t pm25Tenths, std::uint16_t pm10Tenths) {
    // Dividing by 10.0 keeps the tenths that integer division would lose: 123 gives "12.3", 50
    // gives "5.0" and the largest value, 65535, gives "6553.5".
    return QStringLiteral("PM2.5 %1 ug/m3  PM10 %2 ug/m3")
        .arg(QString::number(pm25Tenths / 10.0, 'f', 1), QString::number(pm10Tenths / 10.0, 'f', 1));
}

} // namespace cli
