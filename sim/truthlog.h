#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <QByteArray>

#include "sim/trueair.h"

namespace sim {

// One line of the true air's file: the start of the interval (ISO 8601, local time with its UTC
// offset) and its mean PM2.5 and PM10 in ug/m3, two decimals after a '.'.
QByteArray TruthLine(std::int64_t startMsSinceEpoch, const Air& mean);

// The true air's file, as a reference instrument logs it: "time,pm2_5,pm10", then one line an
// interval, each flushed as it is written, so that a reader never sees half a line.
class TruthLog {
public:
    TruthLog() = default;
    ~TruthLog();
    TruthLog(const TruthLog&) = delete;
    TruthLog& operator=(const TruthLog&) = delete;

    // Creates the file, never over an existing one; false with the reason in error.
    bool open(const std::string& path, std::string& error);
    bool write(std::int64_t startMsSinceEpoch, const Air& mean, std::string& error);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

} // namespace sim
