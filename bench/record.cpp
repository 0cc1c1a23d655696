// The measurement record under the load of long runs:
// - a day of history: --exchanges (1,728,000: 24 h of 50 ms polling) fed into the tool's record
//   session as fast as it takes them, with times 50 ms apart: the resident memory it grows by, then
//   the record window over that history, its trend on "all": the longest redraw and repaint of the
//   trend at each window width, and each switch of the sliding window;
// - CSV writing: --lines exchanges written line by line to a record file, as a recording does;
// - with --past, instead: a day's record file opened as a past run beside pandas reading it
//   (bench/pastday.cpp);
// - with --month, instead of both: 30 days of 50 ms polling (51,840,000 exchanges) fed the same way,
//   whose memory must stay bounded: the resident growth, the feed rate (no slower than a day's), and
//   the trend over it as for a day;
// - with --modules N, the polls go to N modules in turn (addresses 1 to N), whose trends the record
//   window draws side by side: the rows of a day or a month for N modules.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>

#include "bench/common/options.h"
#include "bench/common/report.h"
#include "bench/common/stallmeter.h"
#include "bench/pastday.h"
#include "protocol/crc16.h"
#include "protocol/requestframe.h"
#include "record/recordwriter.h"
#include "record/session.h"
#include "recordwindow/loader.h"
#include "ui/tool.h"

namespace {

using Clock = record::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr auto Interval = std::chrono::milliseconds(50);
constexpr auto RoundTrip = std::chrono::microseconds(21350); // 9600 baud: 8 + 9 bytes and the turnaround

QByteArray Poll(int address = 1) {
    const protocol::RequestFrame frame =
        protocol::MeasurementPollFrame(std::uint8_t(address), protocol::FunctionReadHolding, 0, 2);
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

// The module's reply with the two readings, in tenths, and its CRC.
QByteArray Reply(int pm25, int pm10, int address = 1) {
    QByteArray reply = QByteArray::fromHex("0304");
    reply.prepend(static_cast<char>(address));
    for (const int value : {pm25, pm10}) {
        reply.append(static_cast<char>(value >> 8));
        reply.append(static_cast<char>(value & 0xFF));
    }
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(reply.constData()), reply.size());
    const protocol::CrcBytes crc = protocol::Crc16(bytes, static_cast<std::int16_t>(reply.size() - 1));
    reply.append(static_cast<char>(crc.HiByte));
    reply.append(static_cast<char>(crc.LoByte));
    return reply;
}

// Readings that wander like room air, repeatable from run to run.
class Air {
public:
    QByteArray next(int address = 1) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        m_pm25 = std::clamp(m_pm25 + static_cast<int>((m_state >> 33) % 9) - 4, 50, 900);
        m_pm10 = std::clamp(m_pm25 + 150 + static_cast<int>((m_state >> 45) % 200), 0, 1999);
        return Reply(m_pm25, m_pm10, address);
    }

private:
    std::uint64_t m_state = 1;
    int m_pm25 = 123;
    int m_pm10 = 456;
};

