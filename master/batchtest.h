#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "master/session.h"
#include "record/testtally.h"

class QThread;

namespace master {

// One module of a batch: where it sits and the serial number on its label.
struct BatchSlot {
    QString port;
    std::uint8_t address = 1;
    QString serial;
};

// How long a unit's test takes: the warm-up, whose exchanges are recorded but not judged, the test
// time that is judged, and the distance between the starts of two poll rounds.
struct BatchTimes {
    std::chrono::milliseconds warmUp{30'000};
    std::chrono::milliseconds test{90'000};
    std::chrono::milliseconds interval{1'000};
};

// The times of a plan given in seconds, to the millisecond.
BatchTimes BatchTimesOf(double warmUpSeconds, double testSeconds, double intervalSeconds);

struct BatchSettings {
    BatchTimes times;
    LineOptions line; // the line of every port (the port itself comes from the slots)
    std::chrono::milliseconds gap{0};
    // A reference module polled with the batch on the first slot's port; 0: none.
    std::uint8_t referenceAddress = 0;
    // With a median reference the other slots of a retested slot's port are polled beside it.
    bool pollNeighbours = false;
    QString directory; // where each port's record file goes
    QString program = QStringLiteral("vt28c71");
};

enum class SlotState { Idle, WarmingUp, Testing, Done };

// What the window shows of a slot while its test runs.
struct SlotProgress {
    SlotState state = SlotState::Idle;
    std::optional<double> pm25; // the latest reading, ug/m3
    std::optional<double> pm10;
    std::chrono::milliseconds left{0};       // until the end of the test time
    std::chrono::milliseconds warmUpLeft{0}; // until the end of the warm-up
};

// What one module's test came to, before it is judged.
using SlotOutcome = record::UnitTest;

// Tests modules on their buses: each port on a thread of its own with one request at a time
// (master::BusPoller), every exchange in the port's record file as it closes and judged by the
// record's checks, the exchanges of the test time counted per module. Faults end a port's units:
// the line lost, a record that cannot be written, a stop; none passes for a test that ran its time.
// Lives on the caller's thread, whose event loop delivers its signals.
class BatchTest : public QObject {
    Q_OBJECT
public:
    explicit BatchTest(BatchSettings settings, QObject* parent = nullptr);
    ~BatchTest() override;

    // Starts every slot at once; false when a test is under way.
    bool start(const QList<BatchSlot>& units);
    // Tests one slot of those last started again (with its port's neighbours and the reference
    // module where the reference needs them); false when a test is under way.
    bool retest(int slot);
    // Ends every port's test: the units under way end as aborted (stopped).
    void stop();
    bool running() const { return m_running > 0; }
    const QList<BatchSlot>& batchSlots() const { return m_slots; }

signals:
    void progress(int slot, const master::SlotProgress& progress);
    // Every port of the run has ended: the outcomes of the units and of the modules polled beside them.
    void finished(const QList<master::SlotOutcome>& outcomes);

private:
    struct Module {
        std::uint8_t address = 0;
        int slot = -1;
        bool judged = false;
    };
    struct PortJob;
    void run(const QList<QPair<QString, QList<Module>>>& ports);
    void portDone(PortJob* job);

    BatchSettings m_settings;
    QList<BatchSlot> m_slots;
    QList<PortJob*> m_jobs;
    QList<SlotOutcome> m_outcomes;
    int m_running = 0;
};

} // namespace master

Q_DECLARE_METATYPE(master::SlotProgress)
Q_DECLARE_METATYPE(master::SlotOutcome)
