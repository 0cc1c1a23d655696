/*
 * Formats the mean air of one interval as a comma-separated line and appends it to a newly created
 * file. write() uses the handle unchecked, so open() must have succeeded first; when a step fails,
 * either returns false with the system's reason in error.
 */
#include "sim/truthlog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QDateTime>
#include <QString>

namespace sim {

namespace {

QByteArray Offset(int secondsAheadOfUtc) {
    // The magnitude is split and the sign put in front: -12600 s is 210 minutes, hence -03:30.
    const int minutes = std::abs(secondsAheadOfUtc) / 60;
    return (secondsAheadOfUtc < 0 ? QByteArray("-") : QByteArray("+")) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
}

} // namespace

QByteArray TruthLine(std::int64_t startMsSinceEpoch, const Air& mean) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(startMsSinceEpoch);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1() +
           Offset(local.offsetFromUtc()) + ',' + QByteArray::number(mean.pm25, 'f', 2) + ',' +
           QByteArray::number(mean.pm10, 'f', 2) + '\n';
}

TruthLog::~TruthLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool TruthLog::open(const std::string& path, std::string& error) {
    // The x mode makes fopen fail with EEXIST when the path is taken, so check and creation are
    // one step.
    file_ = std::fopen(path.c_str(), "wx");
    if (file_ == nullptr) {
        error = errno == EEXIST ? path + " exists; give --truth a new file name"
                                : "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    if (std::fputs("time,pm2_5,pm10\n", file_) < 0 || std::fflush(file_) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool TruthLog::write(std::int64_t startMsSinceEpoch, const Air& mean, std::string& error) {
    const QByteArray line = TruthLine(startMsSinceEpoch, mean);
    // fwrite may only fill the buffer, so a full disk can show up first in the flush.
    if (std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), file_) !=
            static_cast<std::size_t>(line.size()) ||
        std::fflush(file_) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace sim