// Feeds exchanges polls 50 ms apart, to modules in turn, into session as fast as it takes them; the
// seconds it took.
double Feed(record::Session& session, Clock::time_point& now, long exchanges, int modules = 1) {
    std::vector<QByteArray> polls;
    for (int address = 1; address <= modules; ++address)
        polls.push_back(Poll(address));
    Air air;
    session.lineOpened(QStringLiteral("/dev/pts/0"), QStringLiteral("9600,N,8,1"));
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < exchanges; ++i) {
        const int module = static_cast<int>(i % modules);
        session.bytesSent(polls[std::size_t(module)], now);
        // One poll in a thousand goes unanswered: its exchange closes when the next request goes out.
        if (i % 1000 != 999)
            session.bytesReceived(air.next(module + 1), now + RoundTrip);
        now += Interval;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The rows' names for a run of a day or of a month.
struct RunShape {
    std::string what;   // "a day", "30 days"
    bool judgeFeedRate; // against a day's fed into a fresh session right after (the same conditions)
    int modules = 1;
    // ", 8 modules" after the rows' span, none for one
    std::string of() const {
        return modules > 1 ? ", " + std::to_string(modules) + " modules" : std::string();
    }
};

// The splitter that the trend's pane stands in.
QSplitter* SplitterOf(QWidget* trend) {
    for (QWidget* w = trend; w; w = w->parentWidget()) {
        if (auto* splitter = qobject_cast<QSplitter*>(w->parentWidget()))
            return splitter;
    }
    return nullptr;
}

void LongRun(long exchanges, const RunShape& shape) {
    Clock::time_point now = Clock::now();
    record::Session session(QStringLiteral("bench-record"), [&now] { return now; });
    const long before = bench::CurrentRssKiB();
    const double feedSeconds = Feed(session, now, exchanges, shape.modules);
    const long after = bench::CurrentRssKiB();
    const double growthMiB = static_cast<double>(after - before) / 1024.0;
    std::printf("# %ld exchanges fed in %.2f s (%.0f a second); history %zu; RSS %ld -> %ld KiB\n", exchanges,
                feedSeconds, exchanges / feedSeconds, session.history().size(), before, after);
    if (static_cast<long>(session.history().size()) < exchanges - 1)
        throw std::runtime_error("the history holds fewer exchanges than were fed in");
    const std::string what = shape.what;
    const std::string of = shape.of();
    bench::PrintRow(bench::JudgedRow("record: " + what + " of history" + of + ", RSS growth", "MiB",
                                     growthMiB, 64, "limit", "<= 64 MiB", growthMiB <= 64));
    if (shape.judgeFeedRate) {
        // A history that grew without bound slowed nothing down as it grew; a bounded one must not
        // either: the month's rate against a day's.
        constexpr long Day = 1'728'000;
        Clock::time_point dayNow = Clock::now();
        record::Session day(QStringLiteral("bench-record"), [&dayNow] { return dayNow; });
        const double dayRate = Day / Feed(day, dayNow, Day, shape.modules);
        const double rate = exchanges / feedSeconds;
        std::printf("# a day fed into a fresh session: %.0f a second\n", dayRate);
        bench::PrintRow(bench::JudgedRow("record: feed rate, " + what + of, "exchanges/s", rate, dayRate,
                                         "a day's, same run", ">= 90% of a day's", rate >= 0.9 * dayRate));
    }

    recordwindow::Loader loader(session, nullptr);
    if (!loader.open())
        throw std::runtime_error("the record window did not open: " + loader.error().toStdString());
    QWidget* window = loader.window();
    auto* trend = window->findChild<QChartView*>(QStringLiteral("trend"));
    auto* span = window->findChild<QComboBox*>(QStringLiteral("spanBox"));
    if (!trend || !span)
        throw std::runtime_error("the record window has no trend or no span box");
    span->setCurrentIndex(span->count() - 1); // all
    QCoreApplication::processEvents();

    // A switch of the sliding window redraws the trend from the history (min/max per column of
    // its width) and paints it.
    auto switchTo = [&](int index) {
        const auto t0 = std::chrono::steady_clock::now();
        span->setCurrentIndex(index);
        trend->viewport()->repaint();
        return Milliseconds(std::chrono::steady_clock::now() - t0).count();
    };
    auto repaint = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        trend->viewport()->repaint();
        return Milliseconds(std::chrono::steady_clock::now() - t0).count();
    };
    const int all = span->count() - 1;
    double longestPaint = 0, longestSwitch = 0;
    int paintAt = 0, switchAt = 0;
    for (const int width : {480, 800, 1280, 1920, 2560, 3840}) {
        window->resize(width, window->height());
        QCoreApplication::processEvents();
        // The splitter beside the trend keeps what it was given; the trend takes three quarters.
        if (QSplitter* beside = SplitterOf(trend))
            beside->setSizes({width * 3 / 4, width / 4});
        QCoreApplication::processEvents();
        double paint = 0, change = 0;
        for (int round = 0; round < 2; ++round) {
            for (int index = 0; index < span->count(); ++index)
                change = std::max(change, switchTo((all + 1 + index) % span->count())); // ends on "all"
            QCoreApplication::processEvents();
            for (int i = 0; i < 5; ++i)
                paint = std::max(paint, repaint());
        }
        std::printf("# window %d px wide (trend %d px), trend on all: repaint up to %.2f ms, a switch of the "
                    "sliding window up to %.2f ms\n",
                    width, trend->width(), paint, change);
        if (paint > longestPaint) {
            longestPaint = paint;
            paintAt = width;
        }
        if (change > longestSwitch) {
            longestSwitch = change;
            switchAt = width;
        }
    }
    bench::PrintRow(bench::JudgedRow("record: trend repaint, " + what + of + ", on all", "ms", longestPaint,
                                     16, "limit (widest at " + std::to_string(paintAt) + " px)", "<= 16 ms",
                                     longestPaint <= 16));
    bench::PrintRow(bench::JudgedRow("record: sliding-window switch, " + what + of, "ms", longestSwitch, 50,
                                     "limit (widest at " + std::to_string(switchAt) + " px)", "<= 50 ms",
                                     longestSwitch <= 50));
    // The two markers set (Ctrl+click, Ctrl+right-click), drawn over the chart and their panel shown,
    // at the widest window.
    const QRectF plot = trend->chart()->plotArea();
    for (const auto& [share, button] : {std::pair{0.3, Qt::LeftButton}, std::pair{0.7, Qt::RightButton}}) {
        const QPoint at = trend->mapFromScene(QPointF(plot.left() + share * plot.width(), plot.center().y()));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, trend->viewport()->mapToGlobal(at), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::ControlModifier);
            QApplication::sendEvent(trend->viewport(), &event);
        }
    }
    QCoreApplication::processEvents();
    double markedPaint = 0;
    for (int i = 0; i < 10; ++i)
        markedPaint = std::max(markedPaint, repaint());
    std::printf("# two markers set: repaint up to %.2f ms (trend %d px wide)\n", markedPaint, trend->width());
    bench::PrintRow(bench::JudgedRow("record: trend repaint with two markers, " + what + ", on all", "ms",
                                     markedPaint, 16, "limit (at 3840 px)", "<= 16 ms", markedPaint <= 16));
}

