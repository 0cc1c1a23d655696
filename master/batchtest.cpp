/*
 * Runs a batch with one job and one thread for each port, and brings the results together on the
 * thread that owns the BatchTest. start() and retest() group the modules by port and pass the
 * groups to run(), which builds the jobs and then starts their threads. Progress and the end of a
 * thread come back as queued calls; portDone() collects the outcomes and emits them sorted once
 * the last port has ended. A job's master pointer and stop flag are shared between the two threads
 * under its mutex, while its outcomes are read after its thread has finished.
 */
#include "master/batchtest.h"

#include <algorithm>
#include <climits>

#include <QThread>

#include "master/batchport.h"

namespace master {

// A port's test on its thread, and how a stop reaches its master there.
struct BatchTest::PortJob {
    BatchPort port;
    std::unique_ptr<QThread> thread;
    QList<SlotOutcome> outcomes;
    std::mutex mutex; // guards master and stopWanted
    Master* master = nullptr;
    bool stopWanted = false;

    PortJob(const BatchSettings& settings, const QString& name, QList<BatchPort::Module> modules)
        : port(settings, name, std::move(modules)) {}

    void stop() {
        const std::lock_guard lock(mutex);
        stopWanted = true;
        if (master) {
            // The master lives on the port's thread: the abort is run there, between its events.
            QMetaObject::invokeMethod(master, &Master::abort, Qt::QueuedConnection);
        }
    }

    // Runs on the port's thread, through the master hook. A stop that came before the master
    // existed is remembered in stopWanted and carried out here; with nullptr, the lock makes sure
    // stop() posts nothing more to a master about to go.
    void masterIs(Master* current) {
        const std::lock_guard lock(mutex);
        master = current;
        if (master && stopWanted) {
            master->abort();
        }
    }
};

BatchTimes BatchTimesOf(double warmUpSeconds, double testSeconds, double intervalSeconds) {
    // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest millisecond:
    // 0.0016 s gives 1.6 + 0.5 = 2.1, hence 2 ms.
    auto ms = [](double seconds) { return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000 + 0.5)); };
    return {ms(warmUpSeconds), ms(testSeconds), ms(intervalSeconds)};
}

BatchTest::BatchTest(BatchSettings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings)) {
    qRegisterMetaType<master::SlotProgress>();
    qRegisterMetaType<master::SlotOutcome>();
}

BatchTest::~BatchTest() {
    stop();
    // The port threads use m_settings by reference and call back into this object, so each must
    // have ended before any member goes.
    for (PortJob* job : m_jobs) {
        job->thread->wait();
        delete job;
    }
}

bool BatchTest::start(const QList<BatchSlot>& units) {
    if (running() || units.isEmpty()) {
        return false;
    }
    m_slots = units;
    QList<QPair<QString, QList<Module>>> ports;
    // Ports keep the order in which they first appear: slots on A, B, A give A with slots 0 and 2,
    // then B with slot 1. The reference returned points into ports and is used at once, because a
    // later append may move the elements.
    auto modulesOf = [&ports](const QString& port) -> QList<Module>& {
        for (auto& [name, modules] : ports) {
            if (name == port) {
                return modules;
            }
        }
        ports.append({port, {}});
        return ports.last().second;
    };
    for (int i = 0; i < units.size(); ++i) {
        modulesOf(units[i].port).append({units[i].address, i, true});
    }
    if (m_settings.referenceAddress != 0) {
        modulesOf(units.first().port).append({m_settings.referenceAddress, -1, false});
    }
    run(ports);
    return true;
}

bool BatchTest::retest(int slot) {
    if (running() || slot < 0 || slot >= m_slots.size()) {
        return false;
    }
    const QString port = m_slots[slot].port;
    QList<QPair<QString, QList<Module>>> ports{{port, {{m_slots[slot].address, slot, true}}}};
    if (m_settings.pollNeighbours) {
        for (int i = 0; i < m_slots.size(); ++i) {
            if (i != slot && m_slots[i].port == port) {
                ports.first().second.append({m_slots[i].address, i, false});
            }
        }
    }
    if (m_settings.referenceAddress != 0) {
        const Module reference{m_settings.referenceAddress, -1, false};
        // The reference module sits on the first slot's port. If the retested slot is on another
        // port, that port gets a job of its own with only the reference in it.
        if (m_slots.first().port == port) {
            ports.first().second.append(reference);
        } else {
            ports.append({m_slots.first().port, {reference}});
        }
    }
    run(ports);
    return true;
}

void BatchTest::stop() {
    for (PortJob* job : m_jobs) {
        job->stop();
    }
}

void BatchTest::run(const QList<QPair<QString, QList<Module>>>& ports) {
    for (PortJob* job : m_jobs) {
        // QThread emits finished() shortly before the thread has really ended, so even a job
        // already counted by portDone() is waited for before it is deleted.
        job->thread->wait();
        delete job;
    }
    m_jobs.clear();
    m_outcomes.clear();
    m_running = static_cast<int>(ports.size());
    for (const auto& [name, modules] : ports) {
        // Slots keep their serial numbers in the outcomes.
        QList<BatchPort::Module> withSerials;
        for (const Module& module : modules) {
            withSerials.append({module.address, module.slot, module.judged,
                                module.slot >= 0 ? m_slots[module.slot].serial : QString()});
        }
        auto* job = new PortJob(m_settings, name, std::move(withSerials));
        job->port.setProgress([this](int slot, const SlotProgress& progress) {
            if (slot >= 0) {
                // The callback runs on the port's thread; the queued call carries copies to this
                // object's thread, where the signal is emitted. Slot -1, the reference module, is
                // not reported.
                QMetaObject::invokeMethod(this, [this, slot, progress] { emit this->progress(slot, progress); },
                                          Qt::QueuedConnection);
            }
        });
        job->port.setMasterHook([job](Master* master) { job->masterIs(master); });
        job->thread.reset(QThread::create([job] { job->outcomes = job->port.run(); }));
        connect(job->thread.get(), &QThread::finished, this, [this, job] { portDone(job); }, Qt::QueuedConnection);
        m_jobs.append(job);
    }
    for (PortJob* job : m_jobs) {
        job->thread->start();
    }
}

void BatchTest::portDone(PortJob* job) {
    m_outcomes.append(job->outcomes);
    if (--m_running > 0) {
        return;
    }
    // A negative slot sorts as INT_MAX and so goes last: 2, -1, 0 becomes 0, 2, -1.
    std::stable_sort(m_outcomes.begin(), m_outcomes.end(), [](const SlotOutcome& a, const SlotOutcome& b) {
        return (a.slot < 0 ? INT_MAX : a.slot) < (b.slot < 0 ? INT_MAX : b.slot);
    });
    emit finished(m_outcomes);
}

} // namespace master
