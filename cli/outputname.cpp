/*
 * Turns log's output option into one path per port, in the order of the targets, or into the text
 * of a usage error. The option first becomes a pattern, and each port's file name then replaces
 * {port} in it. Comparing the finished paths keeps two ports from sharing one record file.
 */
#include "cli/outputname.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

const QString PortField = QStringLiteral("{port}");

} // namespace

std::variant<QStringList, QString> RecordPaths(const QString& output,
                                               const QList<master::PortTarget>& targets) {
    const bool standardOutput =
        output.isEmpty() || output == QLatin1String("-") || output == QLatin1String("/dev/stdout");
    QString pattern = output;
    if (targets.size() > 1 && standardOutput) {
        return QStringLiteral("with several ports, -o names a folder or a file name with {port} in it "
                              "(one record file a port)");
    }
    // A folder counts only if it already exists; with one port, any other name without {port} is
    // taken as the file itself.
    if (!standardOutput && !output.contains(PortField)) {
        if (QFileInfo(output).isDir()) {
            pattern = QDir(output).filePath(QStringLiteral("vt28c71-{port}.csv"));
        } else if (targets.size() > 1) {
            return QStringLiteral("with several ports, -o names an existing folder or a file name with "
                                  "{port} in it, not '%1'")
                .arg(output);
        }
    }
    QStringList paths;
    for (const master::PortTarget& target : targets) {
        QString path = pattern;
        path.replace(PortField, PortFileName(target));
        if (!standardOutput && paths.contains(path)) {
            return QStringLiteral(
                       "two ports would write to %1; name the ports so that {port} tells them apart")
                .arg(path);
        }
        paths.append(path);
    }
    return paths;
}

} // namespace cli
