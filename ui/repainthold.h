#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace ui {

// Holds back a window's repaints for a moment. A poll brings the yellow lamp to the front and its
// reply the green one; a module that answers at once does so well inside one frame of the screen,
// so painting the window as the poll left it and again for the reply draws a yellow lamp nobody
// can see. While held, the window's update requests wait; release() or the end of the hold paints
// everything that changed meanwhile in one pass. A reply that takes longer than the hold still
// shows the yellow lamp, as soon as the hold ends.
class RepaintHold : public QObject {
public:
    // One frame of a 60 Hz screen: a state shown for less than this is never seen anyway.
    static constexpr int FrameMs = 16;

    explicit RepaintHold(QWidget& window, int holdMs = FrameMs);

    // From now on, for up to the hold, the window's repaints wait.
    void hold();
    // Ends the hold; what waited is painted in the next turn of the event loop.
    void release();
    bool held() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QTimer m_end;
    bool m_held = false;
    bool m_waiting = false; // an update request came while held
};

} // namespace ui
