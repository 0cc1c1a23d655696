#pragma once

#include <optional>

#include <QString>

#include "master/porttarget.h"
#include "master/session.h"
#include "serial/openfailure.h"

namespace cli {

// Why a device cannot be opened, in plain words, and what to do about it; failure is what the
// serial component found.
struct OpenProblem {
    QString what;
    QString hint;
};
OpenProblem DiagnoseOpenFailure(const master::PortTarget& target,
                                const std::optional<serial::OpenFailure>& failure);
// The same for any error of a session's open.
OpenProblem DescribeOpenError(const master::PortTarget& target, const master::OpenError& error);
// Prints why the session's port did not open as one error line; the exit status it calls for.
int ReportOpenError(const master::Session& session, const master::OpenError& error);

} // namespace cli
