#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QString>

namespace testsupport {

// The bytes a receive text (" 01 03 ...") shows; nullopt when the text is not one.
std::optional<QByteArray> ParseReceiveText(const QString& text);

// What txtValue(0) and txtValue(1) hold after a measurement reply of these bytes is decoded with
// start register 0, given what they held before: the byte count in byte 2 decides how many registers
// are read, a byte missing from a short reply leaves the working byte as it was, 0xFFFF shows as 0,
// and a register shows its tenths ("12.3", "1", "0"). Worked out here from the rules, not by the
// program's helpers.
std::pair<QString, QString> ExpectedValues(const QByteArray& bytes, const QString& before0,
                                           const QString& before1);

} // namespace testsupport
