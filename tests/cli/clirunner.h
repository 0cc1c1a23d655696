#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "tests/serial/ptypair.h"

namespace testsupport {

// One finished run of the command-line program.
struct CliRun {
    bool finished = false; // ended by itself within the time allowed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The vt28c71 program this build made.
QString CliBinary();

// Runs vt28c71 with the arguments and waits for it to end (a generous bound, never the expected time).
CliRun RunCli(const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
              int timeoutMs = 60000);

// Runs vt28c71 with its standard error on a terminal (a pseudo-terminal the test reads), as a user
// at a shell sees it; err holds what that terminal received. outputToo: standard output on the same
// terminal (out then stays empty).
CliRun RunCliOnTerminal(const QStringList& arguments,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                        int timeoutMs = 60000, bool outputToo = false);

// A module whose every answer the test writes: vt28c71 runs on the slave side of a pseudo-terminal
// whose master side the test holds, and each request that arrives there is answered with the next
// of the scripted answers, its pieces written with a pause between them. Requests beyond the
// script get no answer.
class ScriptedModule {
public:
    using Answer = QList<QByteArray>; // pieces; an empty list: no answer at all

    bool ok() const { return m_pty.ok(); }
    const QString& path() const { return m_pty.slavePath(); }

    // Runs vt28c71 with arguments (-p added) while it answers from the script; what came in is in
    // requests().
    CliRun run(const QStringList& arguments, const QList<Answer>& script, int timeoutMs = 60000);
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    PtyPair m_pty;
    QList<QByteArray> m_requests;
};

// Bytes from a hex text ("01 03 04 00 7B").
QByteArray HexBytes(const QString& text);

} // namespace testsupport
