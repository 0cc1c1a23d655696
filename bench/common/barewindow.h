#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

namespace bench {

// The peer of the tool's window in cyclic reading: a bare Qt window of the same size and fonts that
// shows, every poll, what the tool's window shows change, with no serial I/O and no controller. At
// the tick the receive box is cleared, the poll count rises and the lamp turns yellow; in the next
// turn of the event loop, once that has been painted, as when a reply comes back at once, the box
// is filled with the reply's hex text, the two values and the event count change and the lamp turns
// green. Its widgets are plain Qt ones of the same kinds as the tool's, placed where the tool's are.
class BareWindow {
public:
    // `model` is the tool's window, shown, whose controls the bare window copies in place and font.
    explicit BareWindow(const QWidget& model);

    void start(int intervalMs);
    void stop() { m_timer.stop(); }
    int polls() const { return m_polls; }
    int replies() const { return m_replies; }
    QWidget& window() { return m_window; }

private:
    void tick();
    void reply();

    QWidget m_window;
    QPlainTextEdit* m_received = nullptr;
    QLineEdit* m_values[2] = {};
    QLabel* m_pollCount = nullptr;
    QLabel* m_eventCount = nullptr;
    QLabel* m_lamp = nullptr;
    QPixmap m_yellow;
    QPixmap m_green;
    QTimer m_timer;
    QTimer m_reply; // zero-interval, single shot: runs after the tick's posted repaint
    int m_polls = 0;
    int m_replies = 0;
};

} // namespace bench
