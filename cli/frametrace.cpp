/*
 * Writes a line to standard error for each event on a serial line: opening, closing, bytes sent,
 * bytes received and echoes. Each handler only words its event and passes it with its moment to
 * print, which adds the local time and the port's name.
 */
#include "cli/frametrace.h"

#include <QDateTime>

#include "cli/report.h"
#include "protocol/hextext.h"
#include "record/localtime.h"

namespace cli {

void FrameTrace::lineOpened(const QString& device, const QString& settings) {
    print(Clock::now(), QStringLiteral("opened %1 at %2").arg(device, settings));
}

void FrameTrace::lineClosed(serial::LineEnd how) {
    print(Clock::now(),
          how == serial::LineEnd::Lost ? QStringLiteral("the device went away") : QStringLiteral("closed"));
}

void FrameTrace::bytesSent(const QByteArray& bytes, Clock::time_point at) {
    print(at, QStringLiteral("> ") + protocol::ReceiveText(bytes).trimmed());
}

void FrameTrace::bytesReceived(const QByteArray& bytes, Clock::time_point at) {
    print(at, QStringLiteral("< ") + protocol::ReceiveText(bytes).trimmed());
}

void FrameTrace::echoReceived(const QByteArray& echo, bool wrong, Clock::time_point at) {
    // The plus binds tighter than the conditional, so the bytes follow only a matching echo; a
    // wrong one gets the remark alone.
    print(at, wrong ? QStringLiteral("< (the echo differs from the request)")
                    : QStringLiteral("< (echo) ") + protocol::ReceiveText(echo).trimmed());
}

void FrameTrace::print(Clock::time_point at, const QString& text) {
    // The wall clock now, less what has passed since the bytes passed.
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at);
    const std::int64_t ms = QDateTime::currentMSecsSinceEpoch() - since.count();
    // Drops the ten characters of the date and the separator after it.
    const QString time = record::LocalTimeText().dateTimeMs(ms).mid(11); // "16:00:00.050"
    WriteError(time + u' ' + (m_port.isEmpty() ? QString() : m_port + u' ') + text + u'\n');
}

} // namespace cli
