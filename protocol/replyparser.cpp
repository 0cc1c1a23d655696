#include "protocol/replyparser.h"

#include <algorithm>

#include "protocol/rtuframe.h"

namespace protocol {

namespace {

bool AnyAddressAnswers(const RequestFrame& request) {
    return request[0] == ReadAddressStation && request[1] == FunctionReadHolding;
}

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

int RequestedCount(const RequestFrame& request) {
    return request[4] << 8 | request[5];
}

// The first length bytes end in their CRC.
bool CrcMatches(std::span<const std::uint8_t> bytes, int length) {
    return length >= 0 && static_cast<std::size_t>(length) <= bytes.size() &&
           HasValidCrc(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), length));
}

} // namespace

int ExpectedReplyLength(const RequestFrame& request) {
    switch (request[1]) {
    case FunctionReadHolding:
    case FunctionReadInput:
        return MeasurementReplyLength(RequestedCount(request));
    case FunctionWriteSingle:
        return 8;
    default:
        return 0;
    }
}

Reply ParseReply(const RequestFrame& request, std::span<const std::uint8_t> bytes) {
    Reply reply;
    const int n = static_cast<int>(bytes.size());
    if (n == 0)
        return reply;
    reply.address = bytes[0];
    if (n < 2)
        return reply;

    const std::uint8_t function = bytes[1];
    const bool exception = function == (request[1] | ExceptionFlag);
    int frameLength = 0;
    if (exception) {
        frameLength = ExceptionReplyLength;
    } else if (function == request[1]) {
        frameLength = ExpectedReplyLength(request);
    } else {
        // Another function: a frame only if everything that came ends in a right CRC.
        if (n >= 4 && CrcMatches(bytes, n)) {
            reply.verdict = ReplyVerdict::WrongFunction;
            reply.length = n;
        } else {
            reply.verdict = ReplyVerdict::NotAReply;
        }
        return reply;
    }
    if (frameLength == 0) {
        reply.verdict = ReplyVerdict::NotAReply;
        return reply;
    }
    if (!exception && function != FunctionWriteSingle && n >= 3 && bytes[2] != 2 * RequestedCount(request)) {
        // A byte count that does not fit the request: a whole frame of another size is still no
        // reply to it; until that many bytes are there it is the start of one.
        const int stated = 5 + bytes[2];
        if (n >= stated && n < frameLength && !CrcMatches(bytes, stated))
            return reply; // Short: maybe a corrupted count, the rest may still come
        if (n >= stated && CrcMatches(bytes, stated)) {
            reply.verdict = ReplyVerdict::NotAReply;
            return reply;
        }
    }
    if (n < frameLength)
        return reply; // Short
    reply.length = frameLength;
    if (!CrcMatches(bytes, frameLength)) {
        reply.verdict = ReplyVerdict::CrcError;
        return reply;
    }
    if (bytes[0] != request[0] && !AnyAddressAnswers(request)) {
        reply.verdict = ReplyVerdict::WrongAddress;
        return reply;
    }
    if (exception) {
        reply.verdict = ReplyVerdict::Exception;
        reply.exceptionCode = bytes[2];
        return reply;
    }
    if (function == FunctionWriteSingle) {
        // The standard reply echoes register and value.
        if (!std::equal(bytes.begin() + 2, bytes.begin() + 6, request.begin() + 2)) {
            reply.verdict = ReplyVerdict::NotAReply;
            reply.length = 0;
            return reply;
        }
        reply.registers.push_back(Word(bytes, 4));
    } else {
        const int count = RequestedCount(request);
        if (bytes[2] != 2 * count) {
            reply.verdict = ReplyVerdict::NotAReply;
            reply.length = 0;
            return reply;
        }
        reply.registers.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            reply.registers.push_back(Word(bytes, static_cast<std::size_t>(3 + 2 * i)));
    }
    reply.verdict = ReplyVerdict::Complete;
    return reply;
}

} // namespace protocol
