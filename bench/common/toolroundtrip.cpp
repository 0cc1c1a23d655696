/*
 * Times the tool's own polls through its controller. run() spins a local event loop in which
 * sendNext clicks, the text hook stops the clock when the value arrives, and a watchdog gives up
 * on a poll without an answer. Hook and watchdog both lead to the next sendNext until the count is
 * reached.
 */
#include "bench/common/toolroundtrip.h"

#include <chrono>

#include <QEventLoop>
#include <QTimer>

#include "bench/common/headlesstool.h"

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;
using Field = controller::MainView::Field;
using List = controller::MainView::List;
} // namespace

ToolMaster::ToolMaster(const std::string& device, int baud) {
    // Has to come before the tool is built, because its construction runs the start-up that uses
    // this variable.
    qputenv("VT28C71_PORTS", QByteArray::fromStdString(device));
    m_tool = std::make_unique<HeadlessTool>();
    testsupport::RecordingView& view = m_tool->view;
    if (baud != 9600) {
        // As the operator would: choose the rate in the baud list.
        const QString text = QString::number(baud);
        int found = -1;
        for (int i = 0; i < view.listCount(List::Combo2); ++i) {
            if (view.listItem(List::Combo2, i) == text)
                found = i;
        }
        if (found < 0) {
            m_error = "baud rate " + text.toStdString() + " is not in the list";
            return;
        }
        view.setListIndex(List::Combo2, found);
        m_tool->frm.Combo2_Click();
    }
    if (!m_tool->portOpen())
        m_error = "the port did not open on " + device;
}

ToolMaster::~ToolMaster() = default;

int ToolMaster::run(int polls, std::vector<double>& milliseconds) {
    testsupport::RecordingView& view = m_tool->view;
    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(2000);
    int sent = 0, lost = 0;
    bool pending = false;
    Clock::time_point start;

    auto sendNext = [&] {
        // Lost polls count as sent, so 3 polls end after three answers or timeouts in any mix.
        if (sent == polls) {
            loop.quit();
            return;
        }
        EvenCounters(view);
        ++sent;
        // Set before the click, so that a value written while the click handler still runs is
        // accepted.
        pending = true;
        watchdog.start();
        start = Clock::now();
        m_tool->frm.comDoOnce_Click();
    };
    view.onText = [&](Field field, const QString&) {
        // One poll yields one time: further writes of the field are ignored until the next send.
        if (field != Field::txtValue0 || !pending)
            return;
        const auto end = Clock::now();
        pending = false;
        watchdog.stop();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // The next poll goes out after the receive handler has ended, as an operator's click would.
        QTimer::singleShot(0, &loop, sendNext);
    };
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        ++lost;
        pending = false;
        sendNext();
    });
    // Queued so that the first call runs inside exec(); with 0 polls, a quit() before exec() would
    // have no effect.
    QTimer::singleShot(0, &loop, sendNext);
    loop.exec();
    // The hook refers to locals of this call and must not outlive it.
    view.onText = nullptr;
    return lost;
}

} // namespace bench
