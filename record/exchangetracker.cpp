#include "record/exchangetracker.h"

#include <utility>

namespace record {

namespace {
constexpr qsizetype RequestLength = 8;
}

ExchangeTracker::ExchangeTracker(ExchangeSink& sink, Now now) : m_sink(sink), m_now(std::move(now)) {}

void ExchangeTracker::lineOpened(const QString& device, const QString& settings) {
    const Clock::time_point at = m_now();
    finishCompleting();
    close();
    m_unanswered.reset();
    m_repliesLate = false;
    m_settings = serial::ParseSettings(settings).value_or(serial::LineSettings{});
    m_sink.lineOpened(device, settings, at);
}

void ExchangeTracker::lineClosed(serial::LineEnd how) {
    const Clock::time_point at = m_now();
    finishCompleting();
    close();
    m_unanswered.reset();
    m_sink.lineClosed(at, how);
}

void ExchangeTracker::bytesSent(const QByteArray& bytes, Clock::time_point at) {
    expire(at);
    // A request handed to the system in pieces is still one request.
    if (m_open && !m_open->request.isEmpty() && m_open->request.size() < RequestLength &&
        m_open->reply.isEmpty()) {
        m_open->request += bytes;
        m_open->wireTime = WireTime(m_open->request, m_settings);
        return;
    }
    // A reply still arriving when the next request goes out is the open request's, coming late: it
    // goes on collecting its bytes beside the new request. Only one at a time.
    finishCompleting();
    if (m_open && !m_open->request.isEmpty() && !m_open->reply.isEmpty() && !m_openMaybeLate &&
        Judge(m_open->request, m_open->reply, false).result == Result::Short) {
        m_completing = std::move(m_open);
        m_open.reset();
        m_completingLastByte = m_lastByte;
    }
    close();
    Exchange exchange;
    exchange.sent = at;
    exchange.request = bytes;
    exchange.wireTime = WireTime(bytes, m_settings);
    m_open = std::move(exchange);
}

void ExchangeTracker::bytesReceived(const QByteArray& bytes, Clock::time_point at) {
    expire(at);
    if (m_completing) {
        const qsizetype taken = complete(bytes, at);
        if (taken >= bytes.size())
            return;
        bytesReceived(bytes.sliced(taken), at);
        return;
    }
    if (!m_open) {
        Exchange noise;
        noise.sent = at;
        if (m_unanswered) {
            noise.request = m_unanswered->request;
            noise.sent = m_unanswered->sent;
            noise.wireTime = m_unanswered->wireTime;
            m_openMaybeLate = true;
        }
        m_open = std::move(noise);
    }
    Exchange& open = *m_open;
    const qsizetype before = open.reply.size();
    if (before == 0)
        m_firstByte = at;
    open.reply += bytes.first(std::min(bytes.size(), std::max<qsizetype>(MaxReplyBytes - before, 0)));
    m_lastByte = at;
    if (open.request.isEmpty())
        return;
    const Judgement judgement = Judge(open.request, open.reply, false);
    if (!judgement.complete)
        return;
    // A busy machine reads what came in a row at once: a late reply with the next one, a reply with
    // noise after it. What follows the reply's last byte is not the reply's; it starts the next
    // exchange, noise with no request.
    const qsizetype ownBytes = std::max<qsizetype>(judgement.used - before, 0);
    if (!m_openMaybeLate && isLate(judgement, at)) {
        closeLate(open.reply.first(judgement.used), at);
        open.reply.clear();
    } else {
        open.reply.truncate(judgement.used);
        close();
    }
    if (ownBytes < bytes.size())
        bytesReceived(bytes.sliced(ownBytes), at);
}

qsizetype ExchangeTracker::complete(const QByteArray& bytes, Clock::time_point at) {
    Exchange& completing = *m_completing;
    const qsizetype before = completing.reply.size();
    completing.reply += bytes.first(std::min(bytes.size(), std::max<qsizetype>(MaxReplyBytes - before, 0)));
    m_completingLastByte = at;
    const Judgement judgement = Judge(completing.request, completing.reply, false);
    if (!judgement.complete)
        return bytes.size();
    completing.reply.truncate(judgement.used);
    if (judgement.result == Result::Ok || judgement.result == Result::Exception) {
        // Its request stays unanswered; the reply is a late one of its own.
        Exchange unanswered = completing;
        unanswered.reply.clear();
        unanswered.result = Result::NoReply;
        m_sink.exchangeClosed(std::move(unanswered));
        m_unanswered = Unanswered{completing.request, completing.sent, completing.wireTime};
        closeLate(completing.reply, at);
        m_completing.reset();
    } else {
        finishCompleting();
    }
    return std::max<qsizetype>(judgement.used - before, 0);
}

void ExchangeTracker::finishCompleting() {
    if (!m_completing)
        return;
    Exchange exchange = std::move(*m_completing);
    m_completing.reset();
    const Judgement judgement = Judge(exchange.request, exchange.reply, true);
    exchange.result = judgement.result;
    exchange.exceptionCode = judgement.exceptionCode;
    exchange.roundTrip = m_completingLastByte - exchange.sent;
    m_unanswered.reset();
    m_sink.exchangeClosed(std::move(exchange));
}

bool ExchangeTracker::isLate(const Judgement& judgement, Clock::time_point lastByte) const {
    const bool whole = judgement.result == Result::Ok || judgement.result == Result::Exception;
    if (!m_unanswered || !whole)
        return false;
    const Exchange& open = *m_open;
    const Clock::duration sinceOpen = lastByte - open.sent;
    // Paced: the reply's bytes took (nearly) their own time on the wire to come.
    const auto character = CharacterTime(m_settings);
    const bool paced = judgement.used >= 2 && (lastByte - m_firstByte) * 5 >= character * (judgement.used - 1) * 4;
    if (paced && sinceOpen < open.wireTime - character)
        return true;
    if (m_turnaround) {
        const Clock::duration sinceUnanswered = lastByte - m_unanswered->sent;
        const Clock::duration off = sinceUnanswered - *m_turnaround;
        if (sinceOpen * 2 < *m_turnaround && std::chrono::abs(off) * 4 < *m_turnaround)
            return true;
    }
    // In a run of late replies, one that comes sooner after the open request than the module takes.
    return m_repliesLate && m_turnaround && sinceOpen * 4 < *m_turnaround * 3;
}

void ExchangeTracker::closeLate(const QByteArray& reply, Clock::time_point lastByte) {
    Exchange late;
    late.request = m_unanswered->request;
    late.sent = m_unanswered->sent;
    late.wireTime = m_unanswered->wireTime;
    late.reply = reply;
    late.roundTrip = lastByte - late.sent;
    late.result = Result::LateReply;
    // Its readings are shown beside it (the main window shows them as a reading); they are no
    // reading of the record.
    const Judgement judgement = Judge(late.request, late.reply, true);
    late.pm25 = judgement.pm25;
    late.pm10 = judgement.pm10;
    m_turnaround = *late.roundTrip;
    m_repliesLate = true;
    m_unanswered.reset();
    m_sink.exchangeClosed(std::move(late));
}

void ExchangeTracker::expire(Clock::time_point now) {
    if (m_completing && m_completing->sent + m_completing->wireTime + ReplyAllowance <= now)
        finishCompleting();
    if (const auto due = openDeadline(); due && *due <= now)
        close();
}

std::optional<Clock::time_point> ExchangeTracker::deadline() const {
    const auto open = openDeadline();
    if (!m_completing)
        return open;
    const Clock::time_point completing = m_completing->sent + m_completing->wireTime + ReplyAllowance;
    return open ? std::min(*open, completing) : completing;
}

std::optional<Clock::time_point> ExchangeTracker::openDeadline() const {
    if (!m_open)
        return std::nullopt;
    if (m_open->request.isEmpty() || m_openMaybeLate)
        return m_lastByte + ReplyAllowance;
    return m_open->sent + m_open->wireTime + ReplyAllowance;
}

void ExchangeTracker::close() {
    if (!m_open)
        return;
    Exchange exchange = std::move(*m_open);
    m_open.reset();
    const bool maybeLate = std::exchange(m_openMaybeLate, false);
    const Judgement judgement = Judge(exchange.request, exchange.reply, true);
    if (maybeLate) {
        if (judgement.result == Result::Ok || judgement.result == Result::Exception) {
            closeLate(exchange.reply, m_lastByte);
            return;
        }
        // No reply to the unanswered request: noise that came while no request was open.
        exchange.request.clear();
        exchange.wireTime = {};
        exchange.sent = m_firstByte;
        exchange.result = Result::Noise;
        exchange.roundTrip = m_lastByte - m_firstByte;
        m_unanswered.reset();
        m_sink.exchangeClosed(std::move(exchange));
        return;
    }
    exchange.result = judgement.result;
    exchange.exceptionCode = judgement.exceptionCode;
    exchange.pm25 = judgement.pm25;
    exchange.pm10 = judgement.pm10;
    if (!exchange.reply.isEmpty())
        exchange.roundTrip = m_lastByte - exchange.sent;
    if (exchange.result == Result::NoReply && !exchange.request.isEmpty()) {
        m_unanswered = Unanswered{exchange.request, exchange.sent, exchange.wireTime};
    } else {
        // A reply of its own, where no request was left unanswered before it, shows the module's
        // round trip without doubt; a reply of its own ends a run of late ones.
        if ((exchange.result == Result::Ok || exchange.result == Result::Exception) && exchange.roundTrip) {
            if (!m_unanswered)
                m_turnaround = *exchange.roundTrip;
            m_repliesLate = false;
        }
        m_unanswered.reset();
    }
    m_sink.exchangeClosed(std::move(exchange));
}

} // namespace record
