/*
 * Runs the command-line program as a child process and gathers its exit code and output into a
 * CliRun. The three ways of running it differ in what the child is connected to: plain pipes, a
 * pseudo-terminal for its error output, or a pseudo-terminal serving as its serial port. Each ends
 * in Collect, which also stops a child that outlived its time.
 */
#include "tests/cli/clirunner.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Between the pieces of one answer: longer than the RTU silence of 3.5 characters at 9600 baud.
constexpr int PiecePauseMs = 20;
constexpr int RequestLength = 8;
// What a run left, the process killed first when it had not ended.
CliRun Collect(QProcess& process) {
    CliRun run;
    // Read before the kill below, so a run that had to be killed keeps finished false; its exit
    // code becomes -1, as a killed process has no normal exit.
    run.finished = process.state() == QProcess::NotRunning;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

QString CliBinary() {
    return QStringLiteral(VT_CLI_PATH);
}

CliRun RunCli(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(CliBinary(), arguments);
    process.waitForFinished(timeoutMs);
    return Collect(process);
}

CliRun RunCliOnTerminal(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs,
                        bool outputToo) {
    PtyPair terminal;
    // Converted before the start because the modifier runs in the child between fork and exec,
    // where allocating memory is unsafe.
    const QByteArray slave = terminal.slavePath().toLocal8Bit();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([&slave, outputToo] {
        const int descriptor = ::open(slave.constData(), O_RDWR | O_NOCTTY);
        if (descriptor >= 0) {
            ::dup2(descriptor, STDERR_FILENO);
            if (outputToo) {
                ::dup2(descriptor, STDOUT_FILENO);
            }
            ::close(descriptor);
        }
    });
    process.start(CliBinary(), arguments);
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray shown;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        shown += terminal.readNow();
        // A short wait, so that the terminal is drained often: a full terminal buffer would block
        // the child's writes.
        process.waitForFinished(5);
    }
    CliRun run = Collect(process);
    // Standard error went to the terminal, not the pipe, so this replaces what Collect read and
    // adds the bytes that came after the loop's last read.
    run.err = shown + terminal.readNow();
    return run;
}

CliRun ScriptedModule::run(const QStringList& arguments, const QList<Answer>& script, int timeoutMs) {
    m_requests.clear();
    QProcess process;
    process.start(CliBinary(), QStringList(arguments) << QStringLiteral("-p") << path());
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray pending;
    qsizetype next = 0;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        pending += m_pty.readNow();
        // Reads need not match requests: 19 pending bytes give two requests, and 3 bytes wait for
        // the rest.
        while (pending.size() >= RequestLength) {
            m_requests.append(pending.first(RequestLength));
            pending.remove(0, RequestLength);
            const Answer answer = next < script.size() ? script.at(next) : Answer{};
            ++next;
            for (qsizetype i = 0; i < answer.size(); ++i) {
                if (i > 0) {
                    QThread::msleep(PiecePauseMs);
                }
                m_pty.write(answer.at(i));
            }
        }
        process.waitForFinished(1);
    }
    return Collect(process);
}

QByteArray HexBytes(const QString& text) {
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace testsupport
