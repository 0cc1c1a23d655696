#include "record/exchangetracker.h"

namespace record {

namespace {
constexpr qsizetype RequestLength = 8;
}

ExchangeTracker::ExchangeTracker(ExchangeSink& sink, Now now) : m_sink(sink), m_now(std::move(now)) {}

void ExchangeTracker::lineOpened(const QString& device, const QString& settings) {
    const Clock::time_point at = m_now();
    close();
    m_settings = serial::ParseSettings(settings).value_or(serial::LineSettings{});
    m_sink.lineOpened(device, settings, at);
}

void ExchangeTracker::lineClosed(serial::LineEnd how) {
    const Clock::time_point at = m_now();
    close();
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
    close();
    Exchange exchange;
    exchange.sent = at;
    exchange.request = bytes;
    exchange.wireTime = WireTime(bytes, m_settings);
    m_open = std::move(exchange);
}

void ExchangeTracker::bytesReceived(const QByteArray& bytes, Clock::time_point at) {
    expire(at);
    if (!m_open) {
        Exchange noise;
        noise.sent = at;
        m_open = std::move(noise);
    }
    Exchange& open = *m_open;
    const qsizetype before = open.reply.size();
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
    open.reply.truncate(judgement.used);
    close();
    if (ownBytes < bytes.size())
        bytesReceived(bytes.sliced(ownBytes), at);
}

void ExchangeTracker::expire(Clock::time_point now) {
    if (const auto due = deadline(); due && *due <= now)
        close();
}

std::optional<Clock::time_point> ExchangeTracker::deadline() const {
    if (!m_open)
        return std::nullopt;
    if (m_open->request.isEmpty())
        return m_lastByte + ReplyAllowance;
    return m_open->sent + m_open->wireTime + ReplyAllowance;
}

void ExchangeTracker::close() {
    if (!m_open)
        return;
    Exchange exchange = std::move(*m_open);
    m_open.reset();
    const Judgement judgement = Judge(exchange.request, exchange.reply, true);
    exchange.result = judgement.result;
    exchange.exceptionCode = judgement.exceptionCode;
    exchange.pm25 = judgement.pm25;
    exchange.pm10 = judgement.pm10;
    if (!exchange.reply.isEmpty())
        exchange.roundTrip = m_lastByte - exchange.sent;
    m_sink.exchangeClosed(std::move(exchange));
}

} // namespace record
