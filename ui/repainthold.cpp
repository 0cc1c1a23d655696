#include "ui/repainthold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

RepaintHold::RepaintHold(QWidget& window, int holdMs) : QObject(&window), m_window(window) {
    m_end.setSingleShot(true);
    m_end.setInterval(holdMs);
    connect(&m_end, &QTimer::timeout, this, &RepaintHold::release);
    window.installEventFilter(this);
}

void RepaintHold::hold() {
    if (!m_held) {
        m_held = true;
        m_end.start();
    }
}

void RepaintHold::release() {
    if (!m_held) {
        return;
    }
    m_held = false;
    m_end.stop();
    if (m_waiting) {
        m_waiting = false;
        // Qt posted one update request for everything marked dirty and posts no other until that one
        // has been handled, so the request that was held back is posted again in its place.
        QCoreApplication::postEvent(&m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

bool RepaintHold::eventFilter(QObject* watched, QEvent* event) {
    if (m_held && watched == &m_window && event->type() == QEvent::UpdateRequest) {
        m_waiting = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
