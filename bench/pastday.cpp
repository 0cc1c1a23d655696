/*
 * Writes two synthetic record files, a day and an hour of polls, then drives the viewer's window
 * through them as a user would: it drops a file on the window, waits for the trend to appear,
 * resizes and switches runs. The same day file is first read by pandas in a child process, which
 * gives the time the opening is compared with. The order of the measurements matters: memory is
 * read once the empty window has settled and again after the first file is drawn, before the
 * second file is dropped. Setup failures are thrown as runtime_error for the caller to report.
 */
#include "bench/pastday.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QUrl>

#include "bench/common/childrun.h"
#include "bench/common/report.h"
#include "bench/common/stallmeter.h"
#include "protocol/crc16.h"
#include "protocol/requestframe.h"
#include "record/recordformat.h"
#include "recordwindow/loader.h"
#include "recordwindow/module.h"

namespace bench {

namespace {

using Clock = record::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// A day of 50 ms polling as vt28c71 log writes it: readings that wander, one poll in a thousand
// unanswered, the first half minute flagged warm-up.
void WriteDay(const QString& path, long lines) {
    const Clock::time_point started = Clock::now();
    // The start is a fixed wall time, so the timestamps do not depend on when the bench runs. At
    // 50 ms a line, 1,728,000 lines end 50 ms before the next midnight.
    const QDateTime wall =
        QDateTime::fromString(QStringLiteral("2026-12-31T00:00:00.000+08:00"), Qt::ISODateWithMs);
    // The last field pairs the wall time with started as one instant on both clocks; the exchanges
    // below carry Clock times counted from started.
    record::RecordHeader header{QStringLiteral("vt28c71 0.2.0"),
                                QStringLiteral("COM1 = /dev/ttyUSB0"),
                                QStringLiteral("9600 8N1"),
                                wall,
                                started,
                                record::WallClock{wall.toMSecsSinceEpoch(), started}};
    record::RecordFormat format(header);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::string out = format.header();
    const protocol::RequestFrame frame =
        protocol::MeasurementPollFrame(1, protocol::FunctionReadHolding, 0, 2);
    // One exchange is reused for all lines, so whatever a line leaves unset keeps the value of the
    // line before.
    record::Exchange exchange;
    exchange.request = QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
    // The fixed seed and the wrapping 64-bit arithmetic give the same sequence of readings on each
    // run.
    std::uint64_t state = 1;
    int pm25 = 123;
    for (long i = 0; i < lines; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The remainder 0 to 8 less 4 moves the reading by -4 to +4 a line, so 123 becomes 119 to
        // 127; the clamp keeps the walk within 50 to 900.
        pm25 = std::clamp(pm25 + int((state >> 33) % 9) - 4, 50, 900);
        const int pm10 = std::clamp(pm25 + 150 + int((state >> 45) % 200), 0, 1999);
        exchange.sent = started + i * std::chrono::milliseconds(50);
        exchange.flags = i < 600 ? record::FlagWarmUp : 0;
        if (i % 1000 == 999) {
            // The fields of the previous answered poll have to be cleared here, or this line would
            // carry its reply and readings beside NoReply.
            exchange.result = record::Result::NoReply;
            exchange.roundTrip.reset();
            exchange.reply.clear();
            exchange.pm25.reset();
            exchange.pm10.reset();
        } else {
            exchange.result = record::Result::Ok;
            exchange.roundTrip = std::chrono::microseconds(21350);
            // Eight bytes: address, function, byte count 4, two readings of two bytes each, high
            // byte first, and one spare byte that is chopped below. A reading of 300 is stored as
            // 01 2C.
            exchange.reply = QByteArray::fromHex("0103040000000000");
            exchange.reply[3] = char(pm25 >> 8);
            exchange.reply[4] = char(pm25 & 0xFF);
            exchange.reply[5] = char(pm10 >> 8);
            exchange.reply[6] = char(pm10 & 0xFF);
            exchange.reply.chop(1);
            const auto bytes =
                std::span(reinterpret_cast<const std::uint8_t*>(exchange.reply.constData()), 7);
            // The second argument is the index of the last byte covered, so 6 covers all seven.
            // The CRC is taken before the appends because bytes points into reply, whose buffer an
            // append may move.
            const protocol::CrcBytes crc = protocol::Crc16(bytes, 6);
            exchange.reply.append(char(crc.HiByte));
            exchange.reply.append(char(crc.LoByte));
            exchange.pm25 = std::uint16_t(pm25);
            exchange.pm10 = std::uint16_t(pm10);
        }
        format.appendLine(out, exchange);
        // Lines are gathered to just over 4 MiB before a write, so memory stays bounded however
        // many lines are asked for; the remainder goes out after the loop.
        if (out.size() > (4 << 20)) {
            file.write(out.data(), qint64(out.size()));
            out.clear();
        }
    }
    file.write(out.data(), qint64(out.size()));
}

// pandas' read_csv of the file, timed inside the interpreter (its start and pandas' import left
// out); milliseconds.
double PandasMs(const QString& path) {
    // The system's interpreter is tried first, then the one on the PATH. One that cannot be
    // started, or that exits with an error, for instance because it lacks pandas, passes the turn
    // to the next.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        ChildRun run;
        try {
            run = RunChild({python, "-c",
                            "import sys, time, pandas as pd\n"
                            "t = time.perf_counter()\n"
                            "frame = pd.read_csv(sys.argv[1], comment='#')\n"
                            "print((time.perf_counter() - t) * 1000, len(frame))\n",
                            path.toStdString()});
        } catch (const std::exception&) {
            continue;
        }
        if (run.exitCode == 0) {
            std::printf("# pandas read_csv: %s", run.output.c_str());
            // The output is the milliseconds, a space and the row count; stod stops at the space,
            // so "812.5 1728000" gives 812.5.
            return std::stod(run.output);
        }
    }
    throw std::runtime_error("python3 cannot import pandas: install python3-pandas (scripts/install-deps)");
}

// Both events are delivered synchronously, so data may live on the stack. The enter must come
// first, as Qt hands a drop to the widget that accepted the drag.
void Drop(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(target->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The trend of the past run shown, once it is drawn.
QChartView* ShownTrend(QWidget* window) {
    for (auto* trend : window->findChildren<QChartView*>(QStringLiteral("pastTrend"))) {
        if (trend->isVisible())
            return trend;
    }
    return nullptr;
}

// Sleeps between events instead of spinning and has no time limit: it returns once a trend is
// visible, so the result is not null.
QChartView* WaitForTrend(QWidget* window) {
    QChartView* trend = nullptr;
    while (!(trend = ShownTrend(window)))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return trend;
}

double Timed(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return Milliseconds(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

void PastDay(long lines) {
    QTemporaryDir folder;
    const QString day = folder.filePath(QStringLiteral("day.csv"));
    const QString other = folder.filePath(QStringLiteral("hour.csv"));
    WriteDay(day, lines);
    // 72,000 polls of 50 ms make one hour.
    WriteDay(other, 72'000);
    std::printf("# a day's record: %ld lines, %.0f MB\n", lines, double(QFileInfo(day).size()) / 1e6);
    const double pandasMs = PandasMs(day);

    QString error;
    // The entry is looked up by name and comes back untyped, so the cast must match the function's
    // real signature.
    const auto create = reinterpret_cast<CreateViewerWindow>(recordwindow::Loader::ResolveEntry(
        recordwindow::Loader::ModuleCandidates(), ViewerWindowEntryName, error));
    if (!create)
        throw std::runtime_error("the viewer's window cannot be loaded: " + error.toStdString());
    const QStringList none;
    QWidget* window = create(&none);
    window->resize(1280, 800);
    window->show();
    // Lets the events of showing the window, such as its first layout and paint, run before the
    // memory baseline is read.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QWidget* runs = window->findChild<QWidget*>(QStringLiteral("runSwitch"));
    if (!runs)
        throw std::runtime_error("the viewer has no run switch");
    const long before = CurrentRssKiB();

    StallMeter stalls;
    stalls.start();
    QChartView* trend = nullptr;
    const double openMs = Timed([&] {
        Drop(runs, day);
        trend = WaitForTrend(window);
        QCoreApplication::processEvents(); // laid out at its width, and drawn at it
        // repaint draws at once, where update would only queue the drawing and leave it out of the
        // time.
        trend->viewport()->repaint();
    });
    stalls.stop();
    const long after = CurrentRssKiB();
    const double growthMiB = double(after - before) / 1024.0;
    std::printf(
        "# the day opened to its trend drawn in %.0f ms, pandas read it in %.0f ms; the longest stall "
        "%.1f ms; RSS %ld -> %ld KiB\n",
        openMs, pandasMs, stalls.longestGapMs(), before, after);
    PrintRow(RatioRow("record: a day's file opened, to the trend drawn", "s", openMs / 1000, pandasMs / 1000,
                      "pandas read_csv", 1.0));
    PrintRow(JudgedRow("record: longest stall while a day's file opens", "ms", stalls.longestGapMs(), 50,
                       "limit", "<= 50 ms", stalls.longestGapMs() <= 50));
    PrintRow(JudgedRow("record: a day's file opened, RSS growth", "MiB", growthMiB, 64, "limit", "<= 64 MiB",
                       growthMiB <= 64));

    auto* choice = window->findChild<QComboBox*>(QStringLiteral("runBox"));
    Drop(runs, other);
    WaitForTrend(window);
    double longestPaint = 0, longestSwitch = 0;
    // As the live trend's rows measure it: at each width, the trend given three quarters of it, then
    // two rounds of switches (to the other run and back, each until the trend of the run shown is
    // painted; the rest of the window is painted after it, untimed) and five repaints.
    for (const int width : {480, 800, 1280, 1920, 2560, 3840}) {
        window->resize(width, window->height());
        QCoreApplication::processEvents();
        trend = ShownTrend(window);
        // At 480 px the trend gets 360 and its neighbour 120; a trend that does not stand directly
        // in a splitter keeps its size.
        if (auto* beside = qobject_cast<QSplitter*>(trend->parentWidget()))
            beside->setSizes({width * 3 / 4, width / 4});
        QCoreApplication::processEvents();
        for (int round = 0; round < 2; ++round) {
            for (const int index : {1, 0}) {
                longestSwitch = std::max(longestSwitch, Timed([&] {
                                             choice->setCurrentIndex(index);
                                             // The trend is looked up again after the switch,
                                             // since another view may now be the visible one; the
                                             // lookup is part of the time.
                                             ShownTrend(window)->viewport()->repaint();
                                         }));
                QCoreApplication::processEvents();
            }
            for (int i = 0; i < 5; ++i)
                longestPaint = std::max(longestPaint, Timed([&] { trend->viewport()->repaint(); }));
        }
    }
    std::printf("# the loaded day: trend repaint up to %.2f ms, a switch between runs up to %.2f ms\n",
                longestPaint, longestSwitch);
    PrintRow(JudgedRow("record: trend repaint, a day's file", "ms", longestPaint, 16, "limit", "<= 16 ms",
                       longestPaint <= 16));
    PrintRow(JudgedRow("record: switch between runs, a day's file", "ms", longestSwitch, 50, "limit",
                       "<= 50 ms", longestSwitch <= 50));
    // The window goes while the list passed to create and the folder with both files still exist.
    delete window;
}

} // namespace bench
