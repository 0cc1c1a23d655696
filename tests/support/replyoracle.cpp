#include "tests/support/replyoracle.h"

#include <QRegularExpression>

namespace testsupport {

namespace {
QString TenthsText(int tenths) {
    if (tenths % 10 == 0) {
        return QString::number(tenths / 10);
    }
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}
} // namespace

std::optional<QByteArray> ParseReceiveText(const QString& text) {
    static const QRegularExpression receiveText(QStringLiteral("^( [0-9A-F]{2})*$"));
    if (!receiveText.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

std::pair<QString, QString> ExpectedValues(const QByteArray& bytes, const QString& before0,
                                           const QString& before1) {
    const auto at = [&bytes](qsizetype i) {
        return static_cast<int>(static_cast<std::uint8_t>(bytes.at(i)));
    };
    QString values[2] = {before0, before1};
    if (bytes.size() < 3) {
        values[0] = QStringLiteral("0"); // no byte count: one step with both working bytes 0
        return {values[0], values[1]};
    }
    const int count = at(2);
    int high = 0;
    int low = 0;
    for (int k = 0; k < 2 && 3 + 2 * k <= count + 1; ++k) {
        const int i = 3 + 2 * k;
        if (i < bytes.size()) {
            high = at(i);
        }
        if (i + 1 < bytes.size()) {
            low = at(i + 1);
        }
        const int value = 256 * high + low;
        values[k] = TenthsText(value >= 65535 ? 0 : value);
    }
    return {values[0], values[1]};
}

} // namespace testsupport
