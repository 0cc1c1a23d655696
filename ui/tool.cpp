#include "ui/tool.h"

#include <QApplication>

namespace ui {

Tool::Tool() : m_controller(m_window, m_port) {
    m_window.load(m_controller);
}

void Tool::prepare(QApplication& app) {
    app.setApplicationName(QStringLiteral("vt28c71-tester"));
}

void Tool::show() {
    m_window.showCentred();
}

} // namespace ui
