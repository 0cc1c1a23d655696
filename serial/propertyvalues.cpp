/*
 * Range checks that the property setters run before they change anything, so a refused value
 * leaves the port as it was. Each check keeps no state and returns a failure whose text quotes the
 * value, and the caller passes that reason on.
 */
#include "serial/propertyvalues.h"

namespace serial {

// Only the range is checked, so 25 passes and 26 fails; whether a device stands behind the number
// shows when the port opens.
Status CheckCommPort(std::int16_t number) {
    if (number < 1 || number > HighestPortNumber) {
        return Status::Fail(
            QStringLiteral("invalid port number %1: must be 1 to %2").arg(number).arg(HighestPortNumber));
    }
    return Status::Ok();
}

Result<LineSettings> CheckSettings(const QString& settings) {
    const std::optional<LineSettings> line = ParseSettings(settings);
    if (!line) {
        return Result<LineSettings>::Fail(
            QStringLiteral("invalid settings \"%1\": expected <baud>,<parity>,<data bits>,<stop "
                           "bits> such as \"9600,N,8,1\"")
                .arg(settings));
    }
    // 1.5 is exact in binary, so == is reliable here. Let through, it would run as one stop bit,
    // since applyLineSettings picks two only for 2.
    if (line->stopBits == 1.5) {
        return Result<LineSettings>::Fail(
            QStringLiteral("invalid settings \"%1\": 1.5 stop bits are not supported").arg(settings));
    }
    return *line;
}

Status CheckInputMode(std::int32_t mode) {
    if (mode != 0 && mode != 1) {
        return Status::Fail(QStringLiteral("invalid InputMode %1: must be 0 (text) or 1 (binary)").arg(mode));
    }
    return Status::Ok();
}

Status CheckInputLen(std::int16_t length) {
    if (length < 0) {
        return Status::Fail(QStringLiteral("invalid InputLen %1: must be 0 or more").arg(length));
    }
    return Status::Ok();
}

// Runs before the discard, so a refused count such as 5 loses no received bytes.
Status CheckInBufferCount(std::int16_t count) {
    if (count != 0) {
        return Status::Fail(
            QStringLiteral("invalid InBufferCount %1: only 0 (discard) can be set").arg(count));
    }
    return Status::Ok();
}

Status CheckOutBufferCount(std::int16_t count) {
    if (count != 0) {
        return Status::Fail(
            QStringLiteral("invalid OutBufferCount %1: only 0 (discard) can be set").arg(count));
    }
    return Status::Ok();
}

Status CheckRThreshold(std::int16_t threshold) {
    if (threshold < 0) {
        return Status::Fail(QStringLiteral("invalid RThreshold %1: must be 0 or more").arg(threshold));
    }
    return Status::Ok();
}

Status CheckSThreshold(std::int16_t threshold) {
    if (threshold != 0) {
        return Status::Fail(
            QStringLiteral("invalid SThreshold %1: send events are not raised, only 0 can be set")
                .arg(threshold));
    }
    return Status::Ok();
}

Status PortClosed() {
    return Status::Fail(QStringLiteral("the port is closed"));
}

// setCommPort asks for this before the range check, so on an open port even number 0 gets this
// reason.
Status PortOpenAlready() {
    return Status::Fail(QStringLiteral("CommPort cannot change while the port is open"));
}

} // namespace serial
