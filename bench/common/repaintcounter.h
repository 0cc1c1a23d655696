#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace bench {

// Counts the repaint passes of a top-level window: Qt gathers what its widgets mark dirty into one
// update request, painted and flushed together. A request that paints nothing (held back, or with
// nothing dirty) is no pass, so a pass is counted at the first paint event after a request.
class RepaintCounter : public QObject {
public:
    explicit RepaintCounter(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~RepaintCounter() override { qApp->removeEventFilter(this); }

    long passes() const { return m_passes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == &m_window) {
            m_requested = true;
        } else if (event->type() == QEvent::Paint && m_requested) {
            const auto* widget = qobject_cast<const QWidget*>(watched);
            if (widget && widget->window() == &m_window) {
                ++m_passes;
                m_requested = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    long m_passes = 0;
    bool m_requested = false;
};

} // namespace bench
