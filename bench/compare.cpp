// The comparison of units with a reference at the size of a month's co-location: --units (8) units
// on two ports, polled every 10 s for --days (30) days (2.07 million record lines, about 230 MB,
// written here by the record's own writer, across a change to summer time), against a reference at
// one line a minute. The whole `vt28c71 compare` run beside a pandas script that reads the same
// files, parses their times with their offsets, forms the same hourly and daily means with the 75 %
// rule and fits the same regressions (bench/compare_pandas.py), each the median of --runs runs
// taken in turn. Their hourly fits must agree, or the row cannot be judged.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "bench/common/childrun.h"
#include "bench/common/options.h"
#include "bench/common/report.h"
#include "bench/common/stats.h"
#include "record/recordformat.h"

namespace {

using namespace std::chrono_literals;
constexpr int PollSeconds = 10;

// The air of the room, in ug/m3, at a second of the run: a daily swing, a drift and episodes.
double Air(double s) {
    const double hours = s / 3600;
    return 22 + 9 * std::sin(hours * 2 * M_PI / 24) + 6 * std::sin(hours * 2 * M_PI / 83) +
           14 * std::exp(-std::pow(std::fmod(hours, 41) - 20, 2) / 8);
}

struct Noise { // repeatable from run to run
    std::uint64_t state = 88172645463325252ULL;
    double next() { // about normal, sd 1
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            sum += double(state >> 11) / double(1ULL << 53);
        }
        return (sum - 2) * std::sqrt(3.0);
    }
};

QByteArray Request(int address) {
    QByteArray request = QByteArray::fromHex("0003000000020000");
    request[0] = char(address);
    return request;
}

// One port's record file: units polled in turn, 50 ms apart, every 10 s.
void WriteRecord(const std::string& path, const QString& port, int firstUnit, int units, int days,
                 const QDateTime& start, Noise& noise) {
    const record::Clock::time_point origin = record::Clock::now();
    record::RecordHeader header;
    header.program = QStringLiteral("vt28c71 0.2.0");
    header.port = port;
    header.line = QStringLiteral("9600 8N1");
    header.started = start;
    header.startedAt = origin;
    record::RecordFormat format(header);
    std::ofstream out(path, std::ios::binary);
    std::string text = format.header();
    const std::int64_t polls = std::int64_t(days) * 86400 / PollSeconds;
    record::Exchange exchange;
    exchange.result = record::Result::Ok;
    exchange.roundTrip = 21600us;
    exchange.reply = QByteArray::fromHex("010304007B01C88A2C");
    for (std::int64_t i = 0; i < polls; ++i) {
        for (int u = 0; u < units; ++u) {
            const int unit = firstUnit + u;
            const double s = double(i * PollSeconds) + 0.05 * u;
            exchange.sent = origin + std::chrono::milliseconds(i * PollSeconds * 1000 + 50 * u);
            exchange.request = Request(u + 1);
            const bool answered = noise.next() > -2.2; // about 1.5 % no reply
            exchange.result = answered ? record::Result::Ok : record::Result::NoReply;
            if (answered) {
                const double value =
                    std::max(0.0, (0.8 + 0.05 * unit) * Air(s) + unit - 3 + 1.5 * noise.next());
                exchange.pm25 = std::uint16_t(std::lround(value * 10));
                exchange.pm10 = std::uint16_t(std::lround(value * 16));
            } else {
                exchange.pm25.reset();
                exchange.pm10.reset();
            }
            format.appendLine(text, exchange);
        }
        if (text.size() > (1 << 22)) {
            out.write(text.data(), std::streamsize(text.size()));
            text.clear();
        }
    }
    out.write(text.data(), std::streamsize(text.size()));
}

