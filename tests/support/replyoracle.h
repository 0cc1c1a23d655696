#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace testsupport {

// The bytes a receive text (" 01 03 ...") shows; nullopt when the text is not one.
std::optional<QByteArray> ParseReceiveText(const QString& text);

// Whether txtValue(0) and txtValue(1) show what a measurement reply of these bytes gives with start
// register 0 or 1, given what they held before. Worked out apart from the receive handler: the
// registers come from protocol::ParseReply on the reply's own address, byte count and data bytes,
// and a register shows its tenths ("12.3", "1", "0", and 0xFFFF as "0"). The byte count says how
// many registers the reply carries; fields beyond them keep their text. Without a byte count the
// first field shows "0". When the reply ends before the data bytes that the fields take, each such
// field may show only a register made of bytes that came (or 0), or keep its text.
bool ValuesFit(const QByteArray& bytes, const QString& value0, const QString& value1, const QString& before0,
               const QString& before1);

// How many value fields a measurement reply of these bytes writes with start register 0 or 1, and
// so gives their text colour: one per register the byte count announces, at most the two fields,
// and the first field for a reply without a byte count.
int FieldsWritten(const QByteArray& bytes);

} // namespace testsupport
