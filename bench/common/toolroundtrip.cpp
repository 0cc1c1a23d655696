#include "bench/common/toolroundtrip.h"

#include <chrono>

#include <QEventLoop>
#include <QTimer>

#include "bench/common/headlessview.h"
#include "controller/frmmain.h"
#include "serial/qtserialport.h"

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;
using Field = controller::MainView::Field;
using Caption = controller::MainView::Caption;

// Selects the baud rate as the operator would, when it is not the start-up default.
bool SelectBaud(HeadlessView& view, controller::frmMain& frm, int baud) {
    const QString text = QString::number(baud);
    for (int i = 0; i < view.listCount(controller::MainView::List::Combo2); ++i) {
        if (view.listItem(controller::MainView::List::Combo2, i) == text) {
            view.setListIndex(controller::MainView::List::Combo2, i);
            frm.Combo2_Click();
            return true;
        }
    }
    return false;
}
} // namespace

ToolRun ToolRoundTrips(const std::string& device, int baud, int polls, int warmup) {
    ToolRun run;
    qputenv("VT28C71_PORTS", QByteArray::fromStdString(device));
    HeadlessView view;
    serial::QtSerialPort port;
    controller::frmMain frm(view, port);
    frm.Form_Load();
    if (baud != 9600 && !SelectBaud(view, frm, baud)) {
        run.error = "baud rate not in the list";
        return run;
    }
    if (const auto open = port.PortOpen(); !open.ok() || !*open) {
        run.error = "the port did not open on " + device;
        return run;
    }

    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(2000);
    int sent = 0;
    Clock::time_point start;
    bool pending = false;

    auto sendNext = [&] {
        if (sent == warmup + polls) {
            loop.quit();
            return;
        }
        // Equal counters keep the event-count check of the single read from holding a poll back.
        view.setCaption(Caption::lblCounter, "0");
        view.setCaption(Caption::lblErrCounter, "0");
        ++sent;
        pending = true;
        watchdog.start();
        start = Clock::now();
        frm.comDoOnce_Click();
    };
    view.onText = [&](Field field, const QString&) {
        if (field != Field::txtValue0 || !pending)
            return;
        const auto end = Clock::now();
        pending = false;
        watchdog.stop();
        if (sent > warmup)
            run.milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // The next poll goes out after the receive handler has ended, as an operator's click would.
        QTimer::singleShot(0, &loop, sendNext);
    };
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        ++run.lost;
        pending = false;
        sendNext();
    });
    QTimer::singleShot(0, &loop, sendNext);
    loop.exec();
    view.onText = nullptr;
    return run;
}

} // namespace bench
