#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace app {

// SIGINT and SIGTERM, turned into a Qt signal on the event loop: the handler only writes a byte to
// a pipe (the one thing that is safe there), and a notifier on the pipe's other end emits stop().
// A program that holds a port ends through its own shutdown then, which closes the port: its lock
// file goes with it instead of staying behind in /run/lock. One at a time; the signals go back to
// their default when it is destroyed.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool ok() const { return m_notifier != nullptr; }
    // The name of the signal that came last ("SIGTERM"), empty before one came.
    const char* received() const { return m_received; }

signals:
    void stop();

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    const char* m_received = "";
};

} // namespace app
