#include "cli/statusline.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <unistd.h>

#include <cstdio>

namespace cli {

namespace {

// The one status line on the terminal now; the ports of a log each run on a thread of their own.
StatusLine* Shown = nullptr;
std::recursive_mutex ShownMutex;

void Put(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

StatusLine::StatusLine() : m_enabled(::isatty(STDERR_FILENO) == 1) {}

void StatusLine::show(const QString& text) {
    if (!m_enabled) {
        return;
    }
    const std::lock_guard lock(ShownMutex);
    // Back to the line's start, the new text, the rest of the old one erased.
    Put(u'\r' + text + QStringLiteral("\x1b[K"));
    m_shown = true;
    Shown = this;
}

void StatusLine::clear() {
    const std::lock_guard lock(ShownMutex);
    if (m_enabled && m_shown) {
        Put(QStringLiteral("\r\x1b[K"));
        m_shown = false;
    }
    if (Shown == this) {
        Shown = nullptr;
    }
}

void ClearStatusLine() {
    const std::lock_guard lock(ShownMutex);
    if (Shown) {
        Shown->clear();
    }
}

QString ClockText(std::chrono::seconds time) {
    const long long total = std::max<long long>(0, time.count());
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long seconds = total % 60;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(hours > 0 ? QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
                                            : QString::number(minutes))
                             .arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(mmss) : mmss;
}

QString ProgressBar(double fraction, int width) {
    const int filled = std::clamp(static_cast<int>(std::lround(fraction * width)), 0, width);
    return u'[' + QString(filled, u'#') + QString(width - filled, u'.') + u']';
}

} // namespace cli
