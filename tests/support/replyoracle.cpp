#include "tests/support/replyoracle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "protocol/replyparser.h"
#include "protocol/requestframe.h"
#include "tests/support/modbusreference.h"

namespace testsupport {

namespace {

constexpr int ValueFields = 2;

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

QString TenthsText(int tenths) {
    if (tenths % 10 == 0) {
        return QString::number(tenths / 10);
    }
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString Shown(std::uint16_t reg) {
    return TenthsText(reg == 0xFFFF ? 0 : reg);
}

std::uint8_t At(const QByteArray& bytes, qsizetype i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// Registers announced by the byte count, as far as the value fields go.
int AnnouncedFields(const QByteArray& bytes) {
    return std::min(At(bytes, 2) / 2, ValueFields);
}

// The first `count` registers of a reply whose data bytes are all there, as a master parses them
// from a frame of the same address, byte count and data, sent in answer to a read of that many.
std::vector<std::uint16_t> ParsedRegisters(const QByteArray& bytes, int count) {
    QByteArray frame;
    frame.append(bytes[0]);
    frame.append(static_cast<char>(protocol::FunctionReadHolding));
    frame.append(static_cast<char>(2 * count));
    frame.append(bytes.mid(3, 2 * count));
    frame = WithReferenceCrc(frame);
    const protocol::RequestFrame request = protocol::MeasurementPollFrame(
        At(bytes, 0), protocol::FunctionReadHolding, 0, static_cast<std::uint8_t>(count));
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                            static_cast<std::size_t>(frame.size()));
    const protocol::Reply reply = protocol::ParseReply(request, raw);
    if (reply.verdict != protocol::ReplyVerdict::Complete) {
        return {};
    }
    return reply.registers;
}

// A register that a reply cut short can show: each of its bytes one that came, or 0.
bool MadeOfBytesThatCame(const QString& shown, const QByteArray& data) {
    for (int high = -1; high < data.size(); ++high) {
        for (int low = -1; low < data.size(); ++low) {
            const int h = high < 0 ? 0 : At(data, high);
            const int l = low < 0 ? 0 : At(data, low);
            if (Shown(static_cast<std::uint16_t>(h << 8 | l)) == shown) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::optional<QByteArray> ParseReceiveText(const QString& text) {
    if (text.size() % 3 != 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(text.size() / 3);
    for (qsizetype i = 0; i < text.size(); i += 3) {
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (text[i] != QLatin1Char(' ') || high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

int FieldsWritten(const QByteArray& bytes) {
    return bytes.size() < 3 ? 1 : AnnouncedFields(bytes);
}

bool ValuesFit(const QByteArray& bytes, const QString& value0, const QString& value1, const QString& before0,
               const QString& before1) {
    const QString now[ValueFields] = {value0, value1};
    const QString before[ValueFields] = {before0, before1};
    if (bytes.size() < 3) {
        return value0 == QStringLiteral("0") && value1 == before1;
    }
    const int fields = AnnouncedFields(bytes);
    for (int k = fields; k < ValueFields; ++k) {
        if (now[k] != before[k]) {
            return false;
        }
    }
    // The registers whose two data bytes came are read exactly; the rest of a reply cut short only
    // bounds what its fields may show.
    const int whole = std::min(fields, static_cast<int>(bytes.size() - 3) / 2);
    const std::vector<std::uint16_t> registers = ParsedRegisters(bytes, whole);
    if (registers.size() != static_cast<std::size_t>(whole)) {
        return false;
    }
    for (int k = 0; k < whole; ++k) {
        if (now[k] != Shown(registers[static_cast<std::size_t>(k)])) {
            return false;
        }
    }
    const QByteArray data = bytes.mid(3);
    for (int k = whole; k < fields; ++k) {
        if (now[k] != before[k] && !MadeOfBytesThatCame(now[k], data)) {
            return false;
        }
    }
    return true;
}

} // namespace testsupport
