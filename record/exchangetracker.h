#pragma once

#include <functional>
#include <optional>

#include "record/exchange.h"
#include "serial/lineobserver.h"
#include "serial/settings.h"

namespace record {

// Where closed exchanges and the line's opening and closing go.
class ExchangeSink {
public:
    virtual ~ExchangeSink() = default;
    // The port opened on device with settings ("9600,N,8,1"), also after a reopen at another speed.
    virtual void lineOpened(const QString& device, const QString& settings, Clock::time_point at) = 0;
    virtual void lineClosed(Clock::time_point at, serial::LineEnd how) = 0;
    // One exchange has closed; its flags are still 0 (Checks sets them).
    virtual void exchangeClosed(Exchange exchange) = 0;
};

// Turns the bytes on the line into exchanges. Each request opens one; it closes when a whole reply has
// come, when the next request goes out, when the line closes, or once its deadline has passed: the
// request and its longest reply on the wire at the line's speed plus ReplyAllowance. The deadline is
// the record's verdict only; nothing on the line waits for it.
//
// Bytes that come while no request is open are an exchange of their own, with no request (noise); it
// closes like the others, its deadline counted from its last byte.
//
// Late replies: a module slower than the polling answers a request after the next one went out, or
// after the record gave up on it. Such a reply is a LateReply exchange of its own, carrying the
// request it answers and that request's time; the request itself stays NoReply. A whole reply is
// taken for the last unanswered request's (the one just before the open request, or the last
// exchange closed, with nothing received)
//   - when it comes while no request is open;
//   - when it completes sooner after the open request than the request and its reply take on the
//     wire, where the replies come at the line's speed (their bytes spread over their wire time; on
//     an unpaced pseudo-terminal they come at once, and this rule is off);
//   - when the module's round trip, as last seen without doubt, fits it from the unanswered
//     request and is twice as long as the time since the open one;
//   - when it began before the open request went out and was still arriving after it;
//   - and, once one reply was late, for each following one while every request is left unanswered
//     until the next has gone out: the replies keep arriving just after the next request.
//
// Nothing here keeps time: a deadline is noticed by the next call that carries a later time, or by
// expire(), which the owner calls at deadline() (for instance from a QTimer). The times of lineOpened
// and lineClosed, which carry none, come from the clock given (steady_clock by default).
class ExchangeTracker : public serial::LineObserver {
public:
    static constexpr std::chrono::milliseconds ReplyAllowance{1000};
    // Bytes kept of what came back for one exchange; more is dropped from the record.
    static constexpr qsizetype MaxReplyBytes = 4096;

    using Now = std::function<Clock::time_point()>;
    explicit ExchangeTracker(ExchangeSink& sink, Now now = &Clock::now);

    void lineOpened(const QString& device, const QString& settings) override;
    void lineClosed(serial::LineEnd how) override;
    void bytesSent(const QByteArray& bytes, Clock::time_point at) override;
    void bytesReceived(const QByteArray& bytes, Clock::time_point at) override;

    // Closes the open exchange when its deadline lies at or before now.
    void expire(Clock::time_point now);
    // When the open exchange must close at the latest; nullopt when none is open.
    std::optional<Clock::time_point> deadline() const;

    // The line format in use (9600 8N1 until a line opens with another).
    const serial::LineSettings& settings() const { return m_settings; }

private:
    void close();
    // A whole reply to the open request has come (own: its bytes): is it the unanswered one's?
    bool isLate(const Judgement& judgement, Clock::time_point lastByte) const;
    void closeLate(const QByteArray& reply, Clock::time_point lastByte);
    // Bytes for the reply still arriving from before the open request; returns how many were its.
    qsizetype complete(const QByteArray& bytes, Clock::time_point at);
    // Closes that exchange with what it has, as it would have closed without the next request.
    void finishCompleting();
    std::optional<Clock::time_point> openDeadline() const;

    struct Unanswered {
        QByteArray request;
        Clock::time_point sent;
        std::chrono::microseconds wireTime;
    };

    ExchangeSink& m_sink;
    Now m_now;
    serial::LineSettings m_settings;
    std::optional<Exchange> m_open;
    // The open exchange holds bytes that came while no request was open, tried as the late reply
    // to m_unanswered's request (it is noise unless they make one).
    bool m_openMaybeLate = false;
    Clock::time_point m_lastByte{};
    Clock::time_point m_firstByte{};
    std::optional<Unanswered> m_unanswered; // the last exchange closed, a request with no reply
    std::optional<Exchange> m_completing;   // a reply that was still arriving when the next request went out
    Clock::time_point m_completingLastByte{};
    bool m_repliesLate = false;
    std::optional<Clock::duration> m_turnaround; // the module's round trip, last seen without doubt
};

} // namespace record
