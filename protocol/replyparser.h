#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/requestframe.h"

namespace protocol {

// The length of an exception reply: address, function | 0x80, code, CRC.
inline constexpr int ExceptionReplyLength = 5;

// What the bytes that came back after a request are, judged as a Modbus RTU master judges them.
enum class ReplyVerdict {
    Complete,      // a whole reply to the request, CRC right
    Exception,     // a whole exception reply (function | 0x80), CRC right
    Short,         // the start of a reply, not all of it yet (also: no bytes at all)
    CrcError,      // as many bytes as the reply takes, CRC wrong
    WrongAddress,  // a whole frame, CRC right, from another address than the one asked
    WrongFunction, // a whole frame, CRC right, with another function than the one asked
    NotAReply,     // bytes that are no reply to this request (noise, a byte count that does not fit)
};

struct Reply {
    ReplyVerdict verdict = ReplyVerdict::Short;
    std::uint8_t address = 0;       // byte 0 of what came back (0 when nothing did)
    std::uint8_t exceptionCode = 0; // Exception: the code (01 illegal function, 02 address, 03 value, ...)
    // Complete: function 03/04, the register values read (high byte first on the wire); function 06,
    // the one value written back.
    std::vector<std::uint16_t> registers;
    // Complete, Exception, CrcError, WrongAddress, WrongFunction: how many of the bytes the frame
    // takes (bytes after it are not part of it); Short and NotAReply: 0.
    int length = 0;
};

// The length of the whole reply to request: 5 + 2 x count for function 03 and 04, 8 for the echo of
// function 06, 0 for a function this master does not send.
int ExpectedReplyLength(const RequestFrame& request);

// Judges bytes (from the first byte received after request went out) as the reply to request.
// Address: the request's own, except for the address request (function 03 at ReadAddressStation),
// which the module answers from whatever address it has.
Reply ParseReply(const RequestFrame& request, std::span<const std::uint8_t> bytes);

} // namespace protocol
