/*
 * Turns a failed open into a pair of texts, what is wrong and what to do about it, and prints them
 * as one error line. ReportOpenError takes the session's target and the error to
 * DescribeOpenError, which answers a refused baud rate itself and leaves the rest to
 * DiagnoseOpenFailure.
 */
#include "cli/openproblem.h"

#include "cli/exitcode.h"
#include "cli/report.h"

namespace cli {

OpenProblem DiagnoseOpenFailure(const master::PortTarget& target,
                                const std::optional<serial::OpenFailure>& failure) {
    using Kind = serial::OpenFailure::Kind;
    // Tested before failure is looked at: with an empty path the COM number led to no device, so
    // there was nothing to open.
    if (target.device.isEmpty()) {
        return {QStringLiteral("no device has the number COM%1").arg(target.number.value_or(0)),
                QStringLiteral("plug in the adapter, give its path with -p (e.g. -p /dev/ttyUSB0) or list "
                               "devices in VT28C71_PORTS")};
    }
    // A missing failure counts as Other, so the cases above that one may use failure without
    // testing it again.
    switch (failure ? failure->kind : Kind::Other) {
    case Kind::NoDevice:
        return {QStringLiteral("no such device"),
                QStringLiteral("check that the adapter is plugged in (ls /dev/serial/by-id/) or name another "
                               "port with -p")};
    case Kind::NotASerialDevice:
        return {QStringLiteral("not a serial device"),
                QStringLiteral("name a serial device with -p, e.g. -p /dev/ttyUSB0")};
    case Kind::NoPermission:
        if (failure->group.isEmpty()) {
            // No group may open it (root's, or mode 600): joining one would not help.
            return {QStringLiteral("permission denied"),
                    QStringLiteral("no group of users may open %1: ask the administrator for read and write "
                                   "access (a udev rule giving it to the group dialout)")
                        .arg(target.device)};
        }
        return {QStringLiteral("permission denied"),
                QStringLiteral("add yourself to the group %1 (sudo usermod -aG %1 $USER), then log in again")
                    .arg(failure->group)};
    case Kind::Held: {
        const std::optional<serial::PortHolder>& holder = failure->holder;
        // The lock file is named only if it is how the port is held and its path is there.
        const bool lockFile =
            holder && holder->way == serial::HoldWay::LockFile && !holder->lockFile.isEmpty();
        QString who = QStringLiteral("another program");
        // A known holder reads like "name (pid 812)", with the lock file after the pid if there is
        // one; an unknown holder stays "another program", still with its lock file where that is
        // known.
        if (holder && holder->known()) {
            who = lockFile ? QStringLiteral("%1 (pid %2, lock file %3)")
                                 .arg(holder->name)
                                 .arg(holder->pid)
                                 .arg(holder->lockFile)
                           : QStringLiteral("%1 (pid %2)").arg(holder->name).arg(holder->pid);
        } else if (lockFile) {
            who += QStringLiteral(" (lock file %1)").arg(holder->lockFile);
        }
        return {QStringLiteral("the port is in use by %1").arg(who),
                QStringLiteral("close that program (the window vt28c71-tester, a terminal program, "
                               "ModemManager) and try again")};
    }
    case Kind::Other:
        break;
    }
    // Other is reached with or without a failure, so both the failure and its system text are
    // tested before use.
    const QString system =
        failure && !failure->system.isEmpty() ? failure->system : QStringLiteral("unknown reason");
    return {QStringLiteral("it cannot be opened (%1)").arg(system),
            QStringLiteral("check the adapter and its driver, or name another port with -p")};
}

OpenProblem DescribeOpenError(const master::PortTarget& target, const master::OpenError& error) {
    // Only this kind carries its baud and reason into the text; the others are explained by
    // error.failure.
    if (error.kind == master::OpenError::Kind::BaudRefused) {
        return {QStringLiteral("the port refuses %1 baud (%2)").arg(error.baud).arg(error.reason),
                QStringLiteral("choose another baud rate")};
    }
    return DiagnoseOpenFailure(target, error.failure);
}

// Returns the exit status as well as printing, so a command can end with this call's result.
int ReportOpenError(const master::Session& session, const master::OpenError& error) {
    const OpenProblem problem = DescribeOpenError(session.target(), error);
    PrintError(QStringLiteral("cannot open the port: ") + problem.what, Context(session), problem.hint);
    return ExitPort;
}

} // namespace cli
