#pragma once

#include "controller/frmmain.h"
#include "serial/ttyport.h"
#include "tests/support/controllerrig.h"
#include "tests/support/recordingview.h"

namespace bench {

// The tool without its window: the real serial component and the controller on the recording window
// of the tests (nothing painted, message boxes return at once, Timer2 a real precise timer, no event
// texts kept), start-up run. COM1 comes from VT28C71_PORTS. view.onText and view.onCaption let a
// benchmark see the moment a field is written.
struct HeadlessTool {
    testsupport::RecordingView view;
    serial::TtyPort port;
    controller::frmMain frm{view, port};

    HeadlessTool() {
        view.setKeepEvents(false);
        view.attach(frm);
        frm.Form_Load();
    }
    bool portOpen() const { return testsupport::PortOpen(port); }
};

// Sets the poll and event counts equal, so that the single read's check (more events than polls:
// the poll is counted, not sent) does not hold back the poll of the next click.
inline void EvenCounters(controller::MainView& view) {
    view.setCaption(controller::MainView::Caption::lblCounter, QStringLiteral("0"));
    view.setCaption(controller::MainView::Caption::lblErrCounter, QStringLiteral("0"));
}

} // namespace bench
