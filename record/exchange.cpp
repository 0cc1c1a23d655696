/*
 * Judges the bytes that came back for a request, and turns results and flags into their record
 * names and back. Judge rebuilds the request as a fixed-size frame, lets ParseReply compare the
 * bytes with it and maps the verdict to a Result, searching past leading noise if need be. Nothing
 * is kept between calls, so the same growing buffer can be judged again after each arrival. The
 * writing and reading of names share their tables, which are indexed by enum value or bit
 * position.
 */
#include "record/exchange.h"

#include <array>
#include <cmath>
#include <span>

#include "protocol/hextext.h"
#include "protocol/linetiming.h"
#include "protocol/replyparser.h"

namespace record {

namespace {

// Entry i names the bit 1 << i, so the order must follow Flag. A changed name would no longer be
// recognised in records that hold the old one.
constexpr std::array<const char*, FlagCount> FlagNameTable{"pm25>pm10", "range", "frozen", "warm-up",
                                                           "interval"};

// A view into the array, not a copy: bytes must outlive it and stay unmodified, and from must not
// exceed its size.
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

// Requiring a start of 0 and at least two registers is what lets Judge take registers[0] and
// registers[1] without checking the size. Start and count are high byte first: 00 00 00 02 reads
// as start 0, count 2.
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
    // An address request without an ok reply stays under the address it was sent to.
    return std::uint8_t(request[0]);
}

const char* ResultNameStem(Result result) {
    // In the order of Result, one name for each value. An entry left out would leave a null
    // pointer at the end, which the callers turn into a string unchecked.
    static constexpr std::array<const char*, ResultCount> Names{
        "ok",    "no-reply",   "crc-error", "exception-", "short",    "wrong-address", "wrong-function",
        "noise", "late-reply", "line-lost", "line-back", "wrong-echo"};
    return Names[static_cast<std::size_t>(result)];
}

QString ResultName(Result result, std::uint8_t exceptionCode) {
    QString name = QLatin1String(ResultNameStem(result));
    if (result == Result::Exception)
        name += protocol::FormatHex(exceptionCode);
    return name;
}

// Expects exactly one bit; a combination or 0 matches no entry and gives an empty string.
const char* FlagName(Flag flag) {
    for (int i = 0; i < FlagCount; ++i) {
        if (flag == (1 << i))
            return FlagNameTable[static_cast<std::size_t>(i)];
    }
    return "";
}

// Flags of 10 (bits 1 and 3) give "range;warm-up"; 0 gives an empty string.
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

std::optional<NamedResult> ParseResultName(std::string_view name) {
    for (int i = 0; i < ResultCount; ++i) {
        const auto result = static_cast<Result>(i);
        const std::string_view stem = ResultNameStem(result);
        if (result != Result::Exception) {
            if (name == stem)
                return NamedResult{result};
            continue;
        }
        // "exception-" and two hex digits.
        if (name.size() != stem.size() + 2 || name.substr(0, stem.size()) != stem)
            continue;
        const auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        const int high = digit(name[stem.size()]);
        const int low = digit(name[stem.size() + 1]);
        // The stem already matched, so a bad digit settles it: no later name could fit.
        if (high < 0 || low < 0)
            return std::nullopt;
        // "exception-0B" has the digits 0 and 11, so the code is 11. Lower-case digits are read
        // too.
        return NamedResult{result, std::uint8_t(high * 16 + low)};
    }
    return std::nullopt;
}

// The order of the names doesn't matter and a repeated one sets the same bit again:
// "warm-up;frozen" gives 8 | 4 = 12.
std::uint8_t ParseFlagNames(std::string_view names) {
    std::uint8_t flags = 0;
    while (!names.empty()) {
        const std::size_t end = names.find(';');
        const std::string_view name = names.substr(0, end);
        for (int i = 0; i < FlagCount; ++i) {
            if (name == FlagNameTable[static_cast<std::size_t>(i)])
                flags |= std::uint8_t(1 << i);
        }
        if (end == std::string_view::npos)
            break;
        names.remove_prefix(end + 1);
    }
    return flags;
}

Judgement Judge(const QByteArray& request, const QByteArray& received, bool final) {
    Judgement judgement;
    // Until a frame is recognised all the bytes count as used; the paths that find one narrow this
    // to its end.
    judgement.used = static_cast<int>(received.size());
    if (received.isEmpty())
        return judgement; // NoReply
    const auto frame = Frame(request);
    // A request that isn't exactly one frame long gives nothing to compare a reply with. complete
    // stays false, so the exchange goes on collecting.
    if (!frame) {
        judgement.result = Result::Noise;
        return judgement;
    }

    const protocol::Reply reply = protocol::ParseReply(*frame, Bytes(received));
    switch (reply.verdict) {
    case protocol::ReplyVerdict::Complete:
        judgement.result = Result::Ok;
        // An ok reply to any other read leaves both readings unset, which also keeps it out of the
        // range and frozen checks.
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
        // Returns with complete still false, so the tracker waits for the rest until the deadline.
        // The result is Short even while final is false; bytesSent relies on that to recognise a
        // reply still arriving.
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
                // The result stays Noise and neither readings nor exception code are taken over,
                // but the exchange can end here. Three bytes of noise before a 9-byte reply give
                // used = 12.
                judgement.complete = true;
                judgement.used = static_cast<int>(at) + later.length;
                return judgement;
            }
        }
        // Garbage exactly as long as the reply from the address asked: the reply, garbled.
        if (final && received.size() == protocol::ExpectedReplyLength(*frame) &&
            std::uint8_t(received[0]) == (*frame)[0]) {
            // Only at the close, since until then more bytes could still bring a whole reply
            // behind the garbage.
            judgement.result = Result::CrcError;
        }
        return judgement;
    }
    }
    // Whole frames end up here, even those with a wrong CRC, address or function. used may be less
    // than what was received: a 9-byte reply among 12 bytes leaves 3, which the tracker passes on
    // to the next exchange.
    judgement.complete = true;
    judgement.used = reply.length;
    return judgement;
}

double CharacterBits(const serial::LineSettings& settings) {
    return protocol::CharacterBits(settings.dataBits, settings.parity != 'N', settings.stopBits);
}

std::chrono::microseconds CharacterTime(const serial::LineSettings& settings) {
    return protocol::CharacterTime(settings.baudRate, CharacterBits(settings));
}

std::chrono::microseconds WireTime(const QByteArray& request, const serial::LineSettings& settings) {
    const auto frame = Frame(request);
    // A two-register read counts 8 + 9 = 17 characters. A request still in pieces counts only its
    // own bytes, so the tracker works this out anew as each piece is added.
    const qsizetype characters = request.size() + (frame ? protocol::ExpectedReplyLength(*frame) : 0);
    return CharacterTime(settings) * characters;
}

} // namespace record