// The reference: the minute's mean of the air, as an instrument logs it, ISO times with offsets.
void WriteReference(const std::string& path, int days, const QDateTime& start) {
    std::ofstream out(path, std::ios::binary);
    std::string text = "time,pm2_5,pm10\n";
    record::LocalTimeText time;
    for (int m = 0; m < days * 1440; ++m) {
        double sum = 0;
        for (int s = 0; s < 60; s += 5)
            sum += Air(m * 60.0 + s);
        time.appendIso(text, start.toMSecsSinceEpoch() + m * 60'000LL);
        char values[64];
        std::snprintf(values, sizeof values, ",%.2f,%.2f\n", sum / 12, sum / 12 * 1.6);
        text += values;
    }
    out.write(text.data(), std::streamsize(text.size()));
}

// The hourly slope of each unit, from the tool's JSON and from the script's.
std::vector<std::pair<std::string, double>> ToolSlopes(const std::string& json) {
    std::vector<std::pair<std::string, double>> slopes;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    for (const QJsonValue& interval : root[QStringLiteral("averages")].toArray()) {
        if (interval[QStringLiteral("interval")].toString() != QStringLiteral("1 h"))
            continue;
        for (const QJsonValue& unit : interval[QStringLiteral("units")].toArray())
            slopes.emplace_back(unit[QStringLiteral("unit")].toString().toStdString(),
                                unit[QStringLiteral("slope")].toDouble());
    }
    std::sort(slopes.begin(), slopes.end());
    return slopes;
}

std::vector<std::pair<std::string, double>> PandasSlopes(const std::string& json) {
    std::vector<std::pair<std::string, double>> slopes;
    const QJsonObject hourly =
        QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()[QStringLiteral("1h")].toObject();
    for (auto it = hourly.begin(); it != hourly.end(); ++it)
        slopes.emplace_back(it.key().toStdString(), it.value()[QStringLiteral("slope")].toDouble());
    std::sort(slopes.begin(), slopes.end());
    return slopes;
}

std::string Python() {
    // Debian's interpreter, where python3-pandas is; a python3 earlier on PATH may lack it.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        try {
            if (bench::RunChild({python, "-c", "import pandas"}).exitCode == 0)
                return python;
        } catch (const std::exception&) {
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bench::Options options(argc, argv, {"--units", "--days", "--runs"}, {});
    const int units = std::max(2, int(options.number("--units", 8)));
    const int days = std::max(1, int(options.number("--days", 30)));
    const int runs = std::max(1, int(options.number("--runs", 3)));
    const std::string python = Python();
    if (python.empty()) {
        std::fprintf(
            stderr,
            "bench-compare: python3 cannot import pandas: install python3-pandas (scripts/install-deps)\n");
        return 1;
    }
    // Central European time, so that the month crosses the change to summer time (29 March).
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    QTemporaryDir dir;
    const QDateTime start =
        QDateTime::fromString(QStringLiteral("2026-03-15T00:00:00.000+01:00"), Qt::ISODateWithMs);
    const std::string folder = dir.path().toStdString();
    const std::vector<std::string> records{folder + "/ttyUSB0.csv", folder + "/ttyUSB1.csv"};
    Noise noise;
    WriteRecord(records[0], QStringLiteral("COM1 = /dev/ttyUSB0"), 0, units / 2, days, start, noise);
    WriteRecord(records[1], QStringLiteral("COM2 = /dev/ttyUSB1"), units / 2, units - units / 2, days, start,
                noise);
    const std::string reference = folder + "/reference.csv";
    WriteReference(reference, days, start);
    qint64 bytes = 0;
    for (const std::string& path : records)
        bytes += QFileInfo(QString::fromStdString(path)).size();
    const double lines = double(units) * days * 86400 / PollSeconds;
    std::printf(
        "# %d units x %d days at %d s: %.2f million record lines, %.0f MB, against %d reference lines\n",
        units, days, PollSeconds, lines / 1e6, double(bytes) / 1e6, days * 1440);

    std::vector<std::string> tool{VT_CLI_PATH, "compare"};
    tool.insert(tool.end(), records.begin(), records.end());
    tool.insert(tool.end(), {"--reference", reference, "--average", "1h", "--format", "json"});
    std::vector<std::string> peer{python, VT_COMPARE_PANDAS};
    peer.insert(peer.end(), records.begin(), records.end());
    peer.push_back(reference);
    std::vector<double> toolMs, peerMs;
    std::string toolOut, peerOut;
    double toolPeakMiB = 0;
    for (int run = 0; run < runs; ++run) {
        const bench::ChildRun ours = bench::RunChild(tool);
        const bench::ChildRun theirs = bench::RunChild(peer);
        if (theirs.exitCode != 0) {
            std::fprintf(stderr, "bench-compare: the pandas script failed (exit %d)\n", theirs.exitCode);
            return 1;
        }
        toolMs.push_back(ours.milliseconds);
        peerMs.push_back(theirs.milliseconds);
        toolPeakMiB = std::max(toolPeakMiB, ours.peakMiB);
        toolOut = ours.output;
        peerOut = theirs.output;
        std::printf("# run %d: compare %.0f ms (%.0f MiB at most), pandas %.0f ms\n", run + 1,
                    ours.milliseconds, ours.peakMiB, theirs.milliseconds);
    }
    // The two must have computed the same thing for their times to be compared.
    const auto ourSlopes = ToolSlopes(toolOut);
    const auto theirSlopes = PandasSlopes(peerOut);
    bool agree = ourSlopes.size() == std::size_t(units) && ourSlopes.size() == theirSlopes.size();
    for (std::size_t i = 0; agree && i < ourSlopes.size(); ++i) {
        agree =
            ourSlopes[i].first == theirSlopes[i].first &&
            std::abs(ourSlopes[i].second - theirSlopes[i].second) <= 1e-9 * std::abs(theirSlopes[i].second);
        std::printf("# %s: hourly slope %.6f, pandas %.6f\n", ourSlopes[i].first.c_str(), ourSlopes[i].second,
                    theirSlopes[i].second);
    }
    const std::string figure =
        "compare: " + std::to_string(units) + " units x " + std::to_string(days) + " days at 10 s";
    bench::Row row = bench::RatioRow(figure, "s", bench::Median(toolMs) / 1000, bench::Median(peerMs) / 1000,
                                     "pandas script", 1.0);
    if (!agree) {
        row.met = false;
        row.verdict = "the hourly fits differ from pandas'";
    }
    bench::PrintRow(row);
    return agree ? 0 : 1;
}
