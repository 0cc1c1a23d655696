#include "cli/report.h"

#include <cstdio>

#include "cli/exitcode.h"
#include "protocol/hextext.h"

namespace cli {

namespace {

void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString Hex(const QByteArray& bytes) {
    return protocol::ReceiveText(bytes).trimmed();
}

QString Milliseconds(std::chrono::microseconds time) {
    return QString::number(std::chrono::duration<double, std::milli>(time).count(), 'f', 0);
}

} // namespace

void WriteOut(const QString& text) {
    Write(stdout, text);
}

void WriteError(const QString& text) {
    Write(stderr, text);
}

void PrintError(const QString& what, const QString& context, const QString& hint) {
    WriteError(QStringLiteral("vt28c71: %1 (%2); %3\n").arg(what, context, hint));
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
    if (transaction.ending == Ending::LineFailure) {
        return {QStringLiteral("the port failed: %1").arg(transaction.failure),
                QStringLiteral("check the adapter's cable and plug, then try again"), ExitPort};
    }
    if (transaction.ending == Ending::Aborted) {
        return {QStringLiteral("stopped before the reply came"), QStringLiteral("run it again"),
                ExitBadReply};
    }
    const QString bytes = Hex(transaction.exchange.reply);
    switch (transaction.result()) {
    case record::Result::Ok:
        break;
    case record::Result::Exception: {
        const std::uint8_t code = transaction.exchange.exceptionCode;
        return {QStringLiteral("the module answered with exception %1 (%2)")
                    .arg(protocol::FormatHex(code), ExceptionMeaning(code)),
                code == 0x03 ? QStringLiteral("the module refuses the value sent")
                             : QStringLiteral("the module does not support this request at this address"),
                ExitException};
    }
    case record::Result::NoReply:
        return {QStringLiteral("no reply within %1 ms").arg(Milliseconds(timeout)),
                transaction.request[0] == protocol::ReadAddressStation
                    ? QStringLiteral(
                          "check the baud rate (-b) and the A/B wiring; only a VT28C71-DS answers there")
                    : QStringLiteral("check the address (-a), the baud rate (-b) and the A/B wiring"),
                ExitBadReply};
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
    case record::Result::LateReply:
    case record::Result::LineLost:
    case record::Result::LineBack:
        return {record::ResultName(transaction.result()), QString(), ExitBadReply};
    }
    return {QStringLiteral("no failure"), QString(), ExitDone};
}

int ReportFailure(const Transaction& transaction, const QString& context, std::chrono::microseconds timeout) {
    Failure failure = DescribeFailure(transaction, timeout);
    if (transaction.attempt > 1) {
        failure.what += QStringLiteral(", after %1 tries").arg(transaction.attempt);
    }
    PrintError(failure.what, context, failure.hint);
    return failure.exitCode;
}

QString ReadingsText(std::uint16_t pm25Tenths, std::uint16_t pm10Tenths) {
    return QStringLiteral("PM2.5 %1 ug/m3  PM10 %2 ug/m3")
        .arg(QString::number(pm25Tenths / 10.0, 'f', 1), QString::number(pm10Tenths / 10.0, 'f', 1));
}

} // namespace cli
