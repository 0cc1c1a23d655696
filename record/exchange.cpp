#include "record/exchange.h"

#include <array>
#include <cmath>
#include <span>

#include "protocol/hextext.h"
#include "protocol/replyparser.h"

namespace record {

namespace {

constexpr std::array<const char*, FlagCount> FlagNameTable{"pm25>pm10", "range", "frozen", "warm-up",
                                                           "interval"};

std::span<const std::uint8_t> Bytes(const QByteArray& bytes, qsizetype from = 0) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()) + from,
            static_cast<std::size_t>(bytes.size() - from)};
}

std::optional<protocol::RequestFrame> Frame(const QByteArray& request) {
    protocol::RequestFrame frame{};
    if (request.size() != static_cast<qsizetype>(frame.size()))
        return std::nullopt;
    std::copy(request.begin(), request.end(), frame.begin());
    return frame;
}

bool ReadsTheReadings(const protocol::RequestFrame& frame) {
    const bool readFunction =
        frame[1] == protocol::FunctionReadHolding || frame[1] == protocol::FunctionReadInput;
    const int start = frame[2] << 8 | frame[3];
    const int count = frame[4] << 8 | frame[5];
    return readFunction && frame[0] != protocol::ReadAddressStation && start == 0 && count >= 2;
}

// Could a reply to frame start at received[at]: its function (or exception function) follows, from the
// address asked (any address for the address request).
bool CouldStartReply(const protocol::RequestFrame& frame, const QByteArray& received, qsizetype at) {
    if (at + 1 >= received.size())
        return false;
    const auto address = std::uint8_t(received[at]);
    const auto function = std::uint8_t(received[at + 1]);
    const bool anyAddress = frame[0] == protocol::ReadAddressStation;
    return (anyAddress || address == frame[0]) &&
           (function == frame[1] || function == (frame[1] | protocol::ExceptionFlag));
}

} // namespace

std::optional<std::uint8_t> Exchange::address() const {
    if (request.isEmpty())
        return addressWithoutBytes;
    // The address request goes to 250, and the module answers from its own address.
    if (std::uint8_t(request[0]) == protocol::ReadAddressStation && result == Result::Ok && !reply.isEmpty())
        return std::uint8_t(reply[0]);
    return std::uint8_t(request[0]);
}

const char* ResultNameStem(Result result) {
    static constexpr std::array<const char*, ResultCount> Names{
        "ok",    "no-reply",   "crc-error", "exception-", "short",    "wrong-address", "wrong-function",
        "noise", "late-reply", "line-lost", "line-back"};
    return Names[static_cast<std::size_t>(result)];
}

QString ResultName(Result result, std::uint8_t exceptionCode) {
    QString name = QLatin1String(ResultNameStem(result));
    if (result == Result::Exception)
        name += protocol::FormatHex(exceptionCode);
    return name;
}

const char* FlagName(Flag flag) {
    for (int i = 0; i < FlagCount; ++i) {
        if (flag == (1 << i))
            return FlagNameTable[static_cast<std::size_t>(i)];
    }
    return "";
}

QString FlagNames(std::uint8_t flags) {
    QString names;
    for (int i = 0; i < FlagCount; ++i) {
        if (flags & (1 << i)) {
            if (!names.isEmpty())
                names += QLatin1Char(';');
            names += QLatin1String(FlagNameTable[static_cast<std::size_t>(i)]);
        }
    }
    return names;
}

Judgement Judge(const QByteArray& request, const QByteArray& received, bool final) {
    Judgement judgement;
    judgement.used = static_cast<int>(received.size());
    if (received.isEmpty())
        return judgement; // NoReply
    const auto frame = Frame(request);
    if (!frame) {
        judgement.result = Result::Noise;
        return judgement;
    }

    const protocol::Reply reply = protocol::ParseReply(*frame, Bytes(received));
    switch (reply.verdict) {
    case protocol::ReplyVerdict::Complete:
        judgement.result = Result::Ok;
        if (ReadsTheReadings(*frame)) {
            judgement.pm25 = reply.registers[0];
            judgement.pm10 = reply.registers[1];
        }
        break;
    case protocol::ReplyVerdict::Exception:
        judgement.result = Result::Exception;
        judgement.exceptionCode = reply.exceptionCode;
        break;
    case protocol::ReplyVerdict::CrcError:
        judgement.result = Result::CrcError;
        break;
    case protocol::ReplyVerdict::WrongAddress:
        judgement.result = Result::WrongAddress;
        break;
    case protocol::ReplyVerdict::WrongFunction:
        judgement.result = Result::WrongFunction;
        break;
    case protocol::ReplyVerdict::Short:
        judgement.result = Result::Short;
        return judgement;
    case protocol::ReplyVerdict::NotAReply: {
        judgement.result = Result::Noise;
        // Noise ahead of the reply: look for the reply further on. Only a whole frame with a right
        // CRC counts, so that noise is not mistaken for the start of one.
        for (qsizetype at = 1; at + 1 < received.size(); ++at) {
            if (!CouldStartReply(*frame, received, at))
                continue;
            const protocol::Reply later = protocol::ParseReply(*frame, Bytes(received, at));
            if (later.verdict == protocol::ReplyVerdict::Complete ||
                later.verdict == protocol::ReplyVerdict::Exception) {
                judgement.complete = true;
                judgement.used = static_cast<int>(at) + later.length;
                return judgement;
            }
        }
        // Garbage exactly as long as the reply from the address asked: the reply, garbled.
        if (final && received.size() == protocol::ExpectedReplyLength(*frame) &&
            std::uint8_t(received[0]) == (*frame)[0]) {
            judgement.result = Result::CrcError;
        }
        return judgement;
    }
    }
    judgement.complete = true;
    judgement.used = reply.length;
    return judgement;
}

std::chrono::microseconds CharacterTime(const serial::LineSettings& settings) {
    const double bits = 1 + settings.dataBits + (settings.parity == 'N' ? 0 : 1) + settings.stopBits;
    return std::chrono::microseconds(std::llround(bits * 1e6 / std::max(settings.baudRate, 1)));
}

std::chrono::microseconds WireTime(const QByteArray& request, const serial::LineSettings& settings) {
    const auto frame = Frame(request);
    const qsizetype characters = request.size() + (frame ? protocol::ExpectedReplyLength(*frame) : 0);
    return CharacterTime(settings) * characters;
}

} // namespace record
