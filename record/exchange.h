#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QString>

#include "serial/settings.h"

// The record: every request on the line and what came back, judged, counted and written down.
namespace record {

using Clock = std::chrono::steady_clock;

// What came back for one request, as the record names it.
enum class Result : std::uint8_t {
    Ok,            // a whole reply, CRC right
    NoReply,       // nothing came back
    CrcError,      // as many bytes as the reply takes, CRC wrong
    Exception,     // an exception reply (the code is in Exchange::exceptionCode)
    Short,         // the start of a reply, the rest never came
    WrongAddress,  // a whole frame from another address
    WrongFunction, // a whole frame with another function
    Noise,         // bytes that are no reply (also bytes that came while no request was open)
    LateReply,     // a whole reply to an earlier request, which stays NoReply (see ExchangeTracker)
    LineLost,      // the device went away: a line of the record, no request, no reply
    LineBack,      // the port opened again after the device went away
    WrongEcho,     // the adapter's echo of the request came back changed: a fault of the line
};
inline constexpr int ResultCount = 12;

// The checks that can fire on one exchange, as bits of Exchange::flags (Checks sets them).
enum Flag : std::uint8_t {
    FlagPm25AbovePm10 = 1 << 0, // "pm25>pm10": PM2.5 can equal PM10, never exceed it
    FlagRange = 1 << 1,         // "range": above the window's ranges, or the 0xFFFF reading
    FlagFrozen = 1 << 2,        // "frozen": both readings unchanged for a minute of answered polls
    FlagWarmUp = 1 << 3,        // "warm-up": shortly after the port opened or the module came back
    FlagInterval = 1 << 4,      // "interval": the request came before the last exchange could end
};
inline constexpr int FlagCount = 5;

// One request and what came back for it.
struct Exchange {
    Clock::time_point sent{}; // the request went out (noise with no request: its first byte came)
    // From sent to the arrival of the last byte that came back; none when nothing came.
    std::optional<Clock::duration> roundTrip;
    QByteArray request; // empty for noise that came while no request was open
    QByteArray reply;   // every byte received while the exchange was open
    Result result = Result::NoReply;
    std::uint8_t exceptionCode = 0; // Result::Exception: the code
    // Tenths of ug/m3, for an ok reply to a read of registers 0 and 1 (function 03 or 04).
    std::optional<std::uint16_t> pm25;
    std::optional<std::uint16_t> pm10;
    // What the request and its whole reply take on the wire at the line's speed; 0 when unknown.
    std::chrono::microseconds wireTime{0};
    std::uint8_t flags = 0; // Flag bits
    // An exchange rebuilt from the history's compact sample keeps its request's address, not its bytes.
    std::optional<std::uint8_t> addressWithoutBytes;

    // The module's address: the request's address byte, or for an answered address request the
    // address the module gave; nullopt for noise without a request and the line's own rows.
    std::optional<std::uint8_t> address() const;
    // A request of its own (a late reply carries the earlier request it answers, and is none).
    bool hasRequest() const { return address().has_value() && result != Result::LateReply; }
    // The module answered this request: anything but no reply, noise, a late reply and the line's rows.
    bool answered() const {
        return result != Result::NoReply && result != Result::Noise && result != Result::LateReply &&
               result != Result::WrongEcho && !lineEvent();
    }
    bool lineEvent() const { return result == Result::LineLost || result == Result::LineBack; }
};

// "ok", "no-reply", "crc-error", "exception-02" (the code in hex), "short", "wrong-address",
// "wrong-function", "noise", "late-reply", "line-lost", "line-back", "wrong-echo": the result as the record file
// writes it.
QString ResultName(Result result, std::uint8_t exceptionCode = 0);
// The same name as plain text, "exception-" without its code for an exception.
const char* ResultNameStem(Result result);
// The name of one flag bit ("pm25>pm10", "range", "frozen", "warm-up", "interval").
const char* FlagName(Flag flag);
// The flag bits by name, separated by ';', in the order of Flag.
QString FlagNames(std::uint8_t flags);

// A result as the record file names it, read back: "exception-02" gives Exception with code 2.
struct NamedResult {
    Result result;
    std::uint8_t exceptionCode = 0;
};
// nullopt for a name this program does not know.
std::optional<NamedResult> ParseResultName(std::string_view name);
// The flag bits of a flags field ("warm-up;frozen"); names this program does not know are left out.
std::uint8_t ParseFlagNames(std::string_view names);

// The verdict on the bytes received for a request, the exchange still open or just closing.
struct Judgement {
    Result result = Result::NoReply;
    std::uint8_t exceptionCode = 0;
    std::optional<std::uint16_t> pm25;
    std::optional<std::uint16_t> pm10;
    // A whole frame was recognised (Ok, Exception, CrcError, WrongAddress, WrongFunction, or a whole
    // reply after noise): nothing more belongs to this exchange.
    bool complete = false;
    // Bytes up to and including the frame's last one (all of them when no frame was recognised).
    int used = 0;
};

// Judges received (everything that came after request went out) as the reply to request. A reply
// after leading noise is found (the result is then Noise, with no reading). final: the exchange closes
// now, so an incomplete reply is Short, and garbage as long as the reply is a CRC error.
Judgement Judge(const QByteArray& request, const QByteArray& received, bool final);

// What request and its whole reply take on the wire with settings (start bit, data, parity, stop).
std::chrono::microseconds WireTime(const QByteArray& request, const serial::LineSettings& settings);
// The bits of one character with settings (protocol::CharacterBits).
double CharacterBits(const serial::LineSettings& settings);
// The time one character takes on the wire with settings.
std::chrono::microseconds CharacterTime(const serial::LineSettings& settings);

} // namespace record