void CsvWriting(long lines) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("record.csv"));
    const Clock::time_point started = Clock::now();
    record::RecordWriter writer;
    if (!writer.open(path, {QStringLiteral("bench-record"), QStringLiteral("COM1 = /dev/pts/0"),
                            QStringLiteral("9600 8N1"), QDateTime::currentDateTime(), started, std::nullopt}))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + writer.error().toStdString());
    record::Exchange exchange;
    exchange.request = Poll();
    exchange.result = record::Result::Ok;
    exchange.roundTrip = RoundTrip;
    Air air;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < lines; ++i) {
        exchange.sent = started + i * Interval;
        exchange.reply = air.next();
        exchange.pm25 = static_cast<std::uint16_t>((std::uint8_t(exchange.reply[3]) << 8) |
                                                   std::uint8_t(exchange.reply[4]));
        exchange.pm10 = static_cast<std::uint16_t>((std::uint8_t(exchange.reply[5]) << 8) |
                                                   std::uint8_t(exchange.reply[6]));
        if (!writer.write(exchange))
            throw std::runtime_error("a write failed: " + writer.error().toStdString());
    }
    writer.close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = lines / seconds;
    std::printf("# %ld lines written and flushed one by one in %.3f s, %lld bytes\n", lines, seconds,
                static_cast<long long>(QFileInfo(path).size()));
    bench::PrintRow(bench::JudgedRow("record: CSV writing", "lines/s", rate, 100000, "limit", ">= 100000/s",
                                     rate >= 100000));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::Tool::prepare(app); // as the program starts
    const bench::Options options(argc, argv, {"--exchanges", "--lines", "--modules"}, {"--month", "--past"});
    try {
        if (options.flag("--past")) {
            bench::PastDay(static_cast<long>(options.number("--exchanges", 1728000)));
            return 0;
        }
        const int modules = std::max(1, static_cast<int>(options.number("--modules", 1)));
        if (options.flag("--month")) {
            LongRun(static_cast<long>(options.number("--exchanges", 51840000)), {"30 days", true, modules});
            return 0;
        }
        LongRun(static_cast<long>(options.number("--exchanges", 1728000)), {"a day", false, modules});
        if (modules > 1)
            return 0;
        CsvWriting(static_cast<long>(options.number("--lines", 300000)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-record: %s\n", e.what());
        return 1;
    }
    return 0;
}
