#pragma once

#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

#include "master/porttarget.h"

namespace cli {

using master::PortFileName;

// Where log writes each port's record: a folder (each port's file vt28c71-{port}.csv in it), a name
// with {port}, or for one port the file named. The problem,
// for a usage error, when the names cannot keep the ports apart.
std::variant<QStringList, QString> RecordPaths(const QString& output,
                                               const QList<master::PortTarget>& targets);

} // namespace cli
