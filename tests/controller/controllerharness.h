#pragma once

#include <QByteArray>
#include <QStringList>

#include "controller/frmmain.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakeserialport.h"
#include "tests/support/recordingview.h"

namespace controller {

// A controller wired to a fake window and a fake serial component. trace() interleaves the
// component's log with the window's events in the order they happened, so a test can check, for
// instance, that the lamp comes to the front before the frame is written.
class ControllerHarness {
public:
    ControllerHarness() {
        view.setOnEvent([this](const QString& event) {
            syncPort();
            m_trace.append(event);
        });
    }

    // Runs start-up and starts the logs afresh.
    void startUp() {
        ctl.Form_Load();
        mark();
    }

    // Forgets what has been recorded so far.
    void mark() {
        syncPort();
        m_portMark = port.log().size();
        m_trace.clear();
        view.clearEvents();
        view.clearMessages();
    }

    // The component's operations since the last mark.
    QStringList portCalls() const { return port.log().mid(m_portMark); }
    // Component operations and window events since the last mark, interleaved.
    QStringList trace() {
        syncPort();
        return m_trace;
    }

    // Bytes arrive and a receive event is raised for them, whatever the threshold; an empty
    // block raises a receive event with nothing waiting.
    void receive(const QByteArray& bytes) {
        const std::int32_t before = ctl.RecCount;
        port.deliver(bytes);
        testsupport::RunQueued();
        if (ctl.RecCount == before) {
            port.raiseEvent(serial::comEvReceive);
            testsupport::RunQueued();
        }
    }

    // The window's field texts and list selection, set the way the operator would.
    void type(MainView::Field field, const QString& text) { view.setText(field, text); }
    void choose(MainView::List list, int position) {
        view.setListIndex(list, position);
        if (list == MainView::List::Combo1) {
            ctl.Combo1_Click();
        } else {
            ctl.Combo2_Click();
        }
    }

    serial::FakeSerialPort port;
    testsupport::RecordingView view;
    frmMain ctl{view, port};

private:
    void syncPort() {
        const QStringList& log = port.log();
        for (qsizetype i = m_portSeen; i < log.size(); ++i) {
            m_trace.append(log[i]);
        }
        m_portSeen = log.size();
    }

    QStringList m_trace;
    qsizetype m_portSeen = 0;
    qsizetype m_portMark = 0;
};

// "01 03" -> the bytes 01 03.
inline QByteArray Bytes(const char* hex) {
    return QByteArray::fromHex(hex);
}

} // namespace controller
