#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "master/batchtest.h"

namespace master {

// The test of the modules on one port, run to its end on the calling thread: the port opened, its
// record file made, poll rounds from the start on, each exchange written as it closes, the
// exchanges of the test time counted per module. What ends it early ends each of its units alike.
class BatchPort {
public:
    struct Module {
        std::uint8_t address = 0;
        int slot = -1;
        bool judged = false;
        QString serial;
    };

    BatchPort(const BatchSettings& settings, QString port, QList<Module> modules);

    // Told of each module's progress as its polls end (on this thread).
    void setProgress(std::function<void(int slot, const SlotProgress&)> progress) {
        m_progress = std::move(progress);
    }
    // Told of the master once it exists, and of nullptr before it goes, so that a stop from another
    // thread can reach it.
    void setMasterHook(std::function<void(Master*)> hook) { m_hook = std::move(hook); }

    QList<SlotOutcome> run();

private:
    class Run;
    QList<SlotOutcome> test(Session& session);
    QString recordPath(const PortTarget& target) const;

    const BatchSettings& m_settings;
    QString m_port;
    QList<Module> m_modules;
    std::function<void(int, const SlotProgress&)> m_progress;
    std::function<void(Master*)> m_hook;
};

} // namespace master
