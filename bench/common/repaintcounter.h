#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace bench {

// Counts the repaint passes of a top-level window: Qt gathers what its widgets mark dirty into one
// update request, painted and flushed together, so each request is one pass.
class RepaintCounter : public QObject {
public:
    explicit RepaintCounter(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

    long passes() const { return m_passes; }
    void reset() { m_passes = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            ++m_passes;
        return QObject::eventFilter(watched, event);
    }

private:
    long m_passes = 0;
};

} // namespace bench
