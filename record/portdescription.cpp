#include "record/portdescription.h"

#include <QDir>
#include <QFileInfo>

namespace record {

QString DescribePort(int number, const QString& device, const QString& byIdFolder) {
    QString text = QStringLiteral("COM%1 = %2").arg(number).arg(device);
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return text;
    const QFileInfoList links =
        QDir(byIdFolder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == target && link.absoluteFilePath() != device)
            return text + QStringLiteral(" (%1)").arg(link.absoluteFilePath());
    }
    return text;
}

} // namespace record
